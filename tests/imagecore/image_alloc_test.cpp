/*
 * image_bytes multiplies width, height and depth. It gives 0 for a zero side or for any product
 * that does not fit in 32 bits, while 0xFFFFFFFF itself is still accepted.
 */
#include "imagecore/image_alloc.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageBytes, RefusesZeroAndCountsBeyond32Bits) {
  EXPECT_EQ(imagecore::image_bytes(640, 50, 3), 96000u);
  EXPECT_EQ(imagecore::image_bytes(0, 50, 3), 0u);
  EXPECT_EQ(imagecore::image_bytes(640, 0, 3), 0u);
  EXPECT_EQ(imagecore::image_bytes(65536, 65535, 1), 0xFFFF0000u);
  EXPECT_EQ(imagecore::image_bytes(65536, 65536, 1), 0u);
  EXPECT_EQ(imagecore::image_bytes(0x55555555u, 1, 3), 0xFFFFFFFFu);
  EXPECT_EQ(imagecore::image_bytes(0x55555556u, 1, 3), 0u);
  EXPECT_EQ(imagecore::image_bytes(0xFFFFFFFFu, 0xFFFFFFFFu, 4), 0u);
}

}  // namespace
