#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include "rgbtools/rgbtools.h"
#include "tests/support/test_images.h"

namespace {

TEST(DiscardImage, NullIsLeftAlone) {
  Fl_RGB_Image* img = nullptr;
  rgbtools::discard_image(img);
  EXPECT_EQ(img, nullptr);
}

// The sanitizer build turns a double free or a leak into a failure here.
TEST(DiscardImage, FreesBothKindsOfImageOnce) {
  Fl_RGB_Image* made = testing_support::make_noise(4, 3, 3, 1).release();
  ASSERT_EQ(made->alloc_array, 0);
  Fl_RGB_Image* owning = static_cast<Fl_RGB_Image*>(made->copy(4, 3));
  ASSERT_EQ(owning->alloc_array, 1);
  rgbtools::discard_image(made);
  rgbtools::discard_image(owning);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(owning, nullptr);
}

// The sanitizer build's leak check fails here if the handle leaves an array
// behind, as `delete` would for the first image.
TEST(ImageHandle, FreesBothKindsOfImageWithTheirArrays) {
  rgbtools::ImageHandle made(testing_support::make_noise(4, 3, 3, 1).release());
  ASSERT_EQ(made->alloc_array, 0);
  rgbtools::ImageHandle owning(static_cast<Fl_RGB_Image*>(made->copy(4, 3)));
  ASSERT_EQ(owning->alloc_array, 1);
  made.reset();
  EXPECT_EQ(made, nullptr);
}

}  // namespace
