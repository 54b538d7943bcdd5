#pragma once
// JPEGs decoded with libjpeg straight into the program's own pixel array,
// to the byte what the toolkit's Fl_JPEG_Image gives for the same file.

#include <cstddef>

#include "imagecore/image.h"

// A new RGB image (grey pictures widened to RGB) from the `size` bytes of a
// JPEG whose samples are grey, RGB or YCbCr; null when libjpeg reports an
// error, for CMYK and YCCK JPEGs, and above Fl_RGB_Image::max_size() bytes.
// A file cut short decodes, its missing part grey, as the toolkit's does.
// With a ready RGB `colour` transform the pixels are converted through it,
// each batch of rows as soon as libjpeg has made it, beside the decoding on
// a second thread when OpenMP gives one for a picture of its size.
namespace imageio {

class SrgbTransform;

imagecore::ImagePtr decode_rgb_jpeg(const unsigned char* jpeg, std::size_t size,
                                    const SrgbTransform* colour = nullptr);

}  // namespace imageio
