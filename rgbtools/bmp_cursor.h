#pragma once
// Bounds-checked reading over an in-memory file, little-endian as BMP
// stores numbers and big-endian as JPEG does. Every read can fail: a read
// past the end yields 0 and sets a flag that stays set, so a decoder reads a
// whole structure and checks once.

#include <cstddef>
#include <cstdint>

namespace rgbtools {

class ByteCursor {
 public:
  ByteCursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t u8() { return has(1) ? data_[pos_++] : fail8(); }
  std::uint16_t le_u16() {
    if (!has(2)) return fail8();
    const std::uint16_t v = std::uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  std::uint16_t be_u16() {
    if (!has(2)) return fail8();
    const std::uint16_t v = std::uint16_t(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  std::uint32_t le_u32() {
    if (!has(4)) return fail8();
    const std::uint32_t v = std::uint32_t(data_[pos_]) | std::uint32_t(data_[pos_ + 1]) << 8 |
                            std::uint32_t(data_[pos_ + 2]) << 16 |
                            std::uint32_t(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return v;
  }
  std::int32_t le_i32() { return static_cast<std::int32_t>(le_u32()); }

  // Moves to an absolute position; a position past the end fails.
  void seek(std::uint64_t pos) {
    if (pos > size_) {
      failed_ = true;
      pos_ = size_;
    } else {
      pos_ = static_cast<std::size_t>(pos);
    }
  }
  void skip(std::uint64_t n) { seek(pos_ + n); }

  // Bytes [pos, pos + n) as a pointer, or null (and failed) if they are not
  // all there.
  const unsigned char* take(std::uint64_t n) {
    if (!has(n)) {
      failed_ = true;
      return nullptr;
    }
    const unsigned char* p = data_ + pos_;
    pos_ += static_cast<std::size_t>(n);
    return p;
  }

  bool has(std::uint64_t n) const { return n <= size_ - pos_; }
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  bool failed() const { return failed_; }

 private:
  std::uint8_t fail8() {
    failed_ = true;
    pos_ = size_;
    return 0;
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace rgbtools
