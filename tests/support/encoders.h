#pragma once
// PNG and JPEG files written by the real libraries, and files written by
// command-line encoders, for intake tests.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Channels 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA).
std::vector<std::uint8_t> encode_png(int w, int h, int channels,
                                     const std::vector<std::uint8_t>& pixels);
// Channels 1 (grey) or 3 (RGB); quality 0-100.
std::vector<std::uint8_t> encode_jpeg(int w, int h, int channels,
                                      const std::vector<std::uint8_t>& pixels, int quality = 90);
// Four channels of samples as given, stored as CMYK or, with `ycck`, as YCCK.
// `adobe_marker` writes Adobe's segment, which marks the samples as inverted
// (255 is no ink); YCCK files always have it.
std::vector<std::uint8_t> encode_cmyk_jpeg(int w, int h, const std::vector<std::uint8_t>& samples,
                                           bool ycck, bool adobe_marker, int quality = 95);

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Runs a command-line encoder (ImageMagick's convert, exiftool) through the
// shell; throws std::runtime_error when it fails.
void run_tool(const std::string& command);
// Runs a Python program with Debian's Python, which has Pillow; the program
// must not hold single quotes. Throws when it fails.
void run_pillow(const std::string& program);

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace testing_support
