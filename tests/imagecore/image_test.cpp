/*
 * Tests image helpers over Fl_RGB_Image. image_bytes sizes a buffer, shape_of validates an image's
 * pixels and size, and shape_of_any_size relaxes only the nonzero-side rule. owning_copy and
 * release_image move between borrowed and owned pixels, and wrap_array adopts an existing pixel
 * array.
 */
#include "imagecore/image.h"

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/support/test_images.h"

namespace {

TEST(ImageBytes, RefusesZeroAndCountsBeyond32Bits) {
  EXPECT_EQ(imagecore::image_bytes(640, 50, 3), 96000u);
  EXPECT_EQ(imagecore::image_bytes(0, 50, 3), 0u);
  EXPECT_EQ(imagecore::image_bytes(640, 0, 3), 0u);
  EXPECT_EQ(imagecore::image_bytes(65536, 65535, 1), 0xFFFF0000u);
  EXPECT_EQ(imagecore::image_bytes(65536, 65536, 1), 0u);
  // 0x55555555 times 3 is exactly 0xFFFFFFFF, the largest count allowed. One more width overflows
  // to 0.
  EXPECT_EQ(imagecore::image_bytes(0x55555555u, 1, 3), 0xFFFFFFFFu);
  EXPECT_EQ(imagecore::image_bytes(0x55555556u, 1, 3), 0u);
  EXPECT_EQ(imagecore::image_bytes(0xFFFFFFFFu, 0xFFFFFFFFu, 4), 0u);
}

TEST(ShapeOf, ImagesWithoutPixelsHaveNoShape) {
  EXPECT_FALSE(imagecore::shape_of(nullptr));
  // Null pixels, a zero side and a negative side each give no shape, even with a valid depth.
  Fl_RGB_Image no_array(static_cast<const unsigned char*>(nullptr), 4, 4, 3, 0);
  EXPECT_FALSE(imagecore::shape_of(&no_array));
  const unsigned char byte = 0;
  Fl_RGB_Image zero_width(&byte, 0, 4, 3, 0);
  EXPECT_FALSE(imagecore::shape_of(&zero_width));
  Fl_RGB_Image negative_height(&byte, 4, -1, 3, 0);
  EXPECT_FALSE(imagecore::shape_of(&negative_height));
  // 65536 x 65536 x 1 is 2^32 bytes, one past what an image may hold.
  Fl_RGB_Image too_big(&byte, 65536, 65536, 1, 0);
  EXPECT_FALSE(imagecore::shape_of(&too_big));

  imagecore::ImagePtr img(testing_support::make_noise(7, 5, 4, 1));
  const auto shape = imagecore::shape_of(img.get());
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->w, 7u);
  EXPECT_EQ(shape->h, 5u);
  EXPECT_EQ(shape->d, 4u);
  // 7 x 5 x 4 = 140 bytes.
  EXPECT_EQ(shape->bytes, 140u);
}

TEST(ShapeOfAnySize, AllowsEmptySidesButNothingElseShapeOfRefuses) {
  const unsigned char byte = 0;
  Fl_RGB_Image zero_width(&byte, 0, 4, 3, 0);
  // A zero side is accepted here with 0 bytes. Null pixels, a negative side, zero depth and 2^32
  // bytes are still refused.
  const auto empty = imagecore::shape_of_any_size(&zero_width);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->w, 0u);
  EXPECT_EQ(empty->h, 4u);
  EXPECT_EQ(empty->bytes, 0u);
  EXPECT_FALSE(imagecore::shape_of_any_size(nullptr));
  Fl_RGB_Image no_array(static_cast<const unsigned char*>(nullptr), 0, 0, 3, 0);
  EXPECT_FALSE(imagecore::shape_of_any_size(&no_array));
  Fl_RGB_Image negative_height(&byte, 4, -1, 3, 0);
  EXPECT_FALSE(imagecore::shape_of_any_size(&negative_height));
  Fl_RGB_Image no_depth(&byte, 4, 4, 0, 0);
  EXPECT_FALSE(imagecore::shape_of_any_size(&no_depth));
  Fl_RGB_Image too_big(&byte, 65536, 65536, 1, 0);
  EXPECT_FALSE(imagecore::shape_of_any_size(&too_big));
}

// The sanitizer build turns a double free or a leak into a failure here.
TEST(ReleaseImage, FreesBothKindsOnceAndNullsThePointer) {
  Fl_RGB_Image* made = testing_support::make_noise(4, 3, 3, 1).release();
  // alloc_array 0 means the image does not own its pixels. owning_copy gives an image that does,
  // with its own equal bytes.
  ASSERT_EQ(made->alloc_array, 0);
  Fl_RGB_Image* owning = imagecore::owning_copy(made);
  ASSERT_EQ(owning->alloc_array, 1);
  EXPECT_EQ(testing_support::bytes_of(owning), testing_support::bytes_of(made));
  EXPECT_NE(imagecore::pixels(owning), imagecore::pixels(made));
  // release_image takes the pointer by reference, frees either kind and sets the pointer to null.
  // Releasing that null again does nothing.
  imagecore::release_image(made);
  imagecore::release_image(owning);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(owning, nullptr);
  imagecore::release_image(made);
  EXPECT_EQ(made, nullptr);
}

TEST(OwningCopy, ReadsRowsAtTheLineSizeAndRefusesOneShorterThanARow) {
  // Two rows of two RGB pixels, 8 bytes apart: 6 bytes of pixels, 2 of padding.
  const unsigned char padded[] = {1, 2, 3, 4, 5, 6, 99, 99, 7, 8, 9, 10, 11, 12, 99, 99};
  // The line size is 8 bytes. The copy reads each row at that step and stores the rows packed, so
  // its ld is 0 and the padding is dropped.
  Fl_RGB_Image img(padded, 2, 2, 3, 8);
  imagecore::ImagePtr copy(imagecore::owning_copy(&img));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->ld(), 0);
  EXPECT_EQ(testing_support::bytes_of(copy.get()),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // A line size of 5 is shorter than a 6-byte row, so the rows would overlap and the copy is
  // refused. A negative line size is refused too.
  Fl_RGB_Image overlapping(padded, 2, 2, 3, 5);
  EXPECT_EQ(imagecore::owning_copy(&overlapping), nullptr);
  Fl_RGB_Image negative(padded, 2, 2, 3, -8);
  EXPECT_EQ(imagecore::owning_copy(&negative), nullptr);
}

TEST(WrapArray, TakesTheArrayAndAllowsAnEmptyImage) {
  imagecore::PixelArray array = imagecore::new_pixels(0);
  const unsigned char* raw = array.get();
  // wrap_array moves the array in, so the caller's handle becomes null and the image points at the
  // same bytes. An empty image is allowed here, though shape_of and owning_copy refuse it.
  imagecore::ImagePtr empty(imagecore::wrap_array(std::move(array), 0, 0, 3));
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(imagecore::pixels(empty.get()), raw);
  EXPECT_EQ(empty->w(), 0);
  EXPECT_EQ(empty->alloc_array, 0);
  EXPECT_FALSE(imagecore::shape_of(empty.get()));
  EXPECT_EQ(imagecore::owning_copy(empty.get()), nullptr);
}

}  // namespace
