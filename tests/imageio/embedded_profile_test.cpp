// The profile readers over files Pillow writes, and over those files with
// their profile chunks reordered, dropped, repeated, misnumbered, cut or
// corrupted.

#include "imageio/embedded_profile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/encoders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::run_pillow;
using testing_support::TempFolder;
using testing_support::write_file;

// Checks that the JPEG and PNG ICC profile readers return an embedded profile whole or return
// nothing. Pillow saves a small picture that carries a fake profile. The JPEG tests split the file
// into marker segments, edit its three APP2 ICC chunks and join the segments again. The PNG tests
// change bytes in the iCCP chunk, recomputing the chunk CRC where the damage must reach the zlib
// stream instead of stopping at the CRC check.
Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pseudo-random bytes: the readers do not look inside a profile.
Bytes fake_profile(std::size_t size) {
  Bytes out(size);
  // A fixed seed gives the same bytes on every run. Each byte is the top 8 bits of the 32-bit
  // state, which wraps modulo 2^32 as unsigned arithmetic does.
  std::uint32_t s = 11;
  for (auto& b : out) b = std::uint8_t((s = s * 1664525u + 1013904223u) >> 24);
  return out;
}

// A 24 x 16 picture saved by Pillow as `name` with `profile` embedded.
Bytes pillow_file(const TempFolder& dir, const std::string& name, const Bytes& profile) {
  write_file(dir.file("profile.icc"), profile);
  run_pillow(
      "picture = Image.linear_gradient(\"L\").resize((24, 16)).convert(\"RGB\")\n"
      "icc = open(\"" +
      dir.file("profile.icc") +
      "\", \"rb\").read()\n"
      "picture.save(\"" +
      dir.file(name) + "\", icc_profile=icc)");
  return read_file(dir.file(name));
}

// A JPEG's marker segments before the image data, each with its marker and
// length, and what follows them.
struct JpegParts {
  std::vector<Bytes> segments;
  Bytes rest;
};

// Walks segment lengths from just past the start-of-image bytes until the start-of-scan marker
// (DA), which is left in `rest` with the image data. A length counts itself but not the marker, so
// an APP0 of length 16 takes 18 bytes.
JpegParts split_jpeg(const Bytes& jpeg) {
  JpegParts parts;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at + 1] != 0xDA) {
    const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    parts.segments.emplace_back(jpeg.begin() + at, jpeg.begin() + at + 2 + length);
    at += 2 + length;
  }
  parts.rest.assign(jpeg.begin() + at, jpeg.end());
  return parts;
}

Bytes join_jpeg(const JpegParts& parts) {
  Bytes out = {0xFF, 0xD8};
  for (const Bytes& s : parts.segments) out.insert(out.end(), s.begin(), s.end());
  out.insert(out.end(), parts.rest.begin(), parts.rest.end());
  return out;
}

// Matches APP2 (E2) segments whose identifier, right after the marker and length, is the 11 bytes
// "ICC_PROFILE". The size check keeps that comparison and the bytes at 16 and 17 inside the
// segment.
bool is_icc_chunk(const Bytes& segment) {
  return segment[1] == 0xE2 && segment.size() > 18 &&
         std::string(segment.begin() + 4, segment.begin() + 15) == "ICC_PROFILE";
}

// Byte offsets inside an APP2 ICC chunk segment (marker and length first).
constexpr std::size_t sequence_at = 16, count_at = 17;

enum class Edit {
  none,
  reversed,
  last_dropped,
  first_repeated,
  sequence_zero,
  sequence_past_count,
  count_differs,
  cut_in_profile
};

struct JpegCase {
  const char* name;
  Edit edit;
  bool whole;  // the profile is read back whole, or not at all
};

class JpegChunks : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegChunks, ReadWholeOrNotAtAll) {
  TempFolder dir;
  // Three chunks: a segment carries at most 65,519 bytes of profile.
  const Bytes profile = fake_profile(150000);
  JpegParts parts = split_jpeg(pillow_file(dir, "tagged.jpg", profile));
  std::vector<std::size_t> chunks;
  for (std::size_t i = 0; i < parts.segments.size(); ++i)
    if (is_icc_chunk(parts.segments[i])) chunks.push_back(i);
  ASSERT_EQ(chunks.size(), 3u);
  std::vector<Bytes>& seg = parts.segments;
  switch (GetParam().edit) {
    case Edit::none: break;
    // Swapping moves the chunks but keeps their sequence numbers, so the profile comes back only
    // if the reader orders chunks by number rather than by position.
    case Edit::reversed: std::swap(seg[chunks[0]], seg[chunks[2]]); break;
    case Edit::last_dropped: seg.erase(seg.begin() + chunks[2]); break;
    case Edit::first_repeated: seg.insert(seg.begin() + chunks[2], seg[chunks[0]]); break;
    // With three chunks numbered 1 to 3, neither 0 nor 4 names a chunk.
    case Edit::sequence_zero: seg[chunks[1]][sequence_at] = 0; break;
    case Edit::sequence_past_count: seg[chunks[1]][sequence_at] = 4; break;
    case Edit::count_differs: seg[chunks[2]][count_at] = 4; break;
    case Edit::cut_in_profile: {
      Bytes cut = join_jpeg(parts);
      // Drops the scan, the image data and 1000 more bytes, so the file ends inside its marker
      // segments. This case returns early because the cut file is read here.
      cut.resize(cut.size() - parts.rest.size() - 1000);
      EXPECT_TRUE(imageio::jpeg_icc_profile(cut.data(), cut.size()).empty());
      return;
    }
  }
  const Bytes jpeg = join_jpeg(parts);
  const imageio::IccProfile read = imageio::jpeg_icc_profile(jpeg.data(), jpeg.size());
  if (GetParam().whole) {
    EXPECT_EQ(read, profile);
  } else {
    EXPECT_TRUE(read.empty());
  }
}

const JpegCase jpeg_cases[] = {
    {"in_order", Edit::none, true},
    {"reversed", Edit::reversed, true},
    {"last_dropped", Edit::last_dropped, false},
    {"first_repeated", Edit::first_repeated, false},
    {"sequence_zero", Edit::sequence_zero, false},
    {"sequence_past_count", Edit::sequence_past_count, false},
    {"count_differs", Edit::count_differs, false},
    {"cut_in_profile", Edit::cut_in_profile, false},
};

INSTANTIATE_TEST_SUITE_P(Edits, JpegChunks, ::testing::ValuesIn(jpeg_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegChunks, NoneInAnUntaggedFileOrOutsideAJpeg) {
  TempFolder dir;
  run_pillow("Image.new(\"RGB\", (8, 8)).save(\"" + dir.file("plain.jpg") + "\")");
  const Bytes plain = read_file(dir.file("plain.jpg"));
  EXPECT_TRUE(imageio::jpeg_icc_profile(plain.data(), plain.size()).empty());
  EXPECT_TRUE(imageio::jpeg_icc_profile(nullptr, 100).empty());
  const Bytes png = pillow_file(dir, "tagged.png", fake_profile(500));
  EXPECT_TRUE(imageio::jpeg_icc_profile(png.data(), png.size()).empty());
}

// The offset of the iCCP chunk's length field.
std::size_t iccp_at(const Bytes& png) {
  // Scans byte by byte from 8, past the PNG signature, for "iCCP" four bytes after a candidate
  // length field. It returns 0 for not found, since no chunk starts inside the signature.
  for (std::size_t i = 8; i + 8 <= png.size(); ++i)
    if (std::string(png.begin() + i + 4, png.begin() + i + 8) == "iCCP") return i;
  return 0;
}

// Recomputes the big-endian CRC that follows the chunk data. It covers the type and the data,
// which is length + 4 bytes starting at the type.
void fix_crc(Bytes& png, std::size_t chunk) {
  const std::size_t length =
      std::size_t(png[chunk]) << 24 | png[chunk + 1] << 16 | png[chunk + 2] << 8 | png[chunk + 3];
  const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + chunk + 4, uInt(length + 4));
  for (int i = 0; i < 4; ++i) png[chunk + 8 + length + i] = std::uint8_t(crc >> (24 - 8 * i));
}

TEST(PngIccp, ReadWholeOrNotAtAll) {
  TempFolder dir;
  const Bytes profile = fake_profile(3000);
  const Bytes png = pillow_file(dir, "tagged.png", profile);
  const std::size_t chunk = iccp_at(png);
  ASSERT_NE(chunk, 0u);
  EXPECT_EQ(imageio::png_icc_profile(png.data(), png.size()), profile);

  // The compressed stream starts after the name, its zero and the method.
  const std::size_t stream = chunk + 8 + std::string("ICC Profile").size() + 2;
  Bytes bad_crc = png;
  bad_crc[stream + 40] ^= 0x10;
  Bytes broken_stream = bad_crc;
  // Makes the same flip with a matching CRC, so only the broken zlib stream can cause the refusal.
  fix_crc(broken_stream, chunk);
  Bytes bad_method = png;
  // PNG defines only compression method 0. With the CRC fixed, the method byte alone is wrong.
  bad_method[stream - 1] = 1;
  fix_crc(bad_method, chunk);
  Bytes cut = png;
  cut.resize(stream + 100);
  for (const Bytes* damaged : {&bad_crc, &broken_stream, &bad_method, &cut})
    EXPECT_TRUE(imageio::png_icc_profile(damaged->data(), damaged->size()).empty());
  EXPECT_TRUE(imageio::png_icc_profile(nullptr, png.size()).empty());
}

TEST(PngIccp, InflatedSizeIsBounded) {
  TempFolder dir;
  // Runs of one byte value compress far below their size, so the past-bound file stays small on
  // disk. The limit must therefore apply to inflated bytes, not to the file or chunk length.
  const Bytes at_bound(imageio::max_inflated_profile_bytes, 7);
  const Bytes past_bound(imageio::max_inflated_profile_bytes + 1, 7);
  const Bytes small = pillow_file(dir, "at.png", at_bound);
  EXPECT_EQ(imageio::png_icc_profile(small.data(), small.size()), at_bound);
  const Bytes bomb = pillow_file(dir, "past.png", past_bound);
  EXPECT_LT(bomb.size(), 100000u);
  EXPECT_TRUE(imageio::png_icc_profile(bomb.data(), bomb.size()).empty());
}

}  // namespace
