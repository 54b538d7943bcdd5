// Mirrors, turns and crops: hand-worked pixels, and every operation against
// a slow, literal reading of its rules (copy, then exchange pixel pairs one
// at a time; one pixel mapped at a time) over odd sizes, several depths and
// one and several threads.

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/counting_image.h"
#include "tests/support/guards.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::bytes_of;
using testing_support::CountingImage;
using testing_support::make_image;
using testing_support::make_noise;
using testing_support::ThreadCount;
using Bytes = std::vector<std::uint8_t>;

// An image with its shape, as the rules describe one.
struct Picture {
  // Width, height and channels are kept beside the interleaved bytes, so a mismatch reports its
  // shape and not just a byte count.
  int w, h, d;
  Bytes bytes;
};

Picture picture_of(const Fl_RGB_Image* img) {
  return {img->w(), img->h(), img->d(), bytes_of(img)};
}

// Shapes must match as well as bytes: a 2 x 3 picture and a 3 x 2 picture with the same bytes are
// different.
bool operator==(const Picture& a, const Picture& b) {
  return a.w == b.w && a.h == b.h && a.d == b.d && a.bytes == b.bytes;
}

std::ostream& operator<<(std::ostream& os, const Picture& p) {
  return os << p.w << "x" << p.h << "x" << p.d << " (" << p.bytes.size() << " bytes)";
}

// A one-byte-per-pixel-number image: pixel n holds n + 1 in each channel.
ImagePtr numbered(int w, int h, int d) {
  Bytes bytes;
  // All d bytes of each pixel hold n + 1, so numbers_of can read any one channel. Past 255 pixels
  // the numbers wrap at 256, so only small images give distinct numbers.
  for (int n = 0; n < w * h; ++n) bytes.insert(bytes.end(), d, std::uint8_t(n + 1));
  return make_image(w, h, d, bytes);
}

// The pixel numbers of an image made from numbered(), in row order.
std::vector<int> numbers_of(const Fl_RGB_Image* img) {
  std::vector<int> n;
  const Bytes b = bytes_of(img);
  // Steps one pixel (d bytes) at a time and keeps the pixel's first channel.
  for (std::size_t i = 0; i < b.size(); i += img->d()) n.push_back(b[i]);
  return n;
}

// ---- the rules, read literally ----

void swap_pixel(Bytes& b, std::size_t i, std::size_t j, int d) {
  for (int c = 0; c < d; ++c) std::swap(b[i * d + c], b[j * d + c]);
}

Picture reference_flip_vertical(Picture p) {
  // Swaps row i with row h - 1 - i. Stopping at h / 2 leaves the middle row of an odd height in
  // place: for h = 5, rows 0 and 4 swap, then rows 1 and 3.
  for (int i = 0; i < p.h / 2; ++i)
    for (int x = 0; x < p.w; ++x)
      swap_pixel(p.bytes, std::size_t(i) * p.w + x, std::size_t(p.h - 1 - i) * p.w + x, p.d);
  return p;
}

Picture reference_flip_horizontal(Picture p) {
  // The same with columns: column i trades with column w - 1 - i, and an odd middle column stays.
  for (int i = 0; i < p.w / 2; ++i)
    for (int y = 0; y < p.h; ++y)
      swap_pixel(p.bytes, std::size_t(y) * p.w + i, std::size_t(y) * p.w + p.w - 1 - i, p.d);
  return p;
}

Picture reference_rotate_180(Picture p) {
  const std::size_t N = std::size_t(p.w) * p.h;
  // A half turn reverses the pixel order: pixel n trades with N - 1 - n, and for an odd N the
  // middle pixel stays.
  for (std::size_t n = 0; n < N / 2; ++n) swap_pixel(p.bytes, n, N - 1 - n, p.d);
  return p;
}

// Source pixel (x, y) goes to (h - 1 - y, x) clockwise, (y, w - 1 - x) not.
Picture reference_quarter(const Picture& p, bool clockwise) {
  // The result swaps width and height; its byte count equals the source's.
  Picture out{p.h, p.w, p.d, Bytes(p.bytes.size())};
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      // For a 3 x 2 source turned clockwise, (0, 0) goes to (1, 0) and (0, 1) goes to (0, 0),
      // giving the hand-worked [4 1 / 5 2 / 6 3].
      const int tx = clockwise ? p.h - 1 - y : y, ty = clockwise ? x : p.w - 1 - x;
      for (int c = 0; c < p.d; ++c)
        out.bytes[(std::size_t(ty) * out.w + tx) * p.d + c] =
            p.bytes[(std::size_t(y) * p.w + x) * p.d + c];
    }
  return out;
}

Picture reference_crop(const Picture& p, int x, int y, int cw, int ch) {
  Picture out{cw, ch, p.d, {}};
  for (int r = y; r < y + ch; ++r)
    for (int i = 0; i < cw * p.d; ++i)
      out.bytes.push_back(p.bytes[(std::size_t(r) * p.w + x) * p.d + i]);
  return out;
}

float min4(float a, float b, float c, float d) {
  float m = a;
  for (float v : {b, c, d}) m = v < m ? v : m;
  return m;
}

float max4(float a, float b, float c, float d) {
  float m = a;
  for (float v : {b, c, d}) m = v > m ? v : m;
  return m;
}

Picture reference_rotate_free(const Picture& p, float angle) {
  const int w = p.w, h = p.h, d = p.d;
  // The turn is taken as 360 - angle degrees, converted in double and then narrowed to float, so
  // the sine and cosine below work in single precision.
  const float t = float((360 - double(angle)) * 3.14159265358979323846 / 180);
  const float c = std::cos(t), s = std::sin(t);
  // cx and cy give the source's centre; rx is the distance from the centre to the right edge.
  const float cx = w * 0.5f, cy = h * 0.5f, rx = w - cx;
  // X and Y hold the four corners after the turn. For 100 x 50 at 90 degrees, c is about 0 and s
  // is -1, so X spans about 25 to 75 and Y about -25 to 75, giving a 50 x 100 canvas.
  const float X[4] = {(-cx * c + cx) + s * cy, s * cy + (rx * c + cx),
                      (-cx * c + cx) + (cy - h) * s, (rx * c + cx) + (cy - h) * s};
  const float Y[4] = {(-cx) * s + (cy - c * cy), rx * s + (cy - c * cy),
                      (-cx) * s + ((h - cy) * c + cy), ((h - cy) * c + cy) + rx * s};
  const int x0 = int(std::floor(min4(X[0], X[1], X[2], X[3])));
  const int y0 = int(std::floor(min4(Y[0], Y[1], Y[2], Y[3])));
  // The canvas runs from the floor of the least corner to the ceiling of the greatest. The float
  // sums above keep their grouping because another grouping can round differently and move a
  // corner across an integer.
  const int width = int(std::ceil(max4(X[0], X[1], X[2], X[3]))) - x0;
  const int height = int(std::ceil(max4(Y[0], Y[1], Y[2], Y[3]))) - y0;
  Picture out{width, height, d, Bytes(std::size_t(width) * height * d, 0)};
  for (int i = 0; i < height; ++i)
    for (int j = 0; j < width; ++j) {
      // u and v give the canvas pixel's offset from the turned centre; sx and sy map it back into
      // the source by the inverse turn.
      const float v = i - (cy - y0), u = j - (cx - x0);
      const float sx = u * c + (v * s + cx), sy = (v * c + cy) - u * s;
      // Only points whose whole 2 x 2 neighbourhood lies inside the source are sampled, so ix + 1
      // and iy + 1 stay in range, and every other canvas byte stays 0. The negated test also skips
      // NaN coordinates.
      if (!(sx >= 0 && sy >= 0 && sx < w - 1 && sy < h - 1)) continue;
      const int ix = int(sx), iy = int(sy);
      const float fx = sx - ix, fy = sy - iy;
      auto px = [&](int x, int y, int k) {
        return float(p.bytes[(std::size_t(y) * w + x) * d + k]);
      };
      for (int k = 0; k < d; ++k) {
        // Bilinear mix of the four neighbours, weighted by the fractions fx and fy. The added 0.5
        // makes the int conversion round the non-negative result to the nearest whole number.
        const float value = (px(ix, iy + 1, k) * (1 - fx) + px(ix + 1, iy + 1, k) * fx) * fy +
                            ((px(ix + 1, iy, k) * fx + px(ix, iy, k) * (1 - fx)) * (1 - fy) + 0.5f);
        out.bytes[(std::size_t(i) * width + j) * d + k] = std::uint8_t(int(value));
      }
    }
  return out;
}

// Takes ownership of a returned image so that it is freed after copying; a null result becomes
// nullopt, so a refusal compares unequal to any picture.
std::optional<Picture> result_of(Fl_RGB_Image* made) {
  if (!made) return std::nullopt;
  const ImagePtr owner(made);
  return picture_of(made);
}

// ---- hand-worked ----

TEST(Flip, HandWorkedRows) {
  ImagePtr line(numbered(5, 1, 3));
  // A one-row image flips vertically to itself.
  EXPECT_EQ(result_of(rgbtools::flip_vertical(line.get())), picture_of(line.get()));
  ImagePtr square(numbered(3, 3, 3));
  ImagePtr v(rgbtools::flip_vertical(square.get()));
  EXPECT_EQ(numbers_of(v.get()), (std::vector<int>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
  ImagePtr four(numbered(4, 1, 3));
  ImagePtr h4(rgbtools::flip_horizontal(four.get()));
  EXPECT_EQ(numbers_of(h4.get()), (std::vector<int>{4, 3, 2, 1}));
  ImagePtr five(numbered(5, 1, 3));
  ImagePtr h5(rgbtools::flip_horizontal(five.get()));
  // With an odd width the middle pixel, 3, stays in place.
  EXPECT_EQ(numbers_of(h5.get()), (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(Flip, InPlaceUncachesOnlyWhenItChangesSomething) {
  for (auto* op : {rgbtools::flip_vertical_inplace, rgbtools::flip_horizontal_inplace}) {
    auto* empty = new CountingImage(0, 3, 3, {});
    ImagePtr empty_owner(empty);
    // An image with no pixels reports 0 and its uncached counter stays 0; a real image reports 1
    // and counts exactly one.
    EXPECT_EQ(op(empty), 0);
    EXPECT_EQ(empty->uncached, 0);
    EXPECT_EQ(op(nullptr), 0);
    auto* img = new CountingImage(3, 2, 4, bytes_of(numbered(3, 2, 4).get()));
    ImagePtr owner(img);
    EXPECT_EQ(op(img), 1);
    EXPECT_EQ(img->uncached, 1);
  }
}

TEST(Rotate, HandWorkedQuarterAndHalfTurns) {
  ImagePtr img(numbered(3, 2, 3));
  ImagePtr r90(rgbtools::rotate_90(img.get()));
  ImagePtr r270(rgbtools::rotate_270(img.get()));
  ImagePtr r180(rgbtools::rotate_180(img.get()));
  ASSERT_TRUE(r90 && r270 && r180);
  EXPECT_EQ(r90->w(), 2);
  EXPECT_EQ(r90->h(), 3);
  // The source rows [1 2 3] / [4 5 6], turned clockwise, become columns read from bottom to top:
  // [4 1] / [5 2] / [6 3].
  EXPECT_EQ(numbers_of(r90.get()), (std::vector<int>{4, 1, 5, 2, 6, 3}));
  EXPECT_EQ(r270->w(), 2);
  EXPECT_EQ(r270->h(), 3);
  EXPECT_EQ(numbers_of(r270.get()), (std::vector<int>{3, 6, 2, 5, 1, 4}));
  EXPECT_EQ(r180->w(), 3);
  EXPECT_EQ(numbers_of(r180.get()), (std::vector<int>{6, 5, 4, 3, 2, 1}));
  ImagePtr one(make_image(1, 1, 4, {9, 8, 7, 6}));
  // A 1 x 1 image turns to itself.
  EXPECT_EQ(result_of(rgbtools::rotate_90(one.get())), picture_of(one.get()));
}

TEST(RotateFree, QuarterTurnSwapsTheSidesAndOtherAnglesGrowWithEmptyCorners) {
  ImagePtr img(make_noise(100, 50, 4, 3));
  ImagePtr quarter(rgbtools::rotate_free(img.get(), 90));
  ASSERT_TRUE(quarter);
  EXPECT_EQ(quarter->w(), 50);
  EXPECT_EQ(quarter->h(), 100);
  for (float angle : {30.0f, -10.0f, 135.0f, 200.5f}) {
    ImagePtr out(rgbtools::rotate_free(img.get(), angle));
    ASSERT_TRUE(out);
    // Any angle other than a quarter turn gives a bounding canvas larger than the source, and its
    // corner pixels lie outside the sampled region, so they stay zero.
    EXPECT_GT(out->w() * out->h(), 100 * 50) << angle;
    EXPECT_EQ(out->d(), 4);
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(testing_support::at(out.get(), 0, 0, c), 0) << angle;
      EXPECT_EQ(testing_support::at(out.get(), out->w() - 1, out->h() - 1, c), 0) << angle;
    }
  }
}

TEST(RotateFree, EmptySourceGivesASmallBlankCanvas) {
  ImagePtr img(make_image(0, 5, 3, {}));
  for (float angle : {0.0f, 30.0f, 90.0f}) {
    const std::optional<Picture> out = result_of(rgbtools::rotate_free(img.get(), angle));
    ASSERT_TRUE(out) << angle;
    EXPECT_EQ(*out, reference_rotate_free({0, 5, 3, {}}, angle)) << angle;
    EXPECT_EQ(out->bytes, Bytes(out->bytes.size(), 0)) << angle;
  }
  ImagePtr none(make_image(0, 0, 4, {}));
  // A 0 x 0 source gives a 0 x 0 canvas rather than a refusal.
  EXPECT_EQ(result_of(rgbtools::rotate_free(none.get(), 45)), (Picture{0, 0, 4, {}}));
}

TEST(RotateFree, RejectsWhatItCannotTurn) {
  ImagePtr grey(make_noise(4, 4, 2, 1));
  ImagePtr mono(make_noise(4, 4, 1, 1));
  ImagePtr rgb(make_noise(4, 4, 3, 1));
  EXPECT_EQ(rgbtools::rotate_free(nullptr, 10), nullptr);
  // Only three- and four-channel images are turned, and NaN and infinite angles are refused.
  EXPECT_EQ(rgbtools::rotate_free(grey.get(), 10), nullptr);
  EXPECT_EQ(rgbtools::rotate_free(mono.get(), 10), nullptr);
  const float inf = std::numeric_limits<float>::infinity();
  for (float angle : {std::numeric_limits<float>::quiet_NaN(), inf, -inf})
    EXPECT_EQ(rgbtools::rotate_free(rgb.get(), angle), nullptr) << angle;
}

// Sizes past what fits are refused before any pixel is read or any canvas
// allocated; the arrays here are far smaller than the sizes claim.
TEST(Geometry, HostileSizesAreRefused) {
  // 70000 x 70000 x 3 claims 14,700,000,000 bytes, past 2^32, while the array holds three.
  ImagePtr huge(make_image(70000, 70000, 3, {1, 2, 3}));
  EXPECT_EQ(rgbtools::flip_vertical(huge.get()), nullptr);
  EXPECT_EQ(rgbtools::flip_vertical_inplace(huge.get()), 0);
  EXPECT_EQ(rgbtools::flip_horizontal(huge.get()), nullptr);
  EXPECT_EQ(rgbtools::flip_horizontal_inplace(huge.get()), 0);
  EXPECT_EQ(rgbtools::rotate_90(huge.get()), nullptr);
  EXPECT_EQ(rgbtools::rotate_180(huge.get()), nullptr);
  EXPECT_EQ(rgbtools::rotate_270(huge.get()), nullptr);
  EXPECT_EQ(rgbtools::rotate_free(huge.get(), 0), nullptr);
  EXPECT_EQ(rgbtools::crop(huge.get(), 0, 0, 1, 1), nullptr);

  // A valid 1 x 1,400,000,000 RGB image turned by 45 degrees needs a canvas
  // of far more than 2^32 bytes; a 0 x INT_MAX one sides past INT_MAX.
  ImagePtr thin(make_image(1, 1400000000, 3, {1, 2, 3}));
  ImagePtr tall(make_image(0, INT_MAX, 3, {}));
  for (float angle : {45.0f, 1e30f}) {
    EXPECT_EQ(rgbtools::rotate_free(thin.get(), angle), nullptr) << angle;
    EXPECT_EQ(rgbtools::rotate_free(tall.get(), angle), nullptr) << angle;
  }
  EXPECT_EQ(rgbtools::rotate_free(tall.get(), 90), nullptr);
  // Turned by 90 degrees, the thin image's corners all round to one height in
  // single precision: the canvas is 1,400,000,001 x 0, as the rules make it.
  const std::optional<Picture> flat = result_of(rgbtools::rotate_free(thin.get(), 90));
  ASSERT_TRUE(flat);
  EXPECT_EQ(*flat, reference_rotate_free({1, 1400000000, 3, {}}, 90));
  EXPECT_EQ(flat->h, 0);
}

TEST(Crop, RectanglesInsideAndOutside) {
  ImagePtr img(make_noise(10, 10, 3, 4));
  const Picture p = picture_of(img.get());
  EXPECT_EQ(result_of(rgbtools::crop(img.get(), 8, 0, 2, 10)), reference_crop(p, 8, 0, 2, 10));
  EXPECT_EQ(result_of(rgbtools::crop(img.get(), 0, 0, 10, 10)), p);
  // 8 + 3 runs past the width of 10.
  EXPECT_EQ(rgbtools::crop(img.get(), 8, 0, 3, 10), nullptr);
  // A start past the edge is refused even with zero width, while a start at the edge, such as (10,
  // 10) with zero size, gives an empty picture.
  EXPECT_EQ(rgbtools::crop(img.get(), 11, 0, 0, 1), nullptr);
  EXPECT_EQ(rgbtools::crop(img.get(), 0, 11, 1, 0), nullptr);
  EXPECT_EQ(result_of(rgbtools::crop(img.get(), 10, 10, 0, 0)), (Picture{0, 0, 3, {}}));
  EXPECT_EQ(result_of(rgbtools::crop(img.get(), 3, 10, 7, 0)), (Picture{7, 0, 3, {}}));
  // x + cw and y + ch would wrap round 32 bits to 2.
  EXPECT_EQ(rgbtools::crop(img.get(), 4, 0, 0xFFFFFFFEu, 1), nullptr);
  EXPECT_EQ(rgbtools::crop(img.get(), 0, 4, 1, 0xFFFFFFFEu), nullptr);
  // 0xFFFFFFFF + 3 also wraps to 2.
  EXPECT_EQ(rgbtools::crop(img.get(), 0xFFFFFFFFu, 0, 3, 1), nullptr);
  EXPECT_EQ(rgbtools::crop(nullptr, 0, 0, 1, 1), nullptr);
  // An empty crop can be cropped again, to its own empty size only.
  ImagePtr empty(rgbtools::crop(img.get(), 10, 10, 0, 0));
  ASSERT_TRUE(empty);
  EXPECT_EQ(result_of(rgbtools::crop(empty.get(), 0, 0, 0, 0)), (Picture{0, 0, 3, {}}));
  EXPECT_EQ(rgbtools::crop(empty.get(), 0, 0, 1, 0), nullptr);
}

TEST(Geometry, RejectsImagesWithoutPixels) {
  ImagePtr narrow(make_image(0, 3, 3, {}));
  ImagePtr flat(make_image(3, 0, 3, {}));
  // Null, zero-wide and zero-tall sources are refused by each of these operations, whereas crop
  // and rotate_free can return empty pictures.
  for (const Fl_RGB_Image* img : {(const Fl_RGB_Image*)nullptr, (const Fl_RGB_Image*)narrow.get(),
                                  (const Fl_RGB_Image*)flat.get()}) {
    EXPECT_EQ(rgbtools::flip_vertical(img), nullptr);
    EXPECT_EQ(rgbtools::flip_horizontal(img), nullptr);
    EXPECT_EQ(rgbtools::rotate_90(img), nullptr);
    EXPECT_EQ(rgbtools::rotate_180(img), nullptr);
    EXPECT_EQ(rgbtools::rotate_270(img), nullptr);
  }
}

// ---- against the literal reading ----

enum class Op { flip_v, flip_h, flip_v_inplace, flip_h_inplace, r90, r180, r270, crop, free };
const char* const op_names[] = {"flip_vertical",
                                "flip_horizontal",
                                "flip_vertical_inplace",
                                "flip_horizontal_inplace",
                                "rotate_90",
                                "rotate_180",
                                "rotate_270",
                                "crop",
                                "rotate_free"};

struct GeometryCase {
  Op op;
  int w, h, d;
  float angle;  // rotate_free only
  int threads;
};

std::ostream& operator<<(std::ostream& os, const GeometryCase& c) {
  // The name comes from PrintToStringParamName, so the angle's characters that are not letters or
  // digits become '_': -17.5 prints as "_17_5" and 1e7 as "1e_07".
  os << op_names[int(c.op)] << "_" << c.w << "x" << c.h << "_d" << c.d;
  if (c.op == Op::free) {
    std::ostringstream angle;
    angle << c.angle;
    std::string a = angle.str();
    for (char& ch : a)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    os << "_angle" << a;
  }
  return os << "_t" << c.threads;
}

// Runs one operation. The in-place flips report success as 1, and then the flipped source is the
// result; any other outcome becomes nullopt.
std::optional<Picture> run(const GeometryCase& c, Fl_RGB_Image* img) {
  switch (c.op) {
    case Op::flip_v: return result_of(rgbtools::flip_vertical(img));
    case Op::flip_h: return result_of(rgbtools::flip_horizontal(img));
    case Op::flip_v_inplace:
      if (rgbtools::flip_vertical_inplace(img) != 1) return std::nullopt;
      return picture_of(img);
    case Op::flip_h_inplace:
      if (rgbtools::flip_horizontal_inplace(img) != 1) return std::nullopt;
      return picture_of(img);
    case Op::r90: return result_of(rgbtools::rotate_90(img));
    case Op::r180: return result_of(rgbtools::rotate_180(img));
    case Op::r270: return result_of(rgbtools::rotate_270(img));
    // The crop rectangle comes from the size: for 7 x 5 it starts at x = 2, y = 1 and is 3 wide
    // and 4 tall, ending exactly at both edges; for 1 x 1 it is 0 x 1.
    case Op::crop: return result_of(rgbtools::crop(img, c.w / 3, c.h / 4, c.w / 2, c.h - c.h / 4));
    case Op::free: return result_of(rgbtools::rotate_free(img, c.angle));
  }
  return std::nullopt;
}

Picture reference(const GeometryCase& c, const Picture& p) {
  switch (c.op) {
    case Op::flip_v:
    case Op::flip_v_inplace: return reference_flip_vertical(p);
    case Op::flip_h:
    case Op::flip_h_inplace: return reference_flip_horizontal(p);
    case Op::r90: return reference_quarter(p, true);
    case Op::r180: return reference_rotate_180(p);
    case Op::r270: return reference_quarter(p, false);
    case Op::crop: return reference_crop(p, c.w / 3, c.h / 4, c.w / 2, c.h - c.h / 4);
    case Op::free: return reference_rotate_free(p, c.angle);
  }
  return p;
}

class GeometryAgainstReference : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryAgainstReference, SameBytes) {
  const GeometryCase c = GetParam();
  const ThreadCount threads(c.threads);
  // The noise is seeded from the size, so each shape gets its own bytes, the same on every run.
  ImagePtr img(make_noise(c.w, c.h, c.d, c.w * 17 + c.h));
  const Picture before = picture_of(img.get());
  const std::optional<Picture> out = run(c, img.get());
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, reference(c, before));
  // Apart from the in-place flips, the source must come back unchanged.
  if (c.op != Op::flip_v_inplace && c.op != Op::flip_h_inplace) {
    EXPECT_EQ(picture_of(img.get()), before);
  }
}

std::vector<GeometryCase> geometry_cases() {
  // 8 operations x 6 sizes x 5 depths x 2 thread counts give 480 cases; depths 2 and 5 cover
  // layouts other than RGB and RGBA.
  const int sizes[][2] = {{7, 5}, {1, 1}, {2, 3}, {1, 9}, {130, 67}, {67, 130}};
  std::vector<GeometryCase> cases;
  for (Op op : {Op::flip_v, Op::flip_h, Op::flip_v_inplace, Op::flip_h_inplace, Op::r90, Op::r180,
                Op::r270, Op::crop})
    for (const auto& s : sizes)
      for (int d : {1, 2, 3, 4, 5})
        for (int threads : {1, 3}) cases.push_back({op, s[0], s[1], d, 0, threads});
  const int free_sizes[][2] = {{7, 5}, {1, 1}, {2, 3}, {13, 1}, {31, 17}};
  // 5 sizes x 2 depths x 9 angles x 2 thread counts give 180 free turns, including angles past 360
  // and 1e7.
  for (const auto& s : free_sizes)
    for (int d : {3, 4})
      for (float angle : {0.0f, 30.0f, 45.0f, 90.0f, -17.5f, 180.0f, 359.9f, 1000.0f, 1e7f})
        for (int threads : {1, 3}) cases.push_back({Op::free, s[0], s[1], d, angle, threads});
  // Turns whose rows' inside runs start or end at the canvas's edges, or
  // hold one pixel or none.
  const int run_sizes[][2] = {{1, 6}, {6, 1}, {2, 2}, {29, 3}, {3, 29}, {64, 37}};
  // 6 x 2 x 9 x 3 gives 324 more, with angles just off the quarter and half turns and 1, 2 or 7
  // threads.
  for (const auto& s : run_sizes)
    for (int d : {3, 4})
      for (float angle :
           {0.001f, -0.001f, 0.5f, 60.0f, 89.999f, 90.001f, 179.999f, 180.001f, 270.0001f})
        for (int threads : {1, 2, 7}) cases.push_back({Op::free, s[0], s[1], d, angle, threads});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Operations, GeometryAgainstReference,
                         ::testing::ValuesIn(geometry_cases()),
                         ::testing::PrintToStringParamName());

// Every loop here is split among threads by rows or tiles, and the free
// turn runs on all threads; the bytes must not depend on how many threads
// there are.
TEST(Geometry, SameBytesOnAnyNumberOfThreads) {
  std::vector<Bytes> results;
  for (int threads : {1, 2, 3, 7}) {
    const ThreadCount count(threads);
    ImagePtr src(make_noise(203, 91, 3, 12));
    Bytes all;
    for (Fl_RGB_Image* made :
         {rgbtools::flip_vertical(src.get()), rgbtools::flip_horizontal(src.get()),
          rgbtools::rotate_90(src.get()), rgbtools::rotate_180(src.get()),
          rgbtools::rotate_270(src.get()), rgbtools::rotate_free(src.get(), 33.3f),
          rgbtools::crop(src.get(), 5, 7, 150, 80)}) {
      ASSERT_TRUE(made);
      // Each result is freed as soon as its bytes are taken.
      const Bytes b = bytes_of(ImagePtr(made).get());
      all.insert(all.end(), b.begin(), b.end());
    }
    // The in-place flips run last, after every operation that makes a copy has read the unchanged
    // source.
    ASSERT_EQ(rgbtools::flip_vertical_inplace(src.get()), 1);
    ASSERT_EQ(rgbtools::flip_horizontal_inplace(src.get()), 1);
    const Bytes b = bytes_of(src.get());
    all.insert(all.end(), b.begin(), b.end());
    results.push_back(all);
  }
  // Every thread count must give exactly the bytes of the single-thread run.
  for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], results[0]) << i;
}

}  // namespace
