/*
 * Extracts an embedded ICC profile. For a JPEG, the APP2 chunks are gathered from the shared
 * segment walker into slots by sequence number. For a PNG, a bounds-checked cursor walks the
 * chunks to iCCP, then checks its CRC and name and inflates its zlib stream into a buffer capped
 * at max_inflated_profile_bytes. Any inconsistency gives an empty profile, never a partial one.
 */
#include "imageio/embedded_profile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imageio/jpeg_segments.h"
#include "rgbtools/bmp_cursor.h"

namespace imageio {

namespace {

constexpr unsigned char app2 = 0xE2;
// sizeof counts the zero, so the signature is 12 bytes and a chunk's header is 14.
constexpr char icc_signature[] = "ICC_PROFILE";  // with its terminating zero
constexpr std::size_t icc_signature_size = sizeof icc_signature;
// The chunk's sequence number (from 1) and the number of chunks follow the
// signature.
constexpr std::size_t icc_chunk_header = icc_signature_size + 2;

constexpr std::size_t png_signature_size = 8;
// PNG chunk lengths are at most 2^31 - 1.
constexpr std::uint32_t max_png_chunk = 0x7FFFFFFF;
// A profile name is 1 to 79 bytes, then a zero and the compression method.
constexpr std::size_t max_profile_name = 79;
constexpr unsigned char deflate_method = 0;
constexpr std::size_t inflate_step = std::size_t(64) << 10;

// A null data marks a sequence slot not yet filled, which is how gaps and repeats are found.
struct Slice {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// Two checked 16-bit reads; callers test in.failed() afterwards.
std::uint32_t be_u32(rgbtools::ByteCursor& in) {
  const std::uint32_t high = in.be_u16();
  return high << 16 | in.be_u16();
}

bool is_type(const unsigned char* type, const char (&name)[5]) {
  return std::memcmp(type, name, 4) == 0;
}

IccProfile inflate_bounded(const unsigned char* data, std::uint32_t size) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = size;
  IccProfile out;
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.avail_out == 0) {
      // Full at the cap while inflate still wants room: the loop ends with status Z_OK, so the
      // result is empty below.
      if (out.size() == max_inflated_profile_bytes) break;
      // Grown as the stream gives, so a stream claiming much costs only
      // what it holds.
      out.resize(std::min(out.size() + inflate_step, max_inflated_profile_bytes));
      // resize may move the buffer, so next_out is rebuilt from total_out each time.
      stream.next_out = out.data() + stream.total_out;
      stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    }
    status = inflate(&stream, Z_NO_FLUSH);
  }
  const std::size_t produced = stream.total_out;
  inflateEnd(&stream);
  // A stream that runs out of input ends with Z_BUF_ERROR and is refused here as well.
  if (status != Z_STREAM_END) return {};
  out.resize(produced);
  return out;
}

}  // namespace

IccProfile jpeg_icc_profile(const unsigned char* jpeg, std::size_t size) {
  std::vector<Slice> chunks;
  JpegSegments segments(jpeg, size, JpegWalk::whole_segments);
  while (const std::optional<JpegSegment> segment = segments.next()) {
    if (segment->marker != app2 || segment->size < icc_chunk_header ||
        std::memcmp(segment->body, icc_signature, icc_signature_size) != 0)
      continue;
    const unsigned sequence = segment->body[icc_signature_size];
    const unsigned count = segment->body[icc_signature_size + 1];
    // The first chunk seen fixes the count; a count of 0 then fails every sequence check.
    if (chunks.empty()) chunks.resize(count);
    // With a count of 3 and sequences 1, 3, 1, the second 1 finds its slot already filled.
    if (count != chunks.size() || sequence == 0 || sequence > count || chunks[sequence - 1].data)
      return {};
    chunks[sequence - 1] = {segment->body + icc_chunk_header, segment->size - icc_chunk_header};
  }
  IccProfile profile;
  for (const Slice& chunk : chunks) {
    // Sequences 1 and 3 of 3 leave slot 2 empty, so the whole profile is dropped.
    if (!chunk.data) return {};
    profile.insert(profile.end(), chunk.data, chunk.data + chunk.size);
  }
  return profile;
}

IccProfile png_icc_profile(const unsigned char* png, std::size_t size) {
  rgbtools::ByteCursor in(png, png ? size : 0);
  // The eight signature bytes are skipped, not checked.
  in.skip(png_signature_size);
  while (!in.failed()) {
    const std::uint32_t length = be_u32(in);
    const unsigned char* type = in.take(4);
    if (in.failed() || length > max_png_chunk) return {};
    const unsigned char* data = in.take(length);
    const std::uint32_t crc = be_u32(in);
    if (in.failed() || is_type(type, "IDAT") || is_type(type, "IEND")) return {};
    if (!is_type(type, "iCCP")) continue;
    // The CRC covers the type and the data, which lie together in the file.
    if (crc32(crc32(0, nullptr, 0), type, 4 + length) != crc) return {};
    // The search stops after 80 bytes; with no zero there, name_end is 80 and fails the check. The
    // name_end + 2 test keeps the method byte inside the chunk.
    const unsigned char* name_limit = data + std::min<std::size_t>(length, max_profile_name + 1);
    const std::size_t name_end = static_cast<std::size_t>(std::find(data, name_limit, 0) - data);
    if (name_end == 0 || name_end > max_profile_name || name_end + 2 > length ||
        data[name_end + 1] != deflate_method)
      return {};
    return inflate_bounded(data + name_end + 2, length - name_end - 2);
  }
  return {};
}

}  // namespace imageio
