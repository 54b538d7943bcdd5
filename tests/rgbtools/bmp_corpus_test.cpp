// Files written by ImageMagick and Pillow, against each tool's own decode of
// them (tests/data/bmp, made by scripts/make_bmp_corpus.py); and the inputs
// that ever made the decoder misbehave, which must decode or fail cleanly.

#include <dirent.h>
#include <gtest/gtest.h>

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

  testing_support::ImageHolder img(rgbtools::load_bmp(file.data(), unsigned(file.size())));
  ASSERT_TRUE(img);
  ASSERT_EQ(img->w(), f.w);
  ASSERT_EQ(img->h(), f.h);
  ASSERT_EQ(img->d(), f.channels);
  EXPECT_EQ(testing_support::bytes_of(img.get()), expected);
}

INSTANTIATE_TEST_SUITE_P(RealEncoders, EncoderCorpus, ::testing::ValuesIn(manifest()),
                         [](const auto& info) { return info.param.name; });

TEST(DecoderRegressions, EveryRecordedInputDecodesOrFailsCleanly) {
  const std::string dir = std::string(TEST_DATA_DIR) + "/bmp_regressions";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  int count = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const Bytes file = read_file(dir + "/" + e->d_name);
    Fl_RGB_Image* img = rgbtools::load_bmp(file.data(), unsigned(file.size()));
    rgbtools::discard_image(img);
    ++count;
  }
  closedir(d);
  EXPECT_GT(count, 0);
}

}  // namespace
