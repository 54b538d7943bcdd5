#include "imageio/jpeg_segments.h"

#include <algorithm>
#include <cstdint>

namespace imageio {

namespace {

constexpr std::uint8_t marker_start = 0xFF;
// 0xFF then 0x00 is a data byte stuffed in entropy-coded data, not a marker.
constexpr std::uint8_t stuffed_zero = 0x00;
constexpr std::uint8_t start_of_image = 0xD8;
constexpr std::uint8_t end_of_image = 0xD9;
constexpr std::uint8_t start_of_scan = 0xDA;
// Markers that stand alone, without a length: TEM, the restart markers and
// the start of image.
constexpr std::uint8_t temporary = 0x01;
constexpr std::uint8_t first_restart = 0xD0;
// The length field counts itself.
constexpr std::uint16_t length_field_size = 2;

constexpr std::uint8_t first_application = 0xE0, last_application = 0xEF, comment = 0xFE;

bool skipped_when_short(std::uint8_t marker) {
  return (marker >= first_application && marker <= last_application) || marker == comment;
}

bool stands_alone(std::uint8_t marker) {
  return marker == temporary || (marker >= first_restart && marker <= start_of_image);
}

}  // namespace

JpegSegments::JpegSegments(const unsigned char* jpeg, std::size_t size, JpegWalk rule)
    : in_(jpeg, jpeg ? size : 0), rule_(rule), done_(false) {
  done_ = in_.u8() != marker_start || in_.u8() != start_of_image;
}

std::optional<JpegSegment> JpegSegments::next() {
  while (!done_) {
    std::uint8_t byte = in_.u8();
    if (in_.failed()) break;
    if (byte != marker_start) {
      if (rule_ == JpegWalk::whole_segments) break;
      continue;
    }
    do byte = in_.u8();  // fill bytes before the marker
    while (byte == marker_start && !in_.failed());
    if (in_.failed() || byte == start_of_scan || byte == end_of_image) break;
    if (byte == stuffed_zero) {
      if (rule_ == JpegWalk::whole_segments) break;
      continue;
    }
    if (stands_alone(byte)) continue;
    const std::uint16_t length = in_.be_u16();
    if (in_.failed()) break;
    if (length < length_field_size) {
      // libjpeg reads on right after the length of an application or
      // comment segment that is too short to hold it.
      if (rule_ == JpegWalk::like_decoder && skipped_when_short(byte))
        return JpegSegment{byte, in_.take(0), 0};
      break;
    }
    const std::size_t declared = length - length_field_size;
    const std::size_t held = std::min(declared, in_.remaining());
    if (held < declared && rule_ == JpegWalk::whole_segments) break;
    const unsigned char* body = in_.take(held);
    // A segment that runs past the end leaves the cursor failed: it is the last.
    in_.skip(declared - held);
    return JpegSegment{byte, body, held};
  }
  done_ = true;
  return std::nullopt;
}

}  // namespace imageio
