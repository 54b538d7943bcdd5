#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "imageio/decode_image.h"
#include "imageio/file_kind.h"
#include "imageio/image_files.h"
#include "imageio/read_image_file.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace imageio {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// read_image_file tells only that a file was not taken; its first bytes and
// its length, looked at again, tell why.
OpenStatus why_not_read(const platform::wide_string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(platform::open_for_reading(path));
  if (!file) return OpenStatus::cannot_read;
  unsigned char first[sniffed_bytes] = {};
  const std::size_t got = std::fread(first, 1, sizeof first, file.get());
  if (!file_kind(first, got)) return OpenStatus::unknown_kind;
  if (fseeko(file.get(), 0, SEEK_END) != 0) return OpenStatus::cannot_read;
  const off_t length = ftello(file.get());
  if (length < 0) return OpenStatus::cannot_read;
  if (std::uint64_t(length) <= sniffed_bytes) return OpenStatus::unknown_kind;
  if (std::uint64_t(length) > max_picture_file_bytes) return OpenStatus::too_large;
  return OpenStatus::cannot_read;  // it shrank, or reading it failed
}

// decode_image sets the toolkit's limit for its own decoders; the program's
// own setting is put back.
class ToolkitLimitKept {
 public:
  ToolkitLimitKept() : saved_(Fl_RGB_Image::max_size()) {}
  ~ToolkitLimitKept() { Fl_RGB_Image::max_size(saved_); }
  ToolkitLimitKept(const ToolkitLimitKept&) = delete;
  ToolkitLimitKept& operator=(const ToolkitLimitKept&) = delete;

 private:
  std::size_t saved_;
};

OpenedImage decode(const ImageFile& file, std::uint64_t max_pixels) {
  const std::uint64_t limit = std::min(max_pixels, max_picture_pixels);
  const ToolkitLimitKept kept;
  imagecore::ImagePtr image = decode_image(file, limit);
  if (image) return {OpenStatus::opened, std::move(image)};
  // A picture refused for its pixels though its header could not be read
  // counts as broken: nothing readable declared it too large.
  const std::optional<std::uint64_t> declared =
      declared_pixels(file.kind, file.bytes.get(), file.length);
  if (declared && *declared > limit) return {OpenStatus::too_large, nullptr};
  return {OpenStatus::broken_data, nullptr};
}

}  // namespace

OpenedImage open_image(const platform::wide_string& path, std::uint64_t max_pixels) {
  try {
    std::optional<ImageFile> file = read_image_file(path);
    if (!file) return {why_not_read(path), nullptr};
    return decode(*file, max_pixels);
  } catch (const std::bad_alloc&) {
    return {OpenStatus::out_of_memory, nullptr};
  }
}

OpenedImage open_image(const std::string& path, std::uint64_t max_pixels) {
  try {
    return open_image(platform::widen_path(path), max_pixels);
  } catch (const std::bad_alloc&) {
    return {OpenStatus::out_of_memory, nullptr};
  }
}

OpenedImage open_image(const unsigned char* bytes, std::size_t size, std::uint64_t max_pixels) {
  if (!bytes) size = 0;
  const std::optional<FileKind> kind = file_kind(bytes, size);
  if (!kind || size <= sniffed_bytes) return {OpenStatus::unknown_kind, nullptr};
  if (size > max_picture_file_bytes) return {OpenStatus::too_large, nullptr};
  try {
    // decode_image takes a file as read_image_file reads it, into an array
    // of its own: the bytes are copied once, a small cost beside decoding.
    ImageFile file{*kind, imagecore::new_pixels(size), size};
    std::memcpy(file.bytes.get(), bytes, size);
    return decode(file, max_pixels);
  } catch (const std::bad_alloc&) {
    return {OpenStatus::out_of_memory, nullptr};
  }
}

const char* describe(OpenStatus status) {
  switch (status) {
    case OpenStatus::opened: return "opened";
    case OpenStatus::cannot_read: return "cannot read the file";
    case OpenStatus::unknown_kind: return "not a picture kind known";
    case OpenStatus::too_large: return "larger than the picture limit";
    case OpenStatus::broken_data: return "broken picture data";
    case OpenStatus::out_of_memory: return "out of memory";
  }
  return "unknown status";
}

}  // namespace imageio
