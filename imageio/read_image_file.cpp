/*
 * Measures the open file by seeking to its end, checks its first sniffed_bytes for a known kind
 * and its length against max_picture_file_bytes, and only then allocates one array for the whole
 * file and reads it back from the start.
 */
#include "imageio/read_image_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "imageio/picture_limits.h"
#include "platform/files.h"

namespace imageio {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<ImageFile> read_image_file(const platform::wide_string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(platform::open_for_reading(path));
  if (!file || fseeko(file.get(), 0, SEEK_END) != 0) return std::nullopt;
  const off_t end = ftello(file.get());
  if (end < 0 || std::uint64_t(end) <= sniffed_bytes || fseeko(file.get(), 0, SEEK_SET) != 0)
    return std::nullopt;
  const std::uint64_t size = std::uint64_t(end);

  unsigned char header[sniffed_bytes] = {};
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return std::nullopt;
  const std::optional<FileKind> kind = file_kind(header, sizeof header);
  // The length is checked after the kind and before any allocation, so an oversized file costs
  // only the read of its first bytes.
  if (!kind || size > max_picture_file_bytes || fseeko(file.get(), 0, SEEK_SET) != 0)
    return std::nullopt;

  imagecore::PixelArray buffer = imagecore::new_pixels(size);
  // A file that shrank since it was measured is not read.
  if (std::fread(buffer.get(), 1, size, file.get()) != size) return std::nullopt;
  return ImageFile{*kind, std::move(buffer), std::size_t(size)};
}

}  // namespace imageio
