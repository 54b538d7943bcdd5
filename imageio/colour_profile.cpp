#include "imageio/colour_profile.h"

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "imagecore/simd.h"

namespace imageio {

namespace {

// Far below the differences between real colour spaces (Adobe RGB's red
// lies 0.17 from sRGB's) and above those between sRGB profiles as tools
// write them (0.0002 between lcms2's and the ICC's own).
constexpr double srgb_tolerance = 1.0 / 1024;
constexpr int eight_bit_levels = 256;
constexpr int rgb_channels = 3;
constexpr int rgba_channels = 4;

void stay_quiet(cmsContext, cmsUInt32Number, const char*) {}

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct ContextDeleter {
  void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter>;

Context quiet_context() {
  Context context(cmsCreateContext(nullptr, nullptr));
  if (context) cmsSetLogErrorHandlerTHR(context.get(), stay_quiet);
  return context;
}

Profile open_profile(cmsContext context, const IccProfile& icc) {
  if (icc.empty() || icc.size() > UINT32_MAX) return nullptr;
  return Profile(
      cmsOpenProfileFromMemTHR(context, icc.data(), static_cast<cmsUInt32Number>(icc.size())));
}

bool same_colourant(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
  const auto* x = static_cast<const cmsCIEXYZ*>(cmsReadTag(a, tag));
  const auto* y = static_cast<const cmsCIEXYZ*>(cmsReadTag(b, tag));
  return x && y && std::fabs(x->X - y->X) <= srgb_tolerance &&
         std::fabs(x->Y - y->Y) <= srgb_tolerance && std::fabs(x->Z - y->Z) <= srgb_tolerance;
}

bool same_curve(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
  const auto* x = static_cast<const cmsToneCurve*>(cmsReadTag(a, tag));
  const auto* y = static_cast<const cmsToneCurve*>(cmsReadTag(b, tag));
  if (!x || !y) return false;
  for (int level = 0; level < eight_bit_levels; ++level) {
    const float v = static_cast<float>(level) / (eight_bit_levels - 1);
    if (std::fabs(cmsEvalToneCurveFloat(x, v) - cmsEvalToneCurveFloat(y, v)) > srgb_tolerance)
      return false;
  }
  return true;
}

bool matches_srgb(cmsContext context, cmsHPROFILE profile) {
  if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile) ||
      cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigDToB0Tag))
    return false;
  const Profile srgb(cmsCreate_sRGBProfileTHR(context));
  return srgb && same_colourant(profile, srgb.get(), cmsSigRedColorantTag) &&
         same_colourant(profile, srgb.get(), cmsSigGreenColorantTag) &&
         same_colourant(profile, srgb.get(), cmsSigBlueColorantTag) &&
         same_curve(profile, srgb.get(), cmsSigRedTRCTag) &&
         same_curve(profile, srgb.get(), cmsSigGreenTRCTag) &&
         same_curve(profile, srgb.get(), cmsSigBlueTRCTag);
}

// Linear light in the matrix path, as 1.14 fixed point: 0 to 1 in 16,385
// steps, five to each 8-bit step of sRGB's darkest values.
constexpr int linear_bits = 14;
constexpr std::int32_t linear_one = 1 << linear_bits;
// Beyond this a matrix entry (sRGB's red from ProPhoto's is 2.0) is no real
// colour space's; the sum of three shares then stays far inside 32 bits.
constexpr double largest_matrix_entry = 64.0;

using Matrix = std::array<std::array<double, 3>, 3>;

// A curve's value held to 0 to 1; a broken curve's NaN counts as 0.
double unit(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0; }

// The columns of a matrix profile's colourants: its primaries in XYZ.
std::optional<Matrix> colourants(cmsHPROFILE profile) {
  const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                   cmsSigBlueColorantTag};
  Matrix m{};
  for (int c = 0; c < 3; ++c) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
    if (!xyz) return std::nullopt;
    m[0][c] = xyz->X;
    m[1][c] = xyz->Y;
    m[2][c] = xyz->Z;
  }
  return m;
}

std::optional<Matrix> inverse(const Matrix& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return std::nullopt;
  Matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
      r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
    }
  return r;
}

}  // namespace

// A matrix profile's conversion as lcms2 optimises it for 8-bit samples,
// without its per-pixel packing and calls: each channel through its curve
// to linear light, the 3 x 3 matrix to sRGB's linear light, clipped, and
// sRGB's curve back to 8 bits. Each input channel's share of each output
// channel is a table made once per picture, so a pixel costs nine look-ups
// and sums.
struct SrgbTransform::MatrixPath {
  // share[in][sample][out]: the matrix entry times the input channel's
  // linear light, in 1.14; the fourth entry is 0, so that the three shares
  // of a sample are summed as one vector of four.
  alignas(16) std::int32_t share[3][eight_bit_levels][4];
  std::uint8_t to_srgb[linear_one + 1];
  unsigned stride;
};

namespace {

bool fill_matrix_path(cmsContext context, cmsHPROFILE profile, SrgbTransform::MatrixPath& path) {
  if (!cmsIsMatrixShaper(profile) || cmsIsTag(profile, cmsSigAToB0Tag) ||
      cmsIsTag(profile, cmsSigDToB0Tag))
    return false;
  const Profile srgb(cmsCreate_sRGBProfileTHR(context));
  if (!srgb) return false;
  const std::optional<Matrix> from = colourants(profile);
  const std::optional<Matrix> to = colourants(srgb.get());
  const std::optional<Matrix> to_inverse = to ? inverse(*to) : std::nullopt;
  if (!from || !to_inverse) return false;
  Matrix matrix;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      matrix[i][j] = 0;
      for (int k = 0; k < 3; ++k) matrix[i][j] += (*to_inverse)[i][k] * (*from)[k][j];
      if (!(std::fabs(matrix[i][j]) <= largest_matrix_entry)) return false;
    }
  const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (int j = 0; j < 3; ++j) {
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[j]));
    if (!curve) return false;
    for (int level = 0; level < eight_bit_levels; ++level) {
      const float v = cmsEvalToneCurveFloat(curve, float(level) / (eight_bit_levels - 1));
      const double linear = unit(v);
      for (int i = 0; i < 3; ++i)
        path.share[j][level][i] =
            static_cast<std::int32_t>(std::lround(matrix[i][j] * linear * linear_one));
      path.share[j][level][3] = 0;
    }
  }
  const auto* srgb_curve =
      static_cast<const cmsToneCurve*>(cmsReadTag(srgb.get(), cmsSigRedTRCTag));
  cmsToneCurve* back = srgb_curve ? cmsReverseToneCurve(srgb_curve) : nullptr;
  if (!back) return false;
  for (std::int32_t l = 0; l <= linear_one; ++l) {
    const float v = cmsEvalToneCurveFloat(back, float(l) / linear_one);
    path.to_srgb[l] = static_cast<std::uint8_t>(std::lround(unit(v) * 255));
  }
  cmsFreeToneCurve(back);
  return true;
}

struct Formats {
  cmsColorSpaceSignature space;
  cmsUInt32Number in, out;
};

Formats formats_for(ProfileSamples samples) {
  switch (samples) {
    case ProfileSamples::rgb: return {cmsSigRgbData, TYPE_RGB_8, TYPE_RGB_8};
    case ProfileSamples::rgba: return {cmsSigRgbData, TYPE_RGBA_8, TYPE_RGBA_8};
    case ProfileSamples::cmyk: return {cmsSigCmykData, TYPE_CMYK_8, TYPE_RGB_8};
    case ProfileSamples::inverted_cmyk: return {cmsSigCmykData, TYPE_CMYK_8_REV, TYPE_RGB_8};
  }
  return {cmsSigRgbData, TYPE_RGB_8, TYPE_RGB_8};
}

}  // namespace

SrgbTransform::SrgbTransform(const IccProfile& icc, ProfileSamples samples) {
  Context context = quiet_context();
  if (!context) return;
  const Profile profile = open_profile(context.get(), icc);
  const Formats formats = formats_for(samples);
  if (!profile || cmsGetColorSpace(profile.get()) != formats.space ||
      matches_srgb(context.get(), profile.get()))
    return;
  if (formats.space == cmsSigRgbData) {
    auto path = std::make_unique<MatrixPath>();
    path->stride = samples == ProfileSamples::rgba ? rgba_channels : rgb_channels;
    if (fill_matrix_path(context.get(), profile.get(), *path)) {
      matrix_path_ = std::move(path);
      return;
    }
  }
  const Profile srgb(cmsCreate_sRGBProfileTHR(context.get()));
  if (!srgb) return;
  transform_ = cmsCreateTransformTHR(context.get(), profile.get(), formats.in, srgb.get(),
                                     formats.out, INTENT_PERCEPTUAL, 0);
  if (transform_) context_ = context.release();
}

SrgbTransform::~SrgbTransform() {
  if (transform_) cmsDeleteTransform(transform_);
  if (context_) cmsDeleteContext(context_);
}

namespace {

typedef std::int32_t v4i __attribute__((vector_size(16)));

// One pixel's three shares summed as one vector and held to 0 .. 1 before
// the look-up back to sRGB. The tables are read through locals: the output
// bytes could otherwise alias them, and every pixel would reload them.
template <unsigned stride>
[[gnu::always_inline]] inline void matrix_pixels(const SrgbTransform::MatrixPath& m,
                                                 const unsigned char* in, unsigned char* out,
                                                 std::uint32_t count) {
  const auto* share = m.share;
  const std::uint8_t* to_srgb = m.to_srgb;
  const v4i zero = {0, 0, 0, 0}, one = zero + linear_one;
  for (std::uint32_t i = 0; i < count; ++i, in += stride, out += stride) {
    v4i r, g, b;
    std::memcpy(&r, share[0][in[0]], sizeof r);
    std::memcpy(&g, share[1][in[1]], sizeof g);
    std::memcpy(&b, share[2][in[2]], sizeof b);
    v4i l = r + g + b;
    l = l > zero ? l : zero;
    l = l < one ? l : one;
    const std::uint8_t red = to_srgb[l[0]], green = to_srgb[l[1]], blue = to_srgb[l[2]];
    out[0] = red;
    out[1] = green;
    out[2] = blue;
  }
}

void matrix_plain(const SrgbTransform::MatrixPath& m, const unsigned char* in, unsigned char* out,
                  std::uint32_t count) {
  if (m.stride == rgba_channels)
    matrix_pixels<rgba_channels>(m, in, out, count);
  else
    matrix_pixels<rgb_channels>(m, in, out, count);
}

QUILLMERE_AVX2 void matrix_avx2(const SrgbTransform::MatrixPath& m, const unsigned char* in,
                                unsigned char* out, std::uint32_t count) {
  if (m.stride == rgba_channels)
    matrix_pixels<rgba_channels>(m, in, out, count);
  else
    matrix_pixels<rgb_channels>(m, in, out, count);
}

}  // namespace

void SrgbTransform::convert(const unsigned char* in, unsigned char* out,
                            std::uint32_t count) const {
  if (!matrix_path_) {
    cmsDoTransform(transform_, in, out, count);
    return;
  }
  (imagecore::use_avx2() ? matrix_avx2 : matrix_plain)(*matrix_path_, in, out, count);
}

bool is_srgb_profile(const IccProfile& icc) {
  const Context context = quiet_context();
  if (!context) return false;
  const Profile profile = open_profile(context.get(), icc);
  return profile && matches_srgb(context.get(), profile.get());
}

bool convert_to_srgb(Fl_RGB_Image* img, const IccProfile& icc) {
  const auto shape = imagecore::shape_of(img);
  if (icc.empty() || !shape || (shape->d != rgb_channels && shape->d != rgba_channels))
    return false;
  const SrgbTransform transform(
      icc, shape->d == rgb_channels ? ProfileSamples::rgb : ProfileSamples::rgba);
  if (!transform.ready()) return false;
  unsigned char* p = imagecore::pixels(img);
  const std::size_t row_bytes = std::size_t(shape->w) * shape->d;
  imagecore::run_sized(shape->bytes, [&] {
    imagecore::parallel_blocks(shape->h, [&](std::size_t first, std::size_t last) {
      unsigned char* rows = p + first * row_bytes;
      transform.convert(rows, rows, static_cast<std::uint32_t>((last - first) * shape->w));
    });
  });
  return true;
}

}  // namespace imageio
