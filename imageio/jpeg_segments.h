#pragma once
// The marker segments of a JPEG file before its image data, walked through
// a bounds-checked cursor: the one reader of JPEG structure that the
// declared-size and the Exif readers share.

#include <cstddef>
#include <optional>

#include "rgbtools/bmp_cursor.h"

namespace imageio {

// The two readers' callers need different rules, and this is the one place
// they differ. like_decoder walks as libjpeg does, so that the size read is
// the size it will decode: bytes between segments that do not start a marker
// (0xFF 0x00 included) are passed over, and the segment the walk ends in is handed out with what
// of it the file holds. whole_segments stops at the first such stray byte and
// at a segment the file cuts short: a tag is only taken from a file whose
// structure holds up to it.
enum class JpegWalk { like_decoder, whole_segments };

// A segment with a length field: its marker (the byte after 0xFF) and its
// body, the bytes after the length that the file holds.
struct JpegSegment {
  unsigned char marker;
  const unsigned char* body;
  std::size_t size;
};

class JpegSegments {
 public:
  // Walks bytes [0, size) of a file that starts with the start-of-image
  // marker; a null or other file has no segments.
  JpegSegments(const unsigned char* jpeg, std::size_t size, JpegWalk rule);

  // The next segment; nullopt at the start of the image data (SOS), the
  // end-of-image marker, the end of the bytes, a length below 2, or where
  // the rule stops, and from then on. Walking like_decoder, an application
  // or comment segment with a length below 2 is handed out empty and the
  // walk goes on after its length, as libjpeg reads it.
  std::optional<JpegSegment> next();

 private:
  rgbtools::ByteCursor in_;
  JpegWalk rule_;
  bool done_;
};

}  // namespace imageio
