// Pictures with embedded profiles, written by Pillow, ImageMagick and
// libjpeg, decoded by the intake and checked against Pillow's ImageCms
// converting the same files with their own profiles (perceptual intent), and
// against the same pictures written without a profile.

#include "imageio/colour_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "imagecore/image.h"
#include "imageio/decode_image.h"
#include "imageio/embedded_profile.h"
#include "imageio/file_kind.h"
#include "tests/support/encoders.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::bytes_of;
using testing_support::run_pillow;
using testing_support::run_tool;
using testing_support::TempFolder;
using testing_support::write_file;

// Profiles from the system colour folder. read_file turns a missing file into an empty vector
// rather than an error, so a test using one of these sees no profile; EveryColourAsLcms2ConvertsIt
// stops on that with its ASSERT_FALSE.
const std::string adobe_rgb_icc = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
const std::string srgb_icc = "/usr/share/color/icc/sRGB.icc";
const std::string grey_icc = "/usr/share/color/icc/Gray.icc";
const std::string lab_icc = "/usr/share/color/icc/ITULab.icc";

// Reads the whole file in binary mode. A file that cannot be opened yields an empty vector.
Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands decode_image what the program would: the kind sniffed from the bytes, then a copy in a
// pixel buffer of exactly the file's size. Bytes of no known kind give nullptr, as a failed decode
// does.
imagecore::ImagePtr decode(const Bytes& bytes) {
  const std::optional<imageio::FileKind> kind = imageio::file_kind(bytes.data(), bytes.size());
  if (!kind) return nullptr;
  imageio::ImageFile file{*kind, imagecore::new_pixels(bytes.size()), bytes.size()};
  std::memcpy(file.bytes.get(), bytes.data(), bytes.size());
  return imageio::decode_image(file);
}

// Uses lcms2's two calls: the first, with a null buffer, only reports the size; the second fills a
// vector of that size. The profile is closed here, so the caller's handle must not be used or
// closed again.
Bytes saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes out(size);
  cmsSaveProfileToMem(profile, out.data(), &size);
  cmsCloseProfile(profile);
  return out;
}

cmsToneCurve* srgb_curve() {
  // lcms2's parametric type 4 takes {g, a, b, c, d} and gives Y = (aX + b)^g for X at or above d,
  // and Y = cX below it. Here these are sRGB's exponent, scale, offset, linear slope and
  // breakpoint.
  const cmsFloat64Number srgb[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, srgb);
}

// sRGB with its red and green primaries exchanged: a stored (r, g, b) is the
// sRGB colour (g, r, b).
Bytes swapped_profile() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  // Red takes green's chromaticity and green takes red's, with blue unchanged. The triple is
  // ordered red, green, blue, so a stored red value lights sRGB's green.
  const cmsCIExyYTRIPLE primaries = {{0.30, 0.60, 1.0}, {0.64, 0.33, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* curve = srgb_curve();
  cmsToneCurve* curves[] = {curve, curve, curve};
  const Bytes out = saved(cmsCreateRGBProfile(&d65, &primaries, curves));
  // Freed once, after the profile is saved. All three slots point to this one curve, so freeing it
  // once per slot would free it three times.
  cmsFreeToneCurve(curve);
  return out;
}

// A press profile in miniature: ink amounts to Lab through a 9-point table,
// each ink taking its share of one primary's light and black of all three.
cmsInt32Number sample_inks(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  double rgb[3];
  const double k = in[3] / 65535.0;
  // Ink and black both remove light: the linear level is ((1 - ink)(1 - k))^2.2. No ink and no
  // black give 1; full black gives 0 whatever the inks.
  for (int c = 0; c < 3; ++c) rgb[c] = std::pow((1 - in[c] / 65535.0) * (1 - k), 2.2);
  // The matrix rows sum to 0.9643, 1.0000 and 0.8251, close to lcms2's D50 white. So with no ink
  // and no black the result comes out near L* 100, a* 0, b* 0.
  const cmsCIEXYZ xyz = {0.4361 * rgb[0] + 0.3851 * rgb[1] + 0.1431 * rgb[2],
                         0.2225 * rgb[0] + 0.7169 * rgb[1] + 0.0606 * rgb[2],
                         0.0139 * rgb[0] + 0.0971 * rgb[1] + 0.7141 * rgb[2]};
  cmsCIELab lab;
  cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
  // Stored in lcms2's 16-bit Lab encoding, the form the 16-bit CLUT stage holds.
  cmsFloat2LabEncoded(out, &lab);
  // TRUE lets the sampler go on to the next grid node.
  return TRUE;
}

Bytes cmyk_profile() {
  // An output-class version 4 profile with CMYK data and a Lab connection space. It holds only an
  // AToB0 table and a media white point.
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
  // 9 grid points on each of 4 inputs: 9^4 = 6561 nodes of 3 outputs each, all filled by
  // sample_inks.
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  cmsStageSampleCLut16bit(table, sample_inks, nullptr, 0);
  // Stored as A curves, table, B curves: the form the file type takes.
  cmsPipelineInsertStage(lut, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  cmsPipelineInsertStage(lut, cmsAT_END, table);
  // Null tables give identity curves, so the table alone shapes the result.
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsWriteTag(profile, cmsSigAToB0Tag, lut);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  // lcms2 copies a tag's data when writing it, so the pipeline can be freed here.
  cmsPipelineFree(lut);
  return saved(profile);
}

// Eight 8 x 8 patches, the first the brighter green of a camera's Adobe RGB
// file, over a ramp of alpha for RGBA.
constexpr int patch = 8, patches = 8;
constexpr std::uint8_t patch_colours[patches][3] = {{60, 200, 80},   {255, 0, 0},     {0, 255, 0},
                                                    {0, 0, 255},     {255, 255, 255}, {0, 0, 0},
                                                    {128, 128, 128}, {200, 50, 150}};

// Writes source.png, 64 x 8, rows top to bottom, so column x shows patch x / 8.
void write_source(const TempFolder& dir, int channels) {
  Bytes pixels;
  for (int y = 0; y < patch; ++y)
    for (int x = 0; x < patch * patches; ++x) {
      const std::uint8_t* c = patch_colours[x / patch];
      pixels.insert(pixels.end(), c, c + 3);
      // Alpha rises 4 per column, from 0 to 252. For example, x = 10 is in the red patch with
      // alpha 40.
      if (channels == 4) pixels.push_back(std::uint8_t(x * 4));
    }
  write_file(dir.file("source.png"),
             testing_support::encode_png(patch * patches, patch, channels, pixels));
}

// Pillow saving the source as `name` with the profile in profile.icc.
std::string pillow_save(const std::string& name, const std::string& options) {
  // A non-empty options string must end in ", ", as "quality=95, " does, because the icc_profile
  // argument follows directly. The file names are relative, so the script must run in the folder.
  return "source = Image.open(\"source.png\")\n"
         "source.save(\"" +
         name + "\", " + options + "icc_profile=open(\"profile.icc\", \"rb\").read())\n";
}

// Pillow opening `name` and converting it with its own embedded profile to
// sRGB, perceptual intent; the pixels, as RGB or RGBA, to reference.raw.
// Pillow takes every four-channel JPEG's samples as inverted, as Adobe's
// are: `ink_amounts` turns them back for a file without Adobe's segment.
Bytes pillow_reference(const TempFolder& dir, const std::string& name, bool ink_amounts) {
  // The inversion line is put in only for ink_amounts, so it acts before the profile conversion.
  // The output mode keeps alpha when the file has it.
  run_pillow(
      "from PIL import ImageCms\nimport io\n"
      "image = Image.open(\"" +
      dir.file(name) +
      "\")\n"
      "icc = image.info[\"icc_profile\"]\n" +
      (ink_amounts ? "image = image.point(lambda v: 255 - v)\n" : "") +
      "profile = ImageCms.ImageCmsProfile(io.BytesIO(icc))\n"
      "mode = \"RGBA\" if image.mode == \"RGBA\" else \"RGB\"\n"
      "out = ImageCms.profileToProfile(image, profile, ImageCms.createProfile(\"sRGB\"),"
      " renderingIntent=ImageCms.Intent.PERCEPTUAL, outputMode=mode)\n"
      "open(\"" +
      dir.file("reference.raw") + "\", \"wb\").write(out.tobytes())");
  // If Pillow failed to write the file, this comes back empty, and max_difference then reports
  // 256.
  return read_file(dir.file("reference.raw"));
}

int max_difference(const Bytes& a, const Bytes& b) {
  // 256 is more than any byte difference. So a size mismatch, or an empty side, never passes a
  // test that expects 0.
  if (a.size() != b.size() || a.empty()) return 256;
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// Which profile a ConvertedCase embeds; chosen in AsPillowConvertsTheSameFile.
enum class Profile { swapped, adobe_rgb, cmyk };

struct ConvertedCase {
  const char* name;
  Profile profile;
  int channels;        // of the source picture
  std::string encode;  // writes out.* in the folder from source.png and profile.icc
  // The file the command writes, read back for both decode and Pillow.
  const char* file;
};

class Converted : public ::testing::TestWithParam<ConvertedCase> {};

// The libjpeg samples as ink amounts, without Adobe's segment, and the
// profile in one APP2 chunk put after the start of the image.
Bytes plain_cmyk_jpeg(const Bytes& profile) {
  Bytes inks;
  for (int i = 0; i < patch * patch * patches; ++i) {
    // Pixel i sits in column i % 64, and that column's patch is its column / 8.
    const std::uint8_t* c = patch_colours[(i % (patch * patches)) / patch];
    // Three inks from the patch colour, plus black at a quarter of the first. The red patch (255,
    // 0, 0), for example, gives (255, 0, 0, 63).
    inks.insert(inks.end(), {c[0], c[1], c[2], std::uint8_t(c[0] / 4)});
  }
  const Bytes jpeg =
      testing_support::encode_cmyk_jpeg(patch * patches, patch, inks, false, false, 100);
  // The segment length counts its own two bytes, the 12-byte signature with its trailing zero, and
  // the sequence number and chunk count, plus the profile. It is written in two bytes, so it holds
  // only for profiles up to 65,519 bytes.
  const std::size_t length = 2 + 14 + profile.size();
  // Start of image, then the APP2 marker and the length, high byte first.
  Bytes out = {0xFF, 0xD8, 0xFF, 0xE2, std::uint8_t(length >> 8), std::uint8_t(length)};
  const char signature[] = "ICC_PROFILE";
  out.insert(out.end(), signature, signature + sizeof signature);
  // Chunk 1 of 1: the whole profile sits in this one segment.
  out.insert(out.end(), {1, 1});
  out.insert(out.end(), profile.begin(), profile.end());
  // Skips the encoder's own start-of-image marker, since out already begins with one.
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

TEST_P(Converted, AsPillowConvertsTheSameFile) {
  const ConvertedCase& c = GetParam();
  TempFolder dir;
  const Bytes profile = c.profile == Profile::swapped ? swapped_profile()
                        : c.profile == Profile::cmyk  ? cmyk_profile()
                                                      : read_file(adobe_rgb_icc);
  write_file(dir.file("profile.icc"), profile);
  write_source(dir, c.channels);
  // An empty command marks the hand-built CMYK JPEG. The same emptiness tells pillow_reference to
  // turn the inks back.
  if (c.encode.empty()) {
    write_file(dir.file(c.file), plain_cmyk_jpeg(profile));
  } else {
    // Run inside the folder, so the relative names source.png, profile.icc and out.* resolve.
    run_tool("cd " + dir.path() + " && " + c.encode);
  }
  const imagecore::ImagePtr shown = decode(read_file(dir.file(c.file)));
  ASSERT_NE(shown, nullptr);
  // Exact equality with Pillow's conversion of the same file, with no tolerance.
  EXPECT_EQ(max_difference(bytes_of(shown.get()), pillow_reference(dir, c.file, c.encode.empty())),
            0);
}

// Opens a single-quoted Python program; each case closes the quote itself.
const std::string pillow = "/usr/bin/python3 -c '";

// Pillow and ImageMagick write the RGB cases. Pillow converts the CMYK case with the Adobe marker
// itself, while the last case is built by plain_cmyk_jpeg.
const ConvertedCase converted_cases[] = {
    {"swapped_png", Profile::swapped, 3,
     pillow + "from PIL import Image\n" + pillow_save("out.png", "") + "'", "out.png"},
    {"swapped_png_alpha", Profile::swapped, 4,
     pillow + "from PIL import Image\n" + pillow_save("out.png", "") + "'", "out.png"},
    {"swapped_jpeg", Profile::swapped, 3,
     pillow + "from PIL import Image\n" + pillow_save("out.jpg", "quality=95, ") + "'", "out.jpg"},
    {"adobe_rgb_png", Profile::adobe_rgb, 3,
     pillow + "from PIL import Image\n" + pillow_save("out.png", "") + "'", "out.png"},
    {"adobe_rgb_png_alpha", Profile::adobe_rgb, 4,
     pillow + "from PIL import Image\n" + pillow_save("out.png", "") + "'", "out.png"},
    {"adobe_rgb_jpeg", Profile::adobe_rgb, 3,
     pillow + "from PIL import Image\n" + pillow_save("out.jpg", "quality=95, ") + "'", "out.jpg"},
    {"adobe_rgb_jpeg_imagemagick", Profile::adobe_rgb, 3,
     "convert source.png -profile profile.icc -quality 95 out.jpg", "out.jpg"},
    {"cmyk_inverted_by_adobe_marker", Profile::cmyk, 3,
     pillow + "from PIL import Image\nImage.open(\"source.png\").convert(\"CMYK\").save("
              "\"out.jpg\", quality=100, icc_profile=open(\"profile.icc\", \"rb\").read())'",
     "out.jpg"},
    {"cmyk_ink_amounts", Profile::cmyk, 3, "", "out.jpg"},
};

// Each instance is named by its case's name field.
INSTANTIATE_TEST_SUITE_P(Files, Converted, ::testing::ValuesIn(converted_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The numbers worked by hand: the swap exchanges red and green (within the
// rounding of the curves), and the camera's green is sRGB (0, 201, 67).
TEST(Converted, SwappedPrimariesAndAdobeGreen) {
  TempFolder dir;
  write_source(dir, 4);
  for (const bool swap : {true, false}) {
    write_file(dir.file("profile.icc"), swap ? swapped_profile() : read_file(adobe_rgb_icc));
    // Changes into the folder first, because pillow_save uses relative names.
    run_pillow("import os\nos.chdir(\"" + dir.path() + "\")\n" + pillow_save("out.png", ""));
    const imagecore::ImagePtr shown = decode(read_file(dir.file("out.png")));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->d(), 4);
    for (int p = 0; p < patches; ++p) {
      const int x = p * patch + 3;
      const std::uint8_t* c = patch_colours[p];
      // With the swap, the wanted colour is the source's (g, r, b): the green patch (0, 255, 0)
      // shows as (255, 0, 0). With Adobe RGB, only patch 0's colour was worked out by hand.
      const int want[3] = {swap ? c[1] : 0, swap ? c[0] : 201, swap ? c[2] : 67};
      // For Adobe RGB, patches after the first are checked for alpha alone.
      const int channels = swap ? 3 : (p == 0 ? 3 : 0);
      for (int ch = 0; ch < channels; ++ch)
        EXPECT_NEAR(testing_support::at(shown.get(), x, 2, ch), want[ch], 1)
            << "patch " << p << " channel " << ch;
      // Alpha passes through unconverted. Column 8p + 3 holds (8p + 3) * 4; patch 2, for example,
      // gives 76.
      EXPECT_EQ(testing_support::at(shown.get(), x, 2, 3), x * 4);
    }
  }
}

// Pictures large enough to be split over threads: every thread count gives
// Pillow's conversion, and the same bytes. A JPEG's rows are converted as
// they are decoded, beside the decoding; one cut short at half its length
// still decodes, its missing part grey, converted the same at every count.
TEST(Converted, SplitOverThreadsAsPillowConverts) {
  TempFolder dir;
  write_file(dir.file("profile.icc"), read_file(adobe_rgb_icc));
  // Seeded noise, so every run writes the same 1100 x 700 picture. The PNG has alpha and the JPEG
  // its first three channels, both tagged Adobe RGB.
  run_pillow("import os\nimport numpy\nos.chdir(\"" + dir.path() +
             "\")\n"
             "icc = open(\"profile.icc\", \"rb\").read()\n"
             "noise = numpy.random.default_rng(3).integers(0, 256, (700, 1100, 4), numpy.uint8)\n"
             "Image.fromarray(noise, \"RGBA\").save(\"out.png\", compress_level=1, "
             "icc_profile=icc)\n"
             "Image.fromarray(noise[:, :, :3], \"RGB\").save(\"out.jpg\", quality=90, "
             "icc_profile=icc)");
  const Bytes jpeg = read_file(dir.file("out.jpg"));
  const struct {
    const char* name;
    Bytes file, reference;
  } files[] = {
      {"png", read_file(dir.file("out.png")), pillow_reference(dir, "out.png", false)},
      {"jpeg", jpeg, pillow_reference(dir, "out.jpg", false)},
      {"jpeg cut short", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), {}},
  };
  // Saved so the loop can change the count through omp_set_num_threads and put it back afterwards.
  const int saved_threads = omp_get_max_threads();
  for (const auto& f : files) {
    Bytes first;
    for (const int threads : {1, 2, 3}) {
      omp_set_num_threads(threads);
      const imagecore::ImagePtr shown = decode(f.file);
      ASSERT_NE(shown, nullptr) << f.name;
      const Bytes pixels = bytes_of(shown.get());
      if (!f.reference.empty()) {
        EXPECT_EQ(max_difference(pixels, f.reference), 0) << f.name << ", " << threads;
      }
      // The one-thread result becomes the bytes that two and three threads must match.
      if (first.empty()) first = pixels;
      EXPECT_EQ(pixels, first) << f.name << ", " << threads << " threads";
    }
  }
  omp_set_num_threads(saved_threads);
}

// Written twice by the same encoder, once without a profile and once with
// one that must leave the picture exactly as stored.
struct UnchangedCase {
  const char* name;
  std::string plain, tagged;  // commands writing plain.* and tagged.* from source.png
  const char* file;           // "plain.png" or "plain.jpg"; tagged likewise
  bool profile_read;          // the reader finds the profile (so the decoder judged it)
};

class Unchanged : public ::testing::TestWithParam<UnchangedCase> {};

// convert is pasted directly after Image.open(...), for example ".convert(\"L\")". An empty icc
// leaves out the icc_profile argument.
std::string pillow_with(const std::string& out, const std::string& convert,
                        const std::string& icc) {
  return "/usr/bin/python3 -c 'from PIL import Image, ImageCms\n"
         "image = Image.open(\"source.png\")" +
         convert +
         "\n"
         "image.save(\"" +
         out + "\", quality=90" + (icc.empty() ? "" : ", icc_profile=" + icc) + ")'";
}

// A Python expression giving the bytes of Pillow's built-in sRGB profile.
const std::string builtin_srgb =
    "ImageCms.ImageCmsProfile(ImageCms.createProfile(\"sRGB\")).tobytes()";
// A Python expression reading a profile file, relative to the folder.
std::string file_icc(const std::string& path) { return "open(\"" + path + "\", \"rb\").read()"; }

TEST_P(Unchanged, ByteForByteAsWithoutAProfile) {
  const UnchangedCase& c = GetParam();
  TempFolder dir;
  write_source(dir, 3);
  // The first half of the Adobe RGB profile: a profile cut short.
  write_file(dir.file("adobe_cut.icc"), [] {
    Bytes cut = read_file(adobe_rgb_icc);
    cut.resize(cut.size() / 2);
    return cut;
  }());
  // 900 repeated filler bytes standing where a profile should be.
  write_file(dir.file("garbage.icc"), Bytes(900, 0x5C));
  write_file(dir.file("cmyk.icc"), cmyk_profile());
  run_tool("cd " + dir.path() + " && " + c.plain + " && " + c.tagged);
  // Drops "plain", the first five characters, leaving ".png" or ".jpg".
  const std::string ext = std::string(c.file).substr(5);
  const Bytes tagged = read_file(dir.file("tagged" + ext));
  const bool png = ext == ".png";
  // Reads the profile straight from the tagged file. This shows the equal pixels below come from
  // the decoder judging the profile, not from never seeing it.
  const imageio::IccProfile read = png ? imageio::png_icc_profile(tagged.data(), tagged.size())
                                       : imageio::jpeg_icc_profile(tagged.data(), tagged.size());
  EXPECT_EQ(!read.empty(), c.profile_read);
  const imagecore::ImagePtr plain_shown = decode(read_file(dir.file(c.file)));
  const imagecore::ImagePtr tagged_shown = decode(tagged);
  ASSERT_NE(plain_shown, nullptr);
  ASSERT_NE(tagged_shown, nullptr);
  // Tagged pixels must match the untagged ones byte for byte.
  EXPECT_EQ(bytes_of(tagged_shown.get()), bytes_of(plain_shown.get()));
}

// Ends in a space, so an output name or -profile can follow.
const std::string magick_cmyk = "convert source.png -colorspace CMYK -quality 90 ";

// Each profile here is sRGB, broken, for another colour space, or grey on a grey picture; every
// case expects the profile to be found.
const UnchangedCase unchanged_cases[] = {
    {"pillow_srgb_png", pillow_with("plain.png", "", ""),
     pillow_with("tagged.png", "", builtin_srgb), "plain.png", true},
    {"pillow_srgb_jpeg", pillow_with("plain.jpg", "", ""),
     pillow_with("tagged.jpg", "", builtin_srgb), "plain.jpg", true},
    {"imagemagick_srgb_jpeg", "convert source.png -quality 90 plain.jpg",
     "convert source.png -profile " + srgb_icc + " -quality 90 tagged.jpg", "plain.jpg", true},
    {"imagemagick_srgb_png", "convert source.png plain.png",
     "convert source.png -profile " + srgb_icc + " tagged.png", "plain.png", true},
    {"truncated_png", pillow_with("plain.png", "", ""),
     pillow_with("tagged.png", "", file_icc("adobe_cut.icc")), "plain.png", true},
    {"truncated_jpeg", pillow_with("plain.jpg", "", ""),
     pillow_with("tagged.jpg", "", file_icc("adobe_cut.icc")), "plain.jpg", true},
    {"garbage_png", pillow_with("plain.png", "", ""),
     pillow_with("tagged.png", "", file_icc("garbage.icc")), "plain.png", true},
    {"garbage_jpeg", pillow_with("plain.jpg", "", ""),
     pillow_with("tagged.jpg", "", file_icc("garbage.icc")), "plain.jpg", true},
    {"grey_profile_on_rgb", pillow_with("plain.png", "", ""),
     pillow_with("tagged.png", "", file_icc(grey_icc)), "plain.png", true},
    {"lab_profile_on_rgb", pillow_with("plain.jpg", "", ""),
     pillow_with("tagged.jpg", "", file_icc(lab_icc)), "plain.jpg", true},
    {"cmyk_profile_on_rgb", pillow_with("plain.png", "", ""),
     pillow_with("tagged.png", "", file_icc("cmyk.icc")), "plain.png", true},
    {"grey_picture_grey_profile", pillow_with("plain.png", ".convert(\"L\")", ""),
     pillow_with("tagged.png", ".convert(\"L\")", file_icc(grey_icc)), "plain.png", true},
    {"rgb_profile_on_cmyk", magick_cmyk + "plain.jpg",
     magick_cmyk + "-profile " + adobe_rgb_icc + " tagged.jpg", "plain.jpg", true},
};

INSTANTIATE_TEST_SUITE_P(Files, Unchanged, ::testing::ValuesIn(unchanged_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SrgbProfile, KnownByItsColourantsAndCurves) {
  EXPECT_TRUE(imageio::is_srgb_profile(read_file(srgb_icc)));
  // Handed to saved, which closes it.
  cmsHPROFILE builtin = cmsCreate_sRGBProfile();
  EXPECT_TRUE(imageio::is_srgb_profile(saved(builtin)));
  EXPECT_FALSE(imageio::is_srgb_profile(read_file(adobe_rgb_icc)));
  EXPECT_FALSE(imageio::is_srgb_profile(swapped_profile()));
  // sRGB's primaries with a plain gamma of 2.2.
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[] = {gamma, gamma, gamma};
  // Differs from sRGB only in its curve, so this case tests the curve check alone.
  EXPECT_FALSE(imageio::is_srgb_profile(saved(cmsCreateRGBProfile(&d65, &primaries, curves))));
  cmsToneCurve* srgb = srgb_curve();
  cmsToneCurve* srgb_curves[] = {srgb, srgb, srgb};
  EXPECT_TRUE(imageio::is_srgb_profile(saved(cmsCreateRGBProfile(&d65, &primaries, srgb_curves))));
  cmsFreeToneCurve(gamma);
  cmsFreeToneCurve(srgb);
  EXPECT_FALSE(imageio::is_srgb_profile({}));
  // 600 bytes of a single value, which are no profile.
  EXPECT_FALSE(imageio::is_srgb_profile(Bytes(600, 1)));
}

// Matrix profiles of every kind of curve (parametric, gamma, L*, a table of
// points; ICC versions 2 and 4), each made by lcms2 or read from a file.
Bytes matrix_profile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve,
                     double version) {
  cmsToneCurve* curves[] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsSetProfileVersion(profile, version);
  // Frees the curve passed in, so each call must be given a freshly built one, as the table below
  // does.
  cmsFreeToneCurve(curve);
  return saved(profile);
}

cmsToneCurve* smoothstep_curve() {
  std::vector<cmsUInt16Number> points(1024);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = double(i) / (points.size() - 1);
    // Smoothstep 3x^2 - 2x^3, scaled to 16 bits and rounded. Point 0 is 0 and point 1023 is 65535.
    points[i] = cmsUInt16Number(65535 * x * x * (3 - 2 * x) + 0.5);
  }
  return cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(points.size()), points.data());
}

// Every one of the 2^24 colours comes out as lcms2's own transform gives it.
TEST(MatrixProfile, EveryColourAsLcms2ConvertsIt) {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0}, d50 = {0.3457, 0.3585, 1.0};
  const cmsCIExyYTRIPLE display_p3 = {
      {0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  const cmsCIExyYTRIPLE prophoto = {
      {0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
  const struct {
    const char* name;
    Bytes icc;
  } profiles[] = {
      {"Adobe RGB", read_file(adobe_rgb_icc)},
      {"L* RGB", read_file("/usr/share/color/icc/LStar-RGB.icc")},
      {"swapped", swapped_profile()},
      {"Display P3, version 4", matrix_profile(d65, display_p3, srgb_curve(), 4.3)},
      {"ProPhoto, gamma 1.8", matrix_profile(d50, prophoto, cmsBuildGamma(nullptr, 1.8), 2.1)},
      {"tabulated curve", matrix_profile(d65, display_p3, smoothstep_curve(), 2.1)},
  };
  // 2^24 = 16,777,216 colours, 48 MiB in each of the three buffers.
  constexpr std::uint32_t colours = 1u << 24;
  Bytes all(3 * std::size_t(colours));
  for (std::uint32_t i = 0; i < colours; ++i) {
    // Red from bits 16 to 23, green from 8 to 15, blue from 0 to 7. For example, i = 0x010203
    // gives (1, 2, 3).
    all[3 * i] = std::uint8_t(i >> 16);
    all[3 * i + 1] = std::uint8_t(i >> 8);
    all[3 * i + 2] = std::uint8_t(i);
  }
  for (const auto& p : profiles) {
    ASSERT_FALSE(p.icc.empty()) << p.name;
    const imageio::SrgbTransform ours(p.icc, imageio::ProfileSamples::rgb);
    ASSERT_TRUE(ours.ready()) << p.name;
    Bytes mine(all.size()), theirs(all.size());
    ours.convert(all.data(), mine.data(), colours);
    cmsHPROFILE in = cmsOpenProfileFromMem(p.icc.data(), cmsUInt32Number(p.icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM lcms2 =
        cmsCreateTransform(in, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(lcms2, nullptr) << p.name;
    cmsDoTransform(lcms2, all.data(), theirs.data(), colours);
    cmsDeleteTransform(lcms2);
    cmsCloseProfile(srgb);
    cmsCloseProfile(in);
    // Exact agreement on all colours, with no tolerance.
    EXPECT_EQ(max_difference(mine, theirs), 0) << p.name;
  }
}

}  // namespace
