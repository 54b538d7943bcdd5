#include "imageio/colour_profile.h"

#include <FL/Fl_RGB_Image.H>
#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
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

bool matches_srgb(cmsHPROFILE srgb, cmsHPROFILE profile) {
  if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile) ||
      cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigDToB0Tag))
    return false;
  return same_colourant(profile, srgb, cmsSigRedColorantTag) &&
         same_colourant(profile, srgb, cmsSigGreenColorantTag) &&
         same_colourant(profile, srgb, cmsSigBlueColorantTag) &&
         same_curve(profile, srgb, cmsSigRedTRCTag) &&
         same_curve(profile, srgb, cmsSigGreenTRCTag) &&
         same_curve(profile, srgb, cmsSigBlueTRCTag);
}

// The matrix path computes what lcms2's own transform of a matrix profile
// to sRGB computes for 8-bit samples, byte for byte: lcms2 joins the two
// profiles' matrices into one and evaluates curves, matrix and curves in
// 1.14 fixed point, from tables made as below. Only its per-pixel packing
// and calls are left out.
constexpr int linear_bits = 14;
constexpr std::int32_t linear_one = 1 << linear_bits;
constexpr std::int32_t linear_half = linear_one / 2;
// lcms2 scales an input matrix to its 16-bit XYZ encoding, whose largest
// value is this, and an output matrix back.
constexpr double max_encodeable_xyz = 1.0 + 32767.0 / 32768.0;
// lcms2 keeps a first curve's value above this at its largest 1.14 number.
constexpr float largest_linear = 131072.0f;
constexpr std::int32_t saturated_linear = 0x7fffffff;
constexpr double word_top = 65535.0;

std::int32_t fixed_14(double x) {
  return static_cast<std::int32_t>(std::floor(x * linear_one + 0.5));
}

// A value held to 0 .. 1 (a curve's NaN as 0) as the nearest 16-bit
// sample, then that sample's nearest byte.
std::uint8_t byte_of_unit(float v) {
  const double word = (v > 0 ? std::min(double(v), 1.0) : 0.0) * word_top + 0.5;
  const std::uint32_t w = word >= word_top ? 65535u : static_cast<std::uint32_t>(std::floor(word));
  return static_cast<std::uint8_t>(((w * 65281u + 8388608u) >> 24) & 0xFFu);
}

// The colourants as the columns of the profile's RGB-to-XYZ matrix.
bool colourants(cmsHPROFILE profile, cmsMAT3& m) {
  const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                   cmsSigBlueColorantTag};
  const cmsCIEXYZ* c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[i]));
    if (!c[i]) return false;
  }
  _cmsVEC3init(&m.v[0], c[0]->X, c[1]->X, c[2]->X);
  _cmsVEC3init(&m.v[1], c[0]->Y, c[1]->Y, c[2]->Y);
  _cmsVEC3init(&m.v[2], c[0]->Z, c[1]->Z, c[2]->Z);
  return true;
}

}  // namespace

// Each input channel's share of each output channel is a table made once
// per picture, the matrix entry times the channel's 1.14 linear light, so
// that a pixel costs three vector look-ups and sums.
struct SrgbTransform::MatrixPath {
  // share[in][sample][out]; the red shares carry the rounding half, and the
  // fourth entry is 0, so the three shares are summed as one vector.
  alignas(16) std::int32_t share[3][eight_bit_levels][4];
  std::uint8_t to_srgb[linear_one + 1];
  unsigned stride;
};

namespace {

bool fill_matrix_path(cmsHPROFILE srgb, cmsHPROFILE profile, SrgbTransform::MatrixPath& path) {
  if (!cmsIsMatrixShaper(profile) || cmsIsTag(profile, cmsSigAToB0Tag) ||
      cmsIsTag(profile, cmsSigDToB0Tag))
    return false;
  cmsMAT3 from, to, to_inverse, matrix;
  if (!colourants(profile, from) || !colourants(srgb, to) || !_cmsMAT3inverse(&to, &to_inverse))
    return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      from.v[i].n[j] *= 1.0 / max_encodeable_xyz;
      to_inverse.v[i].n[j] *= max_encodeable_xyz;
    }
  _cmsMAT3per(&matrix, &to_inverse, &from);
  std::int64_t entry[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (!(std::fabs(matrix.v[i].n[j]) < 65536.0)) return false;
      entry[i][j] = fixed_14(matrix.v[i].n[j]);
    }
  const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  std::int64_t reach[3] = {linear_half, 0, 0};  // the largest magnitude of each output's sum
  for (int j = 0; j < 3; ++j) {
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[j]));
    if (!curve) return false;
    std::int64_t largest[3] = {};
    for (int level = 0; level < eight_bit_levels; ++level) {
      const float y =
          cmsEvalToneCurveFloat(curve, static_cast<float>(level / double(eight_bit_levels - 1)));
      if (!(y > -largest_linear)) return false;
      const std::int64_t linear = y < largest_linear ? fixed_14(y) : saturated_linear;
      for (int i = 0; i < 3; ++i) {
        const std::int64_t share = entry[i][j] * linear + (j == 0 ? linear_half : 0);
        if (share < INT32_MIN || share > INT32_MAX) return false;
        path.share[j][level][i] = static_cast<std::int32_t>(share);
        largest[i] = std::max(largest[i], share < 0 ? -share : share);
      }
      path.share[j][level][3] = 0;
    }
    for (int i = 0; i < 3; ++i) reach[i] += largest[i];
  }
  // lcms2 sums in 32 bits, so a profile whose sums could leave them keeps
  // lcms2's own transform.
  for (int i = 0; i < 3; ++i)
    if (reach[i] > INT32_MAX) return false;
  const auto* srgb_curve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, cmsSigRedTRCTag));
  cmsToneCurve* back = srgb_curve ? cmsReverseToneCurve(srgb_curve) : nullptr;
  if (!back) return false;
  for (std::int32_t l = 0; l <= linear_one; ++l)
    path.to_srgb[l] =
        byte_of_unit(cmsEvalToneCurveFloat(back, static_cast<float>(l / double(linear_one))));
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
  if (icc.empty()) return;
  Context context = quiet_context();
  if (!context) return;
  const Profile profile = open_profile(context.get(), icc);
  const Profile srgb(cmsCreate_sRGBProfileTHR(context.get()));
  const Formats formats = formats_for(samples);
  if (!profile || !srgb || cmsGetColorSpace(profile.get()) != formats.space ||
      matches_srgb(srgb.get(), profile.get()))
    return;
  if (formats.space == cmsSigRgbData) {
    auto path = std::make_unique<MatrixPath>();
    path->stride = samples == ProfileSamples::rgba ? rgba_channels : rgb_channels;
    if (fill_matrix_path(srgb.get(), profile.get(), *path)) {
      matrix_path_ = std::move(path);
      return;
    }
  }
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

// One pixel's three shares summed as one vector, rounded to 1.14 and held
// to 0 .. 1 before the look-up back to sRGB. The tables are read through
// locals: the output bytes could otherwise alias them, and every pixel
// would reload them.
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
    v4i l = (r + g + b) >> linear_bits;
    l = l > zero ? l : zero;
    l = l < one ? l : one;
    const std::uint8_t red = to_srgb[l[0]], green = to_srgb[l[1]], blue = to_srgb[l[2]];
    out[0] = red;
    out[1] = green;
    out[2] = blue;
  }
}

[[gnu::always_inline]] inline void matrix_path(const SrgbTransform::MatrixPath& m,
                                               const unsigned char* in, unsigned char* out,
                                               std::uint32_t count) {
  if (m.stride == rgba_channels)
    matrix_pixels<rgba_channels>(m, in, out, count);
  else
    matrix_pixels<rgb_channels>(m, in, out, count);
}

void matrix_plain(const SrgbTransform::MatrixPath& m, const unsigned char* in, unsigned char* out,
                  std::uint32_t count) {
  matrix_path(m, in, out, count);
}

QUILLMERE_AVX2 void matrix_avx2(const SrgbTransform::MatrixPath& m, const unsigned char* in,
                                unsigned char* out, std::uint32_t count) {
  matrix_path(m, in, out, count);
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
  const Profile srgb(cmsCreate_sRGBProfileTHR(context.get()));
  return profile && srgb && matches_srgb(srgb.get(), profile.get());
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
