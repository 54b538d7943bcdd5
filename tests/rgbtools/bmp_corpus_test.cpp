// Files written by ImageMagick and Pillow, against each tool's own decode of
// them (tests/data/bmp, made by scripts/make_bmp_corpus.py); and the inputs
// that ever made the decoder misbehave: the hand-made ones with their known
// outcome, all of them decoding or failing cleanly.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string regressions_dir() { return std::string(TEST_DATA_DIR) + "/bmp_regressions"; }

struct CorpusFile {
  std::string name;
  int w, h, channels;
};

std::ostream& operator<<(std::ostream& os, const CorpusFile& f) { return os << f.name; }

std::vector<CorpusFile> manifest() {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/bmp/manifest.txt");
  std::vector<CorpusFile> files;
  CorpusFile f;
  while (in >> f.name >> f.w >> f.h >> f.channels) files.push_back(f);
  return files;
}

class EncoderCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(EncoderCorpus, MatchesTheWritersOwnDecode) {
  const CorpusFile& f = GetParam();
  const std::string base = std::string(TEST_DATA_DIR) + "/bmp/" + f.name;
  const Bytes file = read_file(base + ".bmp");
  const Bytes expected = read_file(base + (f.channels == 4 ? ".rgba" : ".rgb"));
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(expected.size(), std::size_t(f.w) * f.h * f.channels);

  imagecore::ImagePtr img(rgbtools::load_bmp(file.data(), unsigned(file.size())));
  ASSERT_TRUE(img);
  ASSERT_EQ(img->w(), f.w);
  ASSERT_EQ(img->h(), f.h);
  ASSERT_EQ(img->d(), f.channels);
  EXPECT_EQ(testing_support::bytes_of(img.get()), expected);
}

INSTANTIATE_TEST_SUITE_P(RealEncoders, EncoderCorpus, ::testing::ValuesIn(manifest()),
                         [](const auto& info) { return info.param.name; });

std::vector<std::string> regression_files() {
  std::vector<std::string> names;
  if (DIR* d = opendir(regressions_dir().c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What the hand-made inputs decode to, worked out from their bytes. Inputs
// recorded by the fuzzer have no entry: they must decode or fail cleanly.
struct Known {
  const char* file;
  int w, h;                 // 0 x 0: refused
  std::uint8_t every_byte;  // the decoded pictures are RGB of one colour
};
const Known known[] = {
    // 4 x 2^31 pixels: more bytes than 32 bits count.
    {"height_int_min.bmp", 0, 0, 0},
    // A colour table of 2^32 - 1 entries in a 70-byte file.
    {"huge_colour_count.bmp", 0, 0, 0},
    // 2^30 x 2 pixels of 32 bits: more bytes than 32 bits count.
    {"mask_with_wrapping_size.bmp", 0, 0, 0},
    // A header size of -5 reads as a core header of a 2 x 2, 24-bit picture
    // whose rows start at byte 26, all 0x22.
    {"negative_header_size.bmp", 2, 2, 0x22},
    // 2 x 2 in RLE8 whose stream would start 2^31 - 1 bytes in: it holds
    // no codes, and the picture stays black.
    {"pixel_offset_past_end.bmp", 2, 2, 0},
    // 3 x 1 at 4 bits over an all-black table; the absolute run of 255
    // nibbles ends with the stream and the rest stays black.
    {"rle4_absolute_past_end.bmp", 3, 1, 0},
    // 200 x 200 at 8 bits: the first delta of 255 right and 255 down covers
    // the whole picture in colour-table entry 0, black.
    {"rle8_delta_storm.bmp", 200, 200, 0},
};

TEST(HandMadeRegressions, DecodeToTheirKnownOutcome) {
  for (const Known& k : known) {
    SCOPED_TRACE(k.file);
    const Bytes file = read_file(regressions_dir() + "/" + k.file);
    EXPECT_FALSE(file.empty());
    imagecore::ImagePtr img(rgbtools::load_bmp(file.data(), unsigned(file.size())));
    EXPECT_EQ(img ? img->w() : 0, k.w);
    EXPECT_EQ(img ? img->h() : 0, k.h);
    EXPECT_EQ(testing_support::bytes_of(img.get()),
              Bytes(std::size_t(k.w) * k.h * 3, k.every_byte));
  }
}

class DecoderRegressions : public ::testing::TestWithParam<std::string> {};

// Any input that once made the decoder misbehave either fails (null) or
// gives a whole RGB or RGBA picture, the same bytes every time: nothing it
// holds comes from memory the decoder did not write.
TEST_P(DecoderRegressions, DecodesOrFailsCleanly) {
  const Bytes file = read_file(regressions_dir() + "/" + GetParam());
  ASSERT_FALSE(file.empty());
  imagecore::ImagePtr first(rgbtools::load_bmp(file.data(), unsigned(file.size())));
  imagecore::ImagePtr second(rgbtools::load_bmp(file.data(), unsigned(file.size())));
  ASSERT_EQ(first == nullptr, second == nullptr);
  if (!first) return;
  const auto shape = imagecore::shape_of(first.get());
  ASSERT_TRUE(shape);
  EXPECT_TRUE(shape->d == 3 || shape->d == 4);
  EXPECT_EQ(testing_support::bytes_of(first.get()), testing_support::bytes_of(second.get()));
}

// Names are file names, which may hold characters a test name cannot.
std::string regression_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(RecordedInputs, DecoderRegressions,
                         ::testing::ValuesIn(regression_files()), regression_name);

}  // namespace
