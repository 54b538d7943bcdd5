// The Exif orientation reader against JPEG headers written byte by byte.

#include "imageio/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using imageio::exif_orientation;
using Bytes = std::vector<std::uint8_t>;

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A marker segment: FF, the marker, a big-endian length that counts itself.
Bytes segment(std::uint8_t marker, const Bytes& body) {
  const std::size_t length = body.size() + 2;
  return join({{0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length)}, body});
}

const Bytes start = {0xFF, 0xD8};
const Bytes jfif = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 63, 0};

struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count;
  std::uint16_t value;
};

// An Exif APP1 segment: "Exif\0\0" and a TIFF structure in the given byte
// order whose first directory, at `directory`, holds `declared` entries of
// which `entries` are written.
Bytes exif(bool little, std::vector<Entry> entries, std::uint32_t directory = 8,
           int declared = -1) {
  Bytes t = little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (little ? i : bytes - 1 - i);
      t.push_back(std::uint8_t(v >> shift));
    }
  };
  put(42, 2);
  put(directory, 4);
  put(declared < 0 ? unsigned(entries.size()) : unsigned(declared), 2);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.type, 2);
    put(e.count, 4);
    put(e.value, 2);  // a SHORT sits in the first two bytes of the value field
    put(0, 2);
  }
  put(0, 4);  // no next directory
  return segment(0xE1, join({{'E', 'x', 'i', 'f', 0, 0}, t}));
}

constexpr std::uint16_t orientation = 0x0112, make = 0x010F, type_short = 3, type_long = 4;

struct Case {
  const char* name;
  Bytes file;
  int expected;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class ExifOrientation : public ::testing::TestWithParam<Case> {};

TEST_P(ExifOrientation, ReadsTheTagOrSaysUpright) {
  const Case& c = GetParam();
  // Held in a buffer of exactly its size, so the sanitizer build catches any
  // read past it.
  const Bytes file = c.file;
  EXPECT_EQ(exif_orientation(file.data(), file.size()), c.expected);
}

const Bytes little6 = exif(true, {{orientation, type_short, 1, 6}});

INSTANTIATE_TEST_SUITE_P(
    Headers, ExifOrientation,
    ::testing::Values(
        Case{"LittleEndian", join({start, jfif, little6, scan}), 6},
        Case{"BigEndian", join({start, exif(false, {{orientation, type_short, 1, 3}}), scan}), 3},
        Case{"AfterAnotherEntry",
             join({start, exif(true, {{make, 2, 4, 0x4142}, {orientation, type_short, 1, 8}}),
                   scan}),
             8},
        Case{"AfterAnXmpSegment",
             join({start, segment(0xE1, {'h', 't', 't', 'p', ':', 0, 1, 2}),
                   exif(false, {{orientation, type_short, 1, 5}}), scan}),
             5},
        Case{"AfterFillBytes", join({start, {0xFF, 0xFF}, little6, scan}), 6},
        // The start-of-image marker has no length, wherever it stands.
        Case{"AfterASecondStartOfImage", join({start, start, little6, scan}), 6},
        // Unlike the declared-size reader, which passes them over as libjpeg does.
        Case{"AfterStrayBytes", join({start, {0x00, 0x17}, little6, scan}), 1},
        Case{"NoExif", join({start, jfif, scan}), 1},
        Case{"ValueNine", join({start, exif(true, {{orientation, type_short, 1, 9}}), scan}), 1},
        Case{"ValueZero", join({start, exif(true, {{orientation, type_short, 1, 0}}), scan}), 1},
        Case{"NotAShort", join({start, exif(true, {{orientation, type_long, 1, 6}}), scan}), 1},
        Case{"TwoValues", join({start, exif(true, {{orientation, type_short, 2, 6}}), scan}), 1},
        Case{"DirectoryPastTheEnd",
             join({start, exif(true, {{orientation, type_short, 1, 6}}, 4000), scan}), 1},
        Case{"MoreEntriesDeclaredThanHeld",
             join({start, exif(true, {{make, 2, 4, 0}}, 8, 3000), scan}), 1},
        Case{"BadByteOrder",
             [] {
               Bytes f = join({start, little6, scan});
               f[start.size() + 4 + 6 + 1] = 'M';  // "IM"
               return f;
             }(),
             1},
        Case{"SegmentLongerThanTheFile", join({start, {0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x'}}), 1},
        Case{"AfterTheImageData", join({start, jfif, scan, little6}), 1},
        Case{"NotAJpeg", join({{0x89, 'P', 'N', 'G'}, little6}), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Every prefix of a file reads as upright until the whole Exif segment is
// there.
TEST(ExifOrientationPrefixes, CutFilesReadOnlyWhatTheyHold) {
  const Bytes file = join({start, jfif, little6, scan});
  const std::size_t exif_end = start.size() + jfif.size() + little6.size();
  for (std::size_t cut = 0; cut <= file.size(); ++cut) {
    const Bytes prefix(file.begin(), file.begin() + cut);
    EXPECT_EQ(exif_orientation(prefix.data(), prefix.size()), cut >= exif_end ? 6 : 1) << cut;
  }
  EXPECT_EQ(exif_orientation(nullptr, 100), 1);
}

}  // namespace
