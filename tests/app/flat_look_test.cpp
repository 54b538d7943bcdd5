// GoogleTest comes before the image surface, which pulls in Xlib's macros.
#include <gtest/gtest.h>
// clang-format off
#include <FL/Fl.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
// clang-format on

#include "app/flat_look.h"
#include "tests/support/test_images.h"

namespace {

// Fl_Color holds red, green and blue in its top three bytes. Worked for red 64: 0.67 × 64 + 0.33 ×
// 255 ≈ 127.0 gives 0x7F, and 0.67 × 64 ≈ 42.9 cut to 42 gives 0x2A.
constexpr Fl_Color box_colour = 0x40608000;  // 64, 96, 128
// 67 % of the colour with 33 % white, and with 33 % black, cut to bytes.
constexpr std::uint32_t fill = 0x406080, light = 0x7F94A9, dark = 0x2A4055, background = 0x102030;

// Draws one box of the given type, 20 x 10 at (5, 5) on a 30 x 20 surface.
std::vector<std::uint32_t> draw_box(Fl_Boxtype type, Fl_Color* colour_after = nullptr) {
  Fl_Image_Surface surface(30, 20);
  surface.set_current();
  // The background is painted first so any pixel the box leaves alone reads as 0x102030.
  fl_color(0x10203000);
  fl_rectf(0, 0, 30, 20);
  // Red is made current before the box so DrawingColourIsRestored can see whether the box routine
  // puts it back.
  fl_color(FL_RED);
  fl_draw_box(type, 5, 5, 20, 10, box_colour);
  if (colour_after) *colour_after = fl_color();
  imagecore::ImagePtr shot(surface.image());
  // Drawing returns to the display before the surface goes out of scope at return.
  Fl_Display_Device::display_device()->set_current();
  std::vector<std::uint32_t> pixels;
  // Pixels are packed as 0xRRGGBB row by row, which is the layout pixel() indexes as y * 30 + x.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      pixels.push_back((testing_support::at(shot.get(), x, y, 0) << 16) |
                       (testing_support::at(shot.get(), x, y, 1) << 8) |
                       testing_support::at(shot.get(), x, y, 2));
  return pixels;
}

std::uint32_t pixel(const std::vector<std::uint32_t>& p, int x, int y) { return p[y * 30 + x]; }

class FlatLook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fl_open_display();
    // Done once for the suite, so every test measures and draws with the flat scheme in place.
    select_flat_scheme();
  }
};

TEST_F(FlatLook, StandardTypesTakeTheFlatInsets) {
  for (Fl_Boxtype t :
       {FL_UP_BOX, FL_DOWN_BOX, FL_UP_FRAME, FL_DOWN_FRAME, FL_THIN_UP_BOX, FL_THIN_DOWN_BOX,
        FL_THIN_UP_FRAME, FL_THIN_DOWN_FRAME, FL_ROUND_UP_BOX, FL_ROUND_DOWN_BOX}) {
    EXPECT_EQ(Fl::box_dx(t), 3) << t;
    EXPECT_EQ(Fl::box_dy(t), 3) << t;
    EXPECT_EQ(Fl::box_dw(t), 6) << t;
    EXPECT_EQ(Fl::box_dh(t), 6) << t;
  }
  EXPECT_EQ(Fl::scrollbar_size(), 15);
}

TEST_F(FlatLook, BoxesAreFilledWithALightOrDarkOutline) {
  struct {
    Fl_Boxtype type;
    std::uint32_t outline;
  } cases[] = {{FL_UP_BOX, light},        {FL_DOWN_BOX, dark},      {FL_THIN_UP_BOX, light},
               {FL_THIN_DOWN_BOX, light}, {FL_ROUND_UP_BOX, light}, {FL_ROUND_DOWN_BOX, dark}};
  for (const auto& c : cases) {
    const auto p = draw_box(c.type);
    EXPECT_EQ(pixel(p, 4, 4), background) << c.type;
    // The box spans x 5 to 24 and y 5 to 14, so (5, 5) and (24, 14) are its corners and (25, 15)
    // lies just outside.
    EXPECT_EQ(pixel(p, 5, 5), c.outline) << c.type;  // square corners
    EXPECT_EQ(pixel(p, 24, 14), c.outline) << c.type;
    EXPECT_EQ(pixel(p, 15, 5), c.outline) << c.type;
    EXPECT_EQ(pixel(p, 6, 6), fill) << c.type;
    EXPECT_EQ(pixel(p, 23, 13), fill) << c.type;
    EXPECT_EQ(pixel(p, 25, 15), background) << c.type;
  }
}

TEST_F(FlatLook, FramesDrawOnlyADarkOutline) {
  for (Fl_Boxtype t : {FL_UP_FRAME, FL_DOWN_FRAME, FL_THIN_UP_FRAME, FL_THIN_DOWN_FRAME}) {
    const auto p = draw_box(t);
    EXPECT_EQ(pixel(p, 5, 5), dark) << t;
    EXPECT_EQ(pixel(p, 24, 10), dark) << t;
    // Inside the frame nothing is filled, so the background shows through.
    EXPECT_EQ(pixel(p, 10, 10), background) << t;
  }
}

TEST_F(FlatLook, DrawingColourIsRestored) {
  for (Fl_Boxtype t : {FL_UP_BOX, FL_DOWN_FRAME}) {
    Fl_Color after = 0;
    draw_box(t, &after);
    EXPECT_EQ(after, FL_RED) << t;
  }
}

}  // namespace
