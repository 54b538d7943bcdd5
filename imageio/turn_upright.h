#pragma once
// Showing a photo the way it was taken: the decoded picture mirrored and
// turned as its Exif orientation says, with the toolkit's own flips and
// quarter turns.

#include "imagecore/image.h"

namespace imageio {

// Takes the decoded picture and returns it upright for an Exif orientation of
// 1 to 8: the same image for 1 (and for any other value), mirrored in place
// for 2 and 4, a new image for the turns. Null stays null.
imagecore::ImagePtr turn_upright(imagecore::ImagePtr img, int orientation);

}  // namespace imageio
