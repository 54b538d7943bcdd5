// Setting an image, fitting it and the view controls.

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/test_images.h"
#include "viewer/image_viewer.h"

namespace {

using imagecore::ImagePtr;
using testing_support::bytes_of;
using testing_support::make_noise;
using testing_support::make_uniform;

// The size follows the fit-math case: 440 / 750 gives 586 x 439. image_copy is a separate
// full-size copy, not the caller's image.
TEST(ViewerImage, FitToHeight) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  ImagePtr img(make_uniform(1000, 750, 3, {10, 20, 30}));
  viewer.image(img.get(), fit_to_height);
  EXPECT_EQ(viewer.fit_type(), fit_to_height);
  EXPECT_EQ(viewer.multiplier(), 0.58666664f);
  EXPECT_EQ(viewer.display_w(), 586);
  EXPECT_EQ(viewer.display_h(), 439);
  ASSERT_NE(viewer.image_copy(), nullptr);
  EXPECT_NE(viewer.image_copy(), img.get());
  EXPECT_EQ(viewer.image_copy()->w(), 1000);
}

TEST(ViewerImage, EveryOtherFitMeansWidth) {
  // Any value other than fit_to_height is treated as fit to width: 640 / 1000 = 0.64, giving 640 x
  // 480, here with four channels.
  for (int fit : {0, 2, -1}) {
    Fl_ImageViewer viewer(0, 0, 640, 440);
    ImagePtr img(make_uniform(1000, 750, 4, {10, 20, 30, 40}));
    viewer.image(img.get(), static_cast<FitType>(fit));
    EXPECT_EQ(viewer.fit_type(), fit_to_width) << fit;
    EXPECT_EQ(viewer.multiplier(), 0.64f) << fit;
    EXPECT_EQ(viewer.display_w(), 640) << fit;
    EXPECT_EQ(viewer.display_h(), 480) << fit;
  }
}

TEST(ViewerImage, NullChangesNothingAndANewImageClearsTheLabel) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  ImagePtr img(make_uniform(100, 50, 3, {1, 2, 3}));
  viewer.image(img.get(), fit_to_width);
  viewer.label("loading");
  const Fl_RGB_Image* shown = viewer.display_copy();
  // A null image is ignored: the fit type, the display copy and the label all stay as they were.
  viewer.image(nullptr, fit_to_height);
  EXPECT_EQ(viewer.fit_type(), fit_to_width);
  EXPECT_EQ(viewer.display_copy(), shown);
  EXPECT_STREQ(viewer.label(), "loading");
  viewer.image(img.get(), fit_to_height);
  EXPECT_EQ(viewer.label(), nullptr);
}

TEST(ViewerImage, TheViewersOwnCopiesMayBePassedBack) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  ImagePtr img(make_noise(100, 50, 3, 4));
  viewer.image(img.get(), fit_to_height);
  // The viewer's own copy is passed back in and must still be read intact; its bytes match the
  // original.
  viewer.image(const_cast<Fl_RGB_Image*>(viewer.image_copy()), fit_to_height);
  EXPECT_EQ(bytes_of(viewer.image_copy()), bytes_of(img.get()));
  // At 440 / 50 = 8.8 the display copy is 880 x 440, and refitting it to height keeps that size,
  // so the expected result is a filter-0 rescale to 880 x 440.
  ImagePtr expected(rgbtools::rescale(viewer.display_copy(), 880, 440, 0));
  viewer.image(const_cast<Fl_RGB_Image*>(viewer.display_copy()), fit_to_height);
  EXPECT_EQ(viewer.image_copy()->w(), 880);
  EXPECT_EQ(bytes_of(viewer.display_copy()), bytes_of(expected.get()));
}

TEST(ViewerImage, RowsAreCopiedAtTheImagesOwnLineSize) {
  // A 5 x 4 picture whose byte c of pixel (x, y) is 50y + 4x + c, its rows
  // packed or padded with 0xEE bytes; the viewer's height matches, so the
  // display copy is the picture itself.
  constexpr int w = 5, h = 4, padding = 7;
  for (const int d : {3, 4}) {
    for (const int ld : {0, w * d, w * d + padding}) {
      // An ld of 0 stands for packed rows of w * d bytes.
      const int stride = ld ? ld : w * d;
      std::vector<std::uint8_t> padded(std::size_t(stride) * h, 0xEE), packed;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * d; ++x) {
          const auto v = std::uint8_t(50 * y + 4 * (x / d) + x % d);
          padded[std::size_t(y) * stride + x] = v;
          packed.push_back(v);
        }
      Fl_RGB_Image img(padded.data(), w, h, d, ld);
      // The viewer's height equals h, so the fit ratio is 1.
      Fl_ImageViewer viewer(0, 0, 100, h);
      viewer.image(&img, fit_to_height);
      ASSERT_NE(viewer.display_copy(), nullptr) << d << " " << ld;
      EXPECT_EQ(bytes_of(viewer.image_copy()), packed) << d << " " << ld;
      // The copy is stored packed whatever the source's line size.
      EXPECT_EQ(viewer.image_copy()->ld(), 0) << d << " " << ld;
      EXPECT_EQ(bytes_of(viewer.display_copy()), packed) << d << " " << ld;
    }
  }
}

TEST(ViewerImage, ZeroWidthViewerBuildsNothingUntilWidened) {
  // A zero-width viewer fits to width with ratio 0, so no display copy is built.
  Fl_ImageViewer viewer(0, 0, 0, 440);
  ImagePtr img(make_uniform(100, 50, 3, {1, 2, 3}));
  viewer.image(img.get(), fit_to_width);
  EXPECT_NE(viewer.image_copy(), nullptr);
  EXPECT_EQ(viewer.display_copy(), nullptr);
  viewer.resize(0, 0, 200, 440);
  // After widening to 200, the ratio is 200 / 100 = 2, giving 200 x 100.
  EXPECT_EQ(viewer.display_w(), 200);
  EXPECT_EQ(viewer.display_h(), 100);
}

TEST(ViewerImage, VeryThinPicturesAreFittedToAtLeastOnePixel) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  ImagePtr tall(make_uniform(3, 5000, 3, {200, 100, 50}));
  viewer.image(tall.get(), fit_to_height);
  ASSERT_NE(viewer.display_copy(), nullptr);
  // 440 / 5000 = 0.088 turns 3 columns into 0.264, which is raised to one column.
  EXPECT_EQ(viewer.display_w(), 1);
  EXPECT_EQ(viewer.display_h(), 440);
  EXPECT_EQ(testing_support::at(viewer.display_copy(), 0, 439, 0), 200);
  ImagePtr wide(make_uniform(5000, 3, 4, {1, 2, 3, 4}));
  viewer.image(wide.get(), fit_to_width);
  EXPECT_EQ(viewer.display_w(), 640);
  EXPECT_EQ(viewer.display_h(), 1);
  // A zoom is not a fit: it may still shrink the picture to nothing.
  viewer.multiplier(0.1f);
  // 3 * 0.1 = 0.3 rows truncate to 0, so the display copy is dropped.
  EXPECT_EQ(viewer.display_copy(), nullptr);
}

TEST(ViewerImage, ResizeRefitsFromTheFullSizeCopy) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  ImagePtr img(make_noise(1000, 750, 3, 8));
  viewer.image(img.get(), fit_to_height);
  viewer.resize(0, 0, 800, 600);
  // The refit is 600 / 750 = 0.8, giving 800 x 600, and is compared with a rescale of the original
  // image, not of the earlier display copy.
  EXPECT_EQ(viewer.multiplier(), 0.8f);
  ImagePtr expected(rgbtools::rescale(img.get(), 800, 600, 0));
  EXPECT_EQ(bytes_of(viewer.display_copy()), bytes_of(expected.get()));
}

TEST(ViewerControls, ZoomKeepsTheFitTypeUntilTheNextResize) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  viewer.multiplier(2.0f);
  // Without an image, the multiplier stays 1.
  EXPECT_EQ(viewer.multiplier(), 1.0f);  // no image: nothing changes
  ImagePtr img(make_uniform(100, 50, 3, {1, 2, 3}));
  viewer.image(img.get(), fit_to_height);
  viewer.multiplier(2.0f);
  EXPECT_EQ(viewer.multiplier(), 2.0f);
  // 100 x 50 at 2.0 gives 200 x 100, and the fit type is unchanged.
  EXPECT_EQ(viewer.display_w(), 200);
  EXPECT_EQ(viewer.display_h(), 100);
  EXPECT_EQ(viewer.fit_type(), fit_to_height);
  viewer.resize(0, 0, 640, 440);
  // Resizing refits to height: 440 / 50 = 8.8.
  EXPECT_EQ(viewer.display_h(), 440);
  viewer.multiplier(0.004f);
  EXPECT_EQ(viewer.display_copy(), nullptr);
  // 100 * 0.004 = 0.4 truncates to 0.
  EXPECT_EQ(viewer.display_w(), 0);
  viewer.fit_width();
  EXPECT_EQ(viewer.display_w(), 640);
  // fit_width resizes the display copy but leaves the stored fit type at fit_to_height.
  EXPECT_EQ(viewer.fit_type(), fit_to_height);
  viewer.fit_height();
  EXPECT_EQ(viewer.display_h(), 440);
}

TEST(ViewerControls, FilterChoice) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  ImagePtr img(make_noise(1000, 750, 3, 2));
  viewer.image(img.get(), fit_to_height);
  viewer.filter_type(4, true);
  viewer.filter_type(9, true);
  // Filters 4 and 9 are not accepted, and the filter stays 0.
  EXPECT_EQ(viewer.filter_type(), 0);
  viewer.filter_type(2, false);
  // With false, the filter is stored without rebuilding.
  EXPECT_EQ(viewer.filter_type(), 2);
  const Fl_RGB_Image* before = viewer.display_copy();
  viewer.filter_type(2, true);
  // Setting the filter it already has keeps the same display copy.
  EXPECT_EQ(viewer.display_copy(), before);
  viewer.filter_type(3, true);
  EXPECT_EQ(viewer.display_w(), 586);
  EXPECT_EQ(viewer.display_h(), 439);
  ImagePtr expected(rgbtools::rescale(img.get(), 586, 439, 3));
  // Filter 3 rebuilds the display copy to match a filter-3 rescale of the original.
  EXPECT_EQ(bytes_of(viewer.display_copy()), bytes_of(expected.get()));
  viewer.filter_type(-1, true);
  // Filter -1 leaves no display copy.
  EXPECT_EQ(viewer.display_copy(), nullptr);
}

TEST(ViewerControls, UnloadEmptiesTheViewerOnly) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  EXPECT_EQ(viewer.display_w(), 0);
  EXPECT_EQ(viewer.display_h(), 0);
  ImagePtr img(make_uniform(100, 50, 3, {1, 2, 3}));
  viewer.image(img.get(), fit_to_width);
  viewer.unload_image();
  EXPECT_EQ(viewer.image_copy(), nullptr);
  EXPECT_EQ(viewer.display_w(), 0);
  EXPECT_EQ(viewer.display_h(), 0);
  EXPECT_EQ(viewer.fit_type(), fit_to_width);
  // Unloading keeps the fit type and the multiplier 640 / 100 = 6.4 from the last fit.
  EXPECT_EQ(viewer.multiplier(), 6.4f);
}

TEST(ViewerControls, ProgressRangeAndValue) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  viewer.progress_range(0, 20);
  viewer.progress_value(10);
  viewer.progress_range(5, 5);
  // An empty range hides the marker, while progress_max still reads 20.
  EXPECT_FALSE(viewer.progress_visible());
  EXPECT_EQ(viewer.progress_max(), 20u);
  viewer.progress_range(3, 7);
  EXPECT_TRUE(viewer.progress_visible());
  // The earlier value 10 is pulled into the new range 3..7, becoming 7.
  EXPECT_EQ(viewer.progress_value(), 7u);
  viewer.progress_range(0, 9);
  viewer.progress_value(100);
  // A value above the range is lowered to its maximum, 9.
  EXPECT_EQ(viewer.progress_value(), 9u);
  viewer.progress_range(3, 9);
  viewer.progress_value(0);
  // A value below the minimum is kept as it is, and its marker lies left of the first slot.
  EXPECT_EQ(viewer.progress_value(), 0u);
}

}  // namespace
