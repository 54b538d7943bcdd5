#pragma once
// A colour profile as a picture file embeds it.

#include <vector>

namespace imageio {

// The bytes of an embedded ICC profile, whole; empty when the file has none.
using IccProfile = std::vector<unsigned char>;

}  // namespace imageio
