// Blending, subtracting and merging: the hand-worked pixels, and every form
// against a slow, literal reading of the compositing rule (one overlay pixel
// at a time, in order, bounds tested per pixel) over odd sizes, both depths,
// placements partly or wholly outside, opacities and thread counts.

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/counting_image.h"
#include "tests/support/guards.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using imagecore::ImagePtr;
using testing_support::at;
using testing_support::bytes_of;
using testing_support::CountingImage;
using testing_support::make_image;
using testing_support::make_noise;
using testing_support::make_uniform;

// The rule as written: weight from 1/255 in single precision, pixels in
// order, each result limited on the mode's side and truncated. The other
// side's limit only matters for opacities outside 0..1, where it keeps the
// byte defined. `mark` sets byte 3 of every pixel drawn with weight above 0.
void reference_composite(std::uint8_t* target, int W, int H, int D, const std::uint8_t* overlay,
                         int w, int h, int S, int x, int y, float opacity, bool subtract,
                         bool mark = false) {
  // An overlay of fewer than three bytes a pixel draws nothing, as a grey or grey-alpha one does
  // in the library.
  if (S < 3) return;
  // 1/255 is formed first and then multiplied by opacity, in float, so the weights match the
  // library bit for bit; another order could move a truncation by one.
  const float k = 1.0f / 255.0f;
  const float o = k * opacity;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Widened to long long so that x + i with x near INT_MIN or INT_MAX cannot overflow before
      // the bounds test.
      const long long tx = (long long)x + i, ty = (long long)y + j;
      if (tx < 0 || tx >= W || ty < 0 || ty >= H) continue;
      const std::uint8_t* s = overlay + ((long long)j * w + i) * S;
      std::uint8_t* t = target + (ty * W + tx) * D;
      // An RGB overlay weighs every pixel at o * 255, about the opacity; an RGBA one at its alpha
      // times o, so alpha 128 at opacity 1 gives 128/255.
      const float v = S == 4 ? float(s[3]) * o : o * 255.0f;
      // Zero, negative and NaN weights skip the pixel entirely, so neither colour nor mark changes
      // there.
      if (!(v > 0)) continue;
      for (int c = 0; c < 3; ++c) {
        // With t = 200, s = 50 and v = 0.5, blending gives 125 and subtracting 100 - 25 = 75; with
        // s = 250, subtracting gives -25, which the next line lifts to 0.
        float r = subtract ? t[c] * (1 - v) - s[c] * v : t[c] * (1 - v) + s[c] * v;
        r = subtract ? std::max(r, 0.0f) : std::min(r, 255.0f);
        // The other side's limit and the NaN test only come into play for opacities outside 0..1,
        // for example v = 1.7, where 1 - v is negative.
        if (!(r >= 0)) r = 0;
        if (r > 255) r = 255;
        // Truncates toward zero: 127.5 becomes 127.
        t[c] = std::uint8_t(int(r));
      }
      // Merges mark each drawn pixel opaque; pixels skipped above stay as they were.
      if (mark) t[3] = 255;
    }
}

struct Case {
  // Width, height and bytes a pixel of the target.
  int W, H, D;  // target
  // Width, height and bytes a pixel of the overlay.
  int w, h, S;  // overlay
  // Position of the overlay's top-left pixel on the target, which may lie outside it.
  int x, y;
  float opacity;
  bool subtract;
  int threads;
};

// Opacity text has its dot and sign turned into underscores, and negative positions get an m
// prefix, so opacity 0.5 at (-3,-2) gives names such as over_13x9d3_7x5d4_at_m3_m2_o0_5_t2. llabs
// works in long long, so INT_MIN does not overflow.
std::ostream& operator<<(std::ostream& os, const Case& c) {
  std::ostringstream opacity;
  opacity << c.opacity;
  std::string o = opacity.str();
  std::replace_if(
      o.begin(), o.end(), [](char ch) { return !std::isalnum((unsigned char)ch); }, '_');
  return os << (c.subtract ? "subtract" : "over") << "_" << c.W << "x" << c.H << "d" << c.D << "_"
            << c.w << "x" << c.h << "d" << c.S << "_at_" << (c.x < 0 ? "m" : "") << std::llabs(c.x)
            << "_" << (c.y < 0 ? "m" : "") << std::llabs(c.y) << "_o" << o << "_t" << c.threads;
}

class CompositeAgainstReference : public ::testing::TestWithParam<Case> {};

TEST_P(CompositeAgainstReference, BufferAndImageForms) {
  const Case c = GetParam();
  const testing_support::ThreadCount threads(c.threads);
  ImagePtr overlay(make_noise(c.w, c.h, c.S, c.w * 7 + c.S));
  // The image form below uses the same seed, so both forms start from identical bytes and can
  // share one expected result.
  const ImagePtr start(make_noise(c.W, c.H, c.D, c.W + c.H));
  Bytes expected = bytes_of(start.get());
  reference_composite(expected.data(), c.W, c.H, c.D, bytes_of(overlay.get()).data(), c.w, c.h, c.S,
                      c.x, c.y, c.opacity, c.subtract);

  Bytes buffer = bytes_of(start.get());
  (c.subtract ? rgbtools::subtract_onto_buffer : rgbtools::blend_onto_buffer)(
      buffer.data(), c.W, c.H, c.D, overlay.get(), c.x, c.y, c.opacity);
  EXPECT_EQ(buffer, expected);

  ImagePtr image(make_noise(c.W, c.H, c.D, c.W + c.H));
  // The image form also returns 1 when both pointers are given.
  EXPECT_EQ((c.subtract ? rgbtools::subtract_onto_image : rgbtools::blend_onto_image)(
                image.get(), overlay.get(), c.x, c.y, c.opacity),
            1);
  EXPECT_EQ(bytes_of(image.get()), expected);
}

std::vector<Case> composite_cases() {
  // Placements inside, partly off each side, wholly off (13 is the target's width, -40 is far
  // left), and the int extremes, where x + i would overflow in int.
  const int places[][2] = {{2, 1},
                           {-3, -2},
                           {9, 4},
                           {-6, 3},
                           {13, 0},
                           {0, -5},
                           {-40, 0},
                           {INT_MIN, INT_MIN},
                           {INT_MAX, INT_MAX - 1}};
  std::vector<Case> cases;
  // The thread counts cycle through the cases in turn, so each placement meets several of them.
  int threads[] = {1, 2, 3, 7}, next = 0;
  for (int D : {3, 4})
    for (int S : {3, 4})
      for (bool subtract : {false, true})
        for (const auto& p : places)
          for (float opacity : {0.5f, 1.0f, 0.3f}) {
            // 2 depths by 2 overlay depths by 2 modes by 9 places by 3 opacities gives 216 cases,
            // plus the 8 below.
            cases.push_back({13, 9, D, 7, 5, S, p[0], p[1], opacity, subtract, threads[next]});
            next = (next + 1) % 4;
          }
  // An overlay covering the whole target, odd sizes on both sides.
  for (int t : threads) cases.push_back({11, 7, 3, 15, 9, 4, -2, -1, 0.7f, false, t});
  for (int t : threads) cases.push_back({11, 7, 4, 15, 9, 3, -2, -1, 0.7f, true, t});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, CompositeAgainstReference, ::testing::ValuesIn(composite_cases()),
                         ::testing::PrintToStringParamName());

// Opacities outside 0..1 are the caller's to avoid; they still give bytes in
// range by the same rule, and a NaN or negative one draws nothing.
TEST(Composite, OpacitiesOutsideTheRangeStayDefined) {
  const float inf = std::numeric_limits<float>::infinity();
  // Weights from -inf, -0.5 and NaN are not above 0 and draw nothing, while 1.7, 40, 1e30 and +inf
  // push results past 0..255 and lean on the clamps on both sides.
  for (float opacity : {1.7f, 40.0f, 1e30f, inf, -inf, -0.5f, std::nanf("")})
    for (bool subtract : {false, true})
      for (int S : {3, 4}) {
        ImagePtr overlay(make_noise(6, 4, S, 3));
        Bytes target = bytes_of(make_noise(5, 5, 3, 4).get());
        Bytes expected = target;
        reference_composite(expected.data(), 5, 5, 3, bytes_of(overlay.get()).data(), 6, 4, S, -1,
                            1, opacity, subtract);
        (subtract ? rgbtools::subtract_onto_buffer : rgbtools::blend_onto_buffer)(
            target.data(), 5, 5, 3, overlay.get(), -1, 1, opacity);
        EXPECT_EQ(target, expected) << opacity << " " << subtract << " " << S;
      }
}

// An overlay sharing the target's pixels sees what the pixels drawn before it
// wrote, as one pass in order does.
TEST(Composite, OverlayOnItsOwnPixels) {
  for (int threads : {1, 3})
    for (const auto& at : std::vector<std::pair<int, int>>{{1, 1}, {-1, 0}, {2, -1}, {0, 0}})
      for (bool subtract : {false, true}) {
        const testing_support::ThreadCount count(threads);
        ImagePtr img(make_noise(17, 11, 4, 9));
        Bytes expected = bytes_of(img.get());
        // Passing the same array as overlay and target lets later overlay pixels read what earlier
        // ones wrote, which even the three-thread run must reproduce.
        reference_composite(expected.data(), 17, 11, 4, expected.data(), 17, 11, 4, at.first,
                            at.second, 0.6f, subtract);
        (subtract ? rgbtools::subtract_onto_image : rgbtools::blend_onto_image)(
            img.get(), img.get(), at.first, at.second, 0.6f);
        EXPECT_EQ(bytes_of(img.get()), expected) << at.first << "," << at.second;
      }
}

TEST(Composite, HandWorkedPixels) {
  ImagePtr dark(make_uniform(3, 2, 3, {100, 0, 255}));
  ImagePtr light(make_uniform(2, 2, 3, {200, 10, 0}));
  rgbtools::blend_onto_image(dark.get(), light.get(), 1, 0, 0.5f);
  // Green 0 * 0.5 + 10 * 0.5 = 5; blue 255 * 0.5 = 127.5 -> 127; the pixel at (0,1) lies left of
  // the overlay and keeps 100.
  EXPECT_EQ(at(dark.get(), 1, 1, 0), 150);  // 100 * 0.5 + 200 * 0.5
  EXPECT_EQ(at(dark.get(), 1, 1, 1), 5);
  EXPECT_EQ(at(dark.get(), 1, 1, 2), 127);
  EXPECT_EQ(at(dark.get(), 0, 1, 0), 100);

  ImagePtr t(make_uniform(2, 1, 3, {200, 200, 200}));
  ImagePtr s(make_uniform(2, 1, 3, {50, 250, 0}));
  rgbtools::subtract_onto_image(t.get(), s.get(), 0, 0, 0.5f);
  // 200 * 0.5 - 50 * 0.5 = 75, 100 - 125 clamps to 0, and 100 - 0 = 100.
  EXPECT_EQ(bytes_of(t.get()), (Bytes{75, 0, 100, 75, 0, 100}));
  rgbtools::subtract_onto_image(t.get(), s.get(), 0, 0, 1.0f);
  // At opacity 1, 1 - v is 0, so what is left is minus the overlay, and every byte drops to 0.
  EXPECT_EQ(bytes_of(t.get()), Bytes(6, 0));

  // Opacity 1 replaces exactly, from an RGB overlay and from an opaque RGBA one.
  ImagePtr base(make_noise(4, 3, 4, 1));
  ImagePtr rgb(make_noise(4, 3, 3, 2));
  ImagePtr rgba(make_uniform(4, 3, 4, {9, 99, 199, 255}));
  const Bytes alpha_before = bytes_of(base.get());
  // Opacity 1 from an RGB overlay replaces colour exactly and leaves the target's alpha byte as it
  // was.
  rgbtools::blend_onto_image(base.get(), rgb.get(), 0, 0, 1.0f);
  for (int i = 0; i < 12; ++i)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(bytes_of(base.get())[i * 4 + c],
                c < 3 ? bytes_of(rgb.get())[i * 3 + c] : alpha_before[i * 4 + 3]);
  rgbtools::blend_onto_image(base.get(), rgba.get(), 0, 0, 1.0f);
  EXPECT_EQ(at(base.get(), 3, 2, 0), 9);
  EXPECT_EQ(at(base.get(), 3, 2, 2), 199);
  // (2 * 4 + 3) * 4 + 3 is the alpha byte of pixel (3,2), eleventh in row order.
  EXPECT_EQ(at(base.get(), 3, 2, 3), alpha_before[(2 * 4 + 3) * 4 + 3]);
}

TEST(Composite, NothingForZeroOpacityTransparentPixelsOrAnOverlayOutside) {
  ImagePtr img(make_noise(100, 100, 4, 5));
  const Bytes before = bytes_of(img.get());
  ImagePtr overlay(make_noise(20, 20, 3, 6));
  ImagePtr clear(make_uniform(20, 20, 4, {255, 255, 255, 0}));
  for (bool subtract : {false, true}) {
    auto op = subtract ? rgbtools::subtract_onto_image : rgbtools::blend_onto_image;
    // Zero opacity, a fully transparent overlay, and overlays wholly off each side or at the int
    // extremes must all leave every byte.
    op(img.get(), overlay.get(), 5, 5, 0.0f);
    op(img.get(), clear.get(), 5, 5, 1.0f);
    op(img.get(), overlay.get(), -30, 0, 1.0f);
    op(img.get(), overlay.get(), 100, 0, 1.0f);
    op(img.get(), overlay.get(), 0, 100, 1.0f);
    op(img.get(), overlay.get(), INT_MAX, INT_MAX, 1.0f);
    op(img.get(), overlay.get(), INT_MIN, 0, 1.0f);
  }
  EXPECT_EQ(bytes_of(img.get()), before);
}

TEST(Composite, CornerOverlayLandsItsLowerRightQuarter) {
  ImagePtr img(make_uniform(100, 100, 3, {1, 2, 3}));
  ImagePtr overlay(make_noise(20, 20, 3, 8));
  rgbtools::blend_onto_image(img.get(), overlay.get(), -10, -10, 1.0f);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(at(img.get(), x, y, c),
                  x < 10 && y < 10 ? at(overlay.get(), x + 10, y + 10, c) : c + 1)
            << x << "," << y;
}

// A target shorter than the overlay is wide: rows past its height stay as
// they were even where the caller's memory goes on.
TEST(Composite, ClipsToTheTargetsOwnHeight) {
  ImagePtr overlay(make_noise(12, 12, 4, 10));
  // Eight rows of 77, of which the call is told only five belong to the target.
  Bytes memory(12 * 8 * 3, 77);
  rgbtools::subtract_onto_buffer(memory.data(), 12, 5, 3, overlay.get(), 0, 0, 1.0f);
  for (std::size_t i = 0; i < memory.size(); ++i)
    ASSERT_EQ(memory[i], i < 12 * 5 * 3 ? memory[i] : 77) << i;
  // Confirms the first five rows were drawn on, so the check above is not met by a call that did
  // nothing.
  EXPECT_NE(memory[0], 77);
}

// Sizes and depths the step cannot draw with, and null pointers, change
// nothing; the image forms report 1 only for two pointers and then uncache.
TEST(Composite, RejectedAndIgnoredInput) {
  ImagePtr overlay(make_noise(3, 3, 3, 11));
  ImagePtr grey(make_uniform(3, 3, 1, {200}));
  ImagePtr two(make_uniform(3, 3, 2, {200, 100}));
  Bytes buffer(4 * 4 * 4, 50);
  // Depths 0, 1, 2, 5 and -3, then sizes that are negative, zero or INT_MIN, then grey and
  // two-channel overlays, then null pointers: none may write.
  for (int D : {0, 1, 2, 5, -3})
    rgbtools::blend_onto_buffer(buffer.data(), 4, 4, D, overlay.get(), 0, 0, 1.0f);
  for (auto wh : {std::pair{-4, 4}, std::pair{4, -4}, std::pair{0, 4}, std::pair{INT_MIN, 1}})
    rgbtools::blend_onto_buffer(buffer.data(), wh.first, wh.second, 4, overlay.get(), 0, 0, 1.0f);
  rgbtools::blend_onto_buffer(buffer.data(), 4, 4, 4, grey.get(), 0, 0, 1.0f);
  rgbtools::subtract_onto_buffer(buffer.data(), 4, 4, 4, two.get(), 0, 0, 1.0f);
  rgbtools::blend_onto_buffer(buffer.data(), 4, 4, 4, nullptr, 0, 0, 1.0f);
  rgbtools::blend_onto_buffer(nullptr, 4, 4, 4, overlay.get(), 0, 0, 1.0f);
  EXPECT_EQ(buffer, Bytes(4 * 4 * 4, 50));

  auto* image = new CountingImage(3, 3, 3, Bytes(3 * 3 * 3, 0));
  const ImagePtr held(image);
  EXPECT_EQ(rgbtools::blend_onto_image(image, nullptr, 0, 0, 1.0f), 0);
  EXPECT_EQ(rgbtools::subtract_onto_image(nullptr, overlay.get(), 0, 0, 1.0f), 0);
  // A null target or overlay returns 0 before uncache is called.
  EXPECT_EQ(image->uncached, 0);
  EXPECT_EQ(rgbtools::blend_onto_image(image, grey.get(), 0, 0, 1.0f), 1);
  // A grey overlay draws nothing and (9,9) lies off the 3x3 target, yet both return 1 and uncache.
  EXPECT_EQ(rgbtools::subtract_onto_image(image, overlay.get(), 9, 9, 1.0f), 1);
  EXPECT_EQ(image->uncached, 2);
  EXPECT_EQ(rgbtools::blend_onto_image(image, overlay.get(), 0, 0, 1.0f), 1);
  EXPECT_EQ(image->uncached, 3);
  // Byte 26 is blue of the last pixel, replaced at opacity 1.
  EXPECT_EQ(bytes_of(image)[26], bytes_of(overlay.get())[26]);

  auto* grey_image = new CountingImage(3, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  const ImagePtr grey_held(grey_image);
  // A grey target cannot be drawn on, but the call still returns 1 and uncaches while its bytes
  // stay, as byte 8 shows.
  EXPECT_EQ(rgbtools::blend_onto_image(grey_image, overlay.get(), 0, 0, 1.0f), 1);
  EXPECT_EQ(bytes_of(grey_image)[8], 9);
  EXPECT_EQ(grey_image->uncached, 1);
}

// The merges by the same reference: a zeroed canvas, the steps in order,
// alpha 255 where a step drew with weight above 0.
Bytes reference_merge(const Fl_RGB_Image* a, const Fl_RGB_Image* b, int W, int H,
                      const rgbtools::merge_placement& p) {
  // The positions are used directly as canvas coordinates, and the opacities are clamped to 0..1
  // before drawing.
  Bytes canvas(std::size_t(W) * H * 4, 0);
  reference_composite(canvas.data(), W, H, 4, bytes_of(a).data(), a->w(), a->h(), a->d(), p.first_x,
                      p.first_y, std::clamp(p.first_opacity, 0.0f, 1.0f), false, true);
  reference_composite(canvas.data(), W, H, 4, bytes_of(b).data(), b->w(), b->h(), b->d(),
                      p.second_x, p.second_y, std::clamp(p.second_opacity, 0.0f, 1.0f), false,
                      true);
  return canvas;
}

TEST(Merge, AgainstReference) {
  struct Setup {
    int w1, h1, d1, w2, h2, d2;
    rgbtools::merge_placement p;
    int W, H;  // the canvas, worked out by hand
  };
  const Setup setups[] = {
      {9, 7, 3, 5, 11, 4, {0, 0, 0, 0, 1.0f, 0.6f, 0}, 9, 7},
      {9, 7, 4, 5, 11, 3, {2, -1, -3, 4, 0.8f, 0.4f, 0}, 9, 7},
      {9, 7, 4, 5, 11, 4, {2, -1, -3, 4, 1.5f, -2.0f, 1}, 12, 12},
      {9, 7, 3, 5, 11, 3, {6, 3, 4, 8, 0.5f, 0.5f, 1}, 5, 8},
      {9, 7, 4, 13, 3, 4, {-5, 0, 0, -2, 0.9f, 0.9f, 1}, 18, 9},
      {9, 7, 3, 5, 5, 1, {0, 0, 1, 1, 1.0f, 1.0f, 1}, 9, 7},
  };
  for (int threads : {1, 2, 3, 7})
    for (const Setup& s : setups) {
      const testing_support::ThreadCount count(threads);
      ImagePtr a(make_noise(s.w1, s.h1, s.d1, 21)), b(make_noise(s.w2, s.h2, s.d2, 22));
      SCOPED_TRACE(::testing::Message() << s.W << "x" << s.H << " t" << threads);
      ImagePtr merged(rgbtools::merge_images(a.get(), b.get(), &s.p));
      EXPECT_EQ(merged ? merged->w() : 0, s.W);
      EXPECT_EQ(merged ? merged->h() : 0, s.H);
      EXPECT_EQ(merged ? merged->d() : 0, 4);
      EXPECT_EQ(bytes_of(merged.get()), reference_merge(a.get(), b.get(), s.W, s.H, s.p));
    }
}

TEST(Merge, WithoutPlacementTheSecondWinsAndEveryPixelIsOpaque) {
  ImagePtr a(make_noise(7, 5, 3, 1)), b(make_noise(7, 5, 3, 2));
  // With no placement both images sit at the origin at full opacity, so the second covers the
  // first and every pixel is marked.
  ImagePtr merged(rgbtools::merge_images(a.get(), b.get(), nullptr));
  ASSERT_TRUE(merged);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(at(merged.get(), x, y, c), at(b.get(), x, y, c));
      EXPECT_EQ(at(merged.get(), x, y, 3), 255);
    }
}

// Alpha follows what was drawn: transparent where neither image reached or
// an overlay pixel was fully transparent.
TEST(Merge, AlphaMarksDrawnPixelsOnly) {
  ImagePtr a(make_uniform(2, 2, 3, {10, 20, 30}));
  ImagePtr b(make_image(2, 1, 4, {50, 60, 70, 0, 50, 60, 70, 255}));
  const rgbtools::merge_placement p{0, 0, 3, 0, 1.0f, 1.0f, 1};
  ImagePtr merged(rgbtools::merge_images(a.get(), b.get(), &p));
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->w(), 2);  // max(2, 2) - min(0, 3): the second lies off the canvas
  EXPECT_EQ(bytes_of(merged.get()), (Bytes{10, 20, 30, 255, 10, 20, 30, 255,  //
                                           10, 20, 30, 255, 10, 20, 30, 255}));
  // The first is drawn at opacity 0 and so not at all; the second's transparent pixel lands on
  // (1,1) and its opaque one on (2,1), off the 2x2 canvas, so every byte stays 0.
  const rgbtools::merge_placement q{0, 0, 1, 1, 0.0f, 1.0f, 1};
  ImagePtr shifted(rgbtools::merge_images(a.get(), b.get(), &q));
  ASSERT_TRUE(shifted);
  EXPECT_EQ(bytes_of(shifted.get()), (Bytes{0, 0, 0, 0, 0, 0, 0, 0,  //
                                            0, 0, 0, 0, 0, 0, 0, 0}));
  ImagePtr wide(make_uniform(3, 1, 4, {0, 0, 0, 255}));
  // The last field 0 keeps the canvas at the first's 2x2; the wide row at (-1,1) loses its first
  // pixel and draws black, opaque, along the second row.
  const rgbtools::merge_placement r{0, 0, -1, 1, 0.0f, 1.0f, 0};
  ImagePtr clipped(rgbtools::merge_images(a.get(), wide.get(), &r));
  EXPECT_EQ(bytes_of(clipped.get()), (Bytes{0, 0, 0, 0, 0, 0, 0, 0,  //
                                            0, 0, 0, 255, 0, 0, 0, 255}));
}

TEST(Merge, GrownCanvasSizes) {
  ImagePtr a(make_noise(100, 50, 3, 1)), b(make_noise(80, 70, 3, 2));
  rgbtools::merge_placement p{0, 0, 0, 0, 1.0f, 1.0f, 1};
  ImagePtr both(rgbtools::merge_images(a.get(), b.get(), &p));
  ASSERT_TRUE(both);
  EXPECT_EQ(both->w(), 100);
  EXPECT_EQ(both->h(), 70);
  p.first_x = 5;
  p.second_x = 10;
  ImagePtr shifted(rgbtools::merge_images(a.get(), b.get(), &p));
  ASSERT_TRUE(shifted);
  // max(100,80) - min(5,10) = 95: the width comes from the larger side and the smaller position,
  // not from where the images end.
  EXPECT_EQ(shifted->w(), 95);
}

TEST(Merge, NullForNullImagesAndCanvasesOfNoSizeOrTooLarge) {
  ImagePtr a(make_noise(4, 4, 3, 1));
  EXPECT_EQ(rgbtools::merge_images(nullptr, a.get(), nullptr), nullptr);
  EXPECT_EQ(rgbtools::merge_images(a.get(), nullptr, nullptr), nullptr);
  EXPECT_EQ(rgbtools::subtract_merge(nullptr, a.get(), 0, 0, 1.0f), nullptr);
  EXPECT_EQ(rgbtools::subtract_merge(a.get(), nullptr, 0, 0, 1.0f), nullptr);
  // Positions past the larger size leave nothing; INT_MIN would otherwise
  // make sides past 32 bits.
  for (const rgbtools::merge_placement& p :
       {rgbtools::merge_placement{4, 0, 5, 0, 1, 1, 1},
        rgbtools::merge_placement{0, 9, 0, 4, 1, 1, 1},
        rgbtools::merge_placement{INT_MIN, 0, 0, INT_MIN, 1, 1, 1},
        rgbtools::merge_placement{INT_MIN, 0, 0, 0, 1, 1, 1}})
    EXPECT_EQ(rgbtools::merge_images(a.get(), a.get(), &p), nullptr);
  ImagePtr tall(make_noise(1, 70000, 3, 2));
  const rgbtools::merge_placement huge{-70000, 0, 0, 0, 1, 1, 1};
  // The canvas would be 70004 by 70000 at four bytes a pixel, far past 32 bits.
  EXPECT_EQ(rgbtools::merge_images(a.get(), tall.get(), &huge), nullptr);  // 70004 x 70000
}

TEST(SubtractMerge, AgainstReferenceAndHandWorked) {
  ImagePtr first(make_image(2, 1, 4, {200, 100, 0, 128, 7, 7, 7, 0}));
  ImagePtr none(make_uniform(1, 1, 1, {0}));
  // The one-byte overlay draws nothing, so only the first is drawn: 200 * 128/255 = 100.4 -> 100
  // and 100 * 128/255 = 50.2 -> 50, marked 255, while the pixel with alpha 0 stays all zero.
  ImagePtr kept(rgbtools::subtract_merge(first.get(), none.get(), 0, 0, 1.0f));
  ASSERT_TRUE(kept);
  EXPECT_EQ(bytes_of(kept.get()), (Bytes{100, 50, 0, 255, 0, 0, 0, 0}));

  for (int threads : {1, 2, 3, 7})
    for (int d1 : {3, 4})
      for (int d2 : {3, 4}) {
        const testing_support::ThreadCount count(threads);
        ImagePtr a(make_noise(11, 7, d1, 31)), b(make_noise(5, 9, d2, 32));
        ImagePtr out(rgbtools::subtract_merge(a.get(), b.get(), 8, -3, 0.7f));
        ASSERT_TRUE(out);
        // The canvas keeps the first image's 11x7 whatever the second's position.
        ASSERT_EQ(out->w(), 11);
        ASSERT_EQ(out->h(), 7);
        Bytes expected(11 * 7 * 4, 0);
        // The first is blended at the origin at opacity 1, then the second is subtracted at its
        // position and opacity, both marking what they draw.
        reference_composite(expected.data(), 11, 7, 4, bytes_of(a.get()).data(), 11, 7, d1, 0, 0,
                            1.0f, false, true);
        reference_composite(expected.data(), 11, 7, 4, bytes_of(b.get()).data(), 5, 9, d2, 8, -3,
                            0.7f, true, true);
        EXPECT_EQ(bytes_of(out.get()), expected) << d1 << d2 << " t" << threads;
      }
}

}  // namespace
