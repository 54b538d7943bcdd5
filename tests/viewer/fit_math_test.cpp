/*
 * Checks viewer_math's fitting, centring, size clamping and progress-marker geometry against
 * hand-worked numbers. Each expectation is an exact value, so a change in rounding or truncation
 * in those functions shows up here first.
 */
#include "viewer/fit_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "viewer/progress_marker.h"

namespace {

using viewer_math::marker_geometry;

TEST(FitMath, FitToHeightComesOutOnePixelShort) {
  const float r = viewer_math::height_ratio(440, 750);
  // 440 / 750 as a float is 0.58666664, so 1000 * r = 586.67 truncates to 586 and 750 * r = 439.99
  // truncates to 439, one pixel short of the 440-pixel widget; (640 - 586) / 2 = 27.
  EXPECT_EQ(r, 0.58666664f);
  const auto size = viewer_math::scaled_size(1000, 750, r);
  EXPECT_EQ(size.w, 586u);
  EXPECT_EQ(size.h, 439u);
  EXPECT_EQ(viewer_math::centred_offset(640, 586), 27);
}

TEST(FitMath, FitToWidthOverhangsAndCentresAboveTheTop) {
  const float r = viewer_math::width_ratio(640, 1000);
  EXPECT_EQ(r, 0.64f);
  const auto size = viewer_math::scaled_size(1000, 750, r);
  EXPECT_EQ(size.w, 640u);
  EXPECT_EQ(size.h, 480u);
  // 750 * 0.64 = 480 overhangs the 440-pixel widget, so the offset is (440 - 480) / 2 = -20; (5 -
  // 2) / 2 gives 1, rounding down.
  EXPECT_EQ(viewer_math::centred_offset(440, 480), -20);
  EXPECT_EQ(viewer_math::centred_offset(640, 800), -80);
  EXPECT_EQ(viewer_math::centred_offset(5, 2), 1);
}

// What a widget shows of a centred image along one axis, worked out from
// the centring offset by hand.
TEST(FitMath, VisiblePartOfACentredImage) {
  struct Case {
    int widget, image, first, count, at;
  };
  // first is the first image pixel shown, count is how many are shown, and at is where they start
  // in the widget; for example, (132000 - 640) / 2 = 65680.
  const Case cases[] = {
      {640, 586, 0, 586, 27},        // narrower: all of it, centred
      {440, 480, 20, 440, 0},        // overhangs by 20 each way
      {640, 132000, 65680, 640, 0},  // far past X11's 16-bit coordinates
      {640, 2000000000, 999999680, 640, 0},
      {5, 2, 0, 2, 1},
      {0, 10, 0, 0, 0},  // a widget of no size shows nothing
      {10, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.widget << " over " << c.image);
    const viewer_math::Visible v = viewer_math::visible_part(c.widget, c.image);
    EXPECT_EQ(v.count, c.count);
    // When nothing is shown, first and at carry no meaning and are not checked.
    if (c.count == 0) continue;
    EXPECT_EQ(v.first, c.first);
    EXPECT_EQ(v.at, c.at);
  }
}

TEST(FitMath, SizesOutsideTheResamplersRange) {
  // Values below 1 and NaN give 0, fractions truncate, and anything past the unsigned range
  // saturates at 0xFFFFFFFF; 100 * 0.004 = 0.4 therefore gives 0.
  EXPECT_EQ(viewer_math::to_size(0.4f), 0u);
  EXPECT_EQ(viewer_math::to_size(-3.0f), 0u);
  EXPECT_EQ(viewer_math::to_size(std::nanf("")), 0u);
  EXPECT_EQ(viewer_math::to_size(1.99f), 1u);
  EXPECT_EQ(viewer_math::to_size(1e12f), 0xFFFFFFFFu);
  EXPECT_EQ(viewer_math::to_size(std::numeric_limits<float>::infinity()), 0xFFFFFFFFu);
  const auto zoomed = viewer_math::scaled_size(100, 50, 0.004f);
  EXPECT_EQ(zoomed.w, 0u);
  EXPECT_EQ(zoomed.h, 0u);
}

TEST(FitMath, AFittedSideIsAtLeastOnePixel) {
  struct {
    int iw, ih;
    float r;
    unsigned w, h;
  } cases[] = {
      {3, 5000, viewer_math::height_ratio(440, 5000), 1, 440},  // 3 x 0.088 = 0.264
      {5000, 3, viewer_math::width_ratio(640, 5000), 640, 1},   // 3 x 0.128 = 0.384
      {1, 1, 0.5f, 1, 1},
      {1000, 750, 0.58666664f, 586, 439},  // wider sides are truncated as before
      {100, 50, 0.0f, 0, 0},               // a widget with no width or height
  };
  for (const auto& c : cases) {
    // Unlike scaled_size, a positive ratio that yields a side below one pixel is raised to 1, for
    // example 3 * 0.088 = 0.264; a ratio of 0 still yields 0 x 0.
    const auto size = viewer_math::fitted_size(c.iw, c.ih, c.r);
    EXPECT_EQ(size.w, c.w) << c.iw << " x " << c.ih;
    EXPECT_EQ(size.h, c.h) << c.iw << " x " << c.ih;
  }
}

TEST(ProgressMarker, WorkedExample) {
  // 640 pixels over the 10 values 0..9 give 64-pixel slots, and value 3 starts its bar at 3 * 64 +
  // 1 = 193.
  const auto g = marker_geometry(0, 0, 640, 440, 0, 9, 3);
  EXPECT_EQ(g.seg, 64);
  EXPECT_EQ(g.bh, 2);
  EXPECT_EQ(g.mx, 193);
  EXPECT_EQ(g.my, 436);
  EXPECT_EQ(g.ty, 434);
}

TEST(ProgressMarker, SmallSlotsAndBarsAreRaisedToTwo) {
  // 640 / 1000 values would give 0-pixel slots, which are raised to 2.
  const auto g = marker_geometry(10, 20, 640, 100, 0, 999, 0);
  EXPECT_EQ(g.seg, 2);
  EXPECT_EQ(g.bh, 2);
  EXPECT_EQ(g.my, 20 + 99);
  EXPECT_EQ(g.mx, 10 + 1);
}

TEST(ProgressMarker, LastSlotAndValuesBelowTheRange) {
  // The last value 9 starts at 9 * 64 + 1 = 577.
  EXPECT_EQ(marker_geometry(0, 0, 640, 440, 0, 9, 9).mx, 9 * 64 + 1);
  // Value 0 with min 3 lies three slots left of the first (64 / 7 = 91 wide).
  EXPECT_EQ(marker_geometry(0, 0, 640, 440, 3, 9, 0).mx, -3 * 91 + 1);
}

TEST(ProgressMarker, PartsMeetTheWidgetOnlyWhereTheyShareAPixel) {
  using viewer_math::Area;
  using viewer_math::areas_meet;
  const Area widget{100, 50, 640, 440};
  // The area 90..99 ends one pixel before the widget's x = 100, while width 11 reaches 100; (739,
  // 489) is the widget's last pixel, 100 + 640 - 1 and 50 + 440 - 1.
  EXPECT_FALSE(areas_meet({90, 60, 10, 5}, widget));  // ends where the widget begins
  EXPECT_TRUE(areas_meet({90, 60, 11, 5}, widget));
  EXPECT_TRUE(areas_meet({739, 489, 1, 1}, widget));
  EXPECT_FALSE(areas_meet({740, 60, 5, 5}, widget));
  EXPECT_FALSE(areas_meet({300, 490, 5, 5}, widget));
  EXPECT_FALSE(areas_meet({300, 60, 0, 5}, widget));
  // An area starting near -2^29 and only 322 wide still ends far left of the widget.
  EXPECT_FALSE(areas_meet({-(1 << 29) - 1, 485, 322, 4}, widget));

  const auto g = marker_geometry(0, 0, 640, 440, 0, 9, 3);
  const Area bar = viewer_math::bar_area(g);
  // The frame adds one pixel on each side of the 64 x 2 bar at (193, 436).
  EXPECT_EQ(bar.x, 192);
  EXPECT_EQ(bar.y, 435);
  EXPECT_EQ(bar.w, 66);
  EXPECT_EQ(bar.h, 4);
  // Text 21 wide, 9 above and 2 below the baseline 434, outlined.
  const Area label = viewer_math::label_area(g, 21, 9, 2);
  EXPECT_EQ(label.x, 192);
  EXPECT_EQ(label.y, 424);
  EXPECT_EQ(label.w, 24);
  EXPECT_EQ(label.h, 14);
}

TEST(ProgressMarker, FullRangeHasNoZeroDivisor) {
  // max - min + 1 over the full 32-bit range would wrap the slot count to 0; the slot is still 2.
  const auto g = marker_geometry(0, 0, 640, 440, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(g.seg, 2);
  const auto h = marker_geometry(0, 0, 640, 440, 0, 0x80000000u, 0x7FFFFFFFu);
  EXPECT_EQ(h.seg, 2);
}

}  // namespace
