#pragma once
// An image that counts the calls to its uncache(), for the in-place
// operations that promise to make it (or not to).

#include <FL/Fl_RGB_Image.H>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imagecore/image.h"

namespace testing_support {

class CountingImage : public Fl_RGB_Image {
 public:
  // Takes a copy of `bytes`; like the toolkit's own images it does not own
  // the array, so release it with imagecore::release_image (an ImagePtr).
  CountingImage(int w, int h, int d, const std::vector<std::uint8_t>& bytes)
      : Fl_RGB_Image(copy_of(bytes), w, h, d) {}
  void uncache() override {
    ++uncached;
    Fl_RGB_Image::uncache();
  }
  int uncached = 0;

 private:
  static const unsigned char* copy_of(const std::vector<std::uint8_t>& bytes) {
    auto* array = new unsigned char[bytes.size()];
    if (!bytes.empty()) std::memcpy(array, bytes.data(), bytes.size());
    return array;
  }
};

}  // namespace testing_support
