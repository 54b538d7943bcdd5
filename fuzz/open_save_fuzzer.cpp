// libFuzzer target for opening and saving (built by scripts/fuzz.sh): bytes
// are opened from memory under a 64-kilopixel limit, as any library user
// opens them, and every picture that opens is saved as PNG, which must open
// again to the same pixels, and as JPEG, which must open again at the same
// size. The files go to a folder of the process's own in shared memory, where
// writing them whole costs no disk.

#include <FL/Fl_RGB_Image.H>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imagecore/image.h"
#include "imageio/image_files.h"

namespace {

constexpr std::uint64_t fuzz_picture_pixels = 1 << 16;
// The longest side a JPEG holds; a picture within the limit can be longer.
constexpr int jpeg_max_side = 65500;

// A folder of the process's own, removed with its files when the process
// ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/dev/shm/quillmere-fuzz-XXXXXX";
    char fallback[] = "/tmp/quillmere-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) made = mkdtemp(fallback);
    if (!made) std::abort();
    folder_ = made;
    png = folder_ + "/out.png";
    jpeg = folder_ + "/out.jpg";
  }
  ~ScratchFolder() {
    unlink(png.c_str());
    unlink(jpeg.c_str());
    rmdir(folder_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string png, jpeg;

 private:
  std::string folder_;
};

bool same_pixels(const Fl_RGB_Image* a, const Fl_RGB_Image* b) {
  const auto sa = imagecore::shape_of(a), sb = imagecore::shape_of(b);
  return sa && sb && sa->w == sb->w && sa->h == sb->h && sa->d == sb->d &&
         std::memcmp(imagecore::pixels(a), imagecore::pixels(b), sa->bytes) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder scratch;
  const std::string& png = scratch.png;
  const std::string& jpeg = scratch.jpeg;
  const imageio::OpenedImage opened = imageio::open_image(data, size, fuzz_picture_pixels);
  if (!opened.image) return 0;
  if (imageio::save_png(opened.image.get(), png) != imageio::SaveStatus::saved) std::abort();
  const imageio::OpenedImage png_again = imageio::open_image(png);
  if (!same_pixels(opened.image.get(), png_again.image.get())) std::abort();
  const imageio::SaveStatus jpeg_saved = imageio::save_jpeg(opened.image.get(), jpeg);
  if (opened.image->w() > jpeg_max_side || opened.image->h() > jpeg_max_side) {
    if (jpeg_saved != imageio::SaveStatus::bad_image) std::abort();
    return 0;
  }
  if (jpeg_saved != imageio::SaveStatus::saved) std::abort();
  const imageio::OpenedImage jpeg_again = imageio::open_image(jpeg);
  if (!jpeg_again.image || jpeg_again.image->w() != opened.image->w() ||
      jpeg_again.image->h() != opened.image->h() || jpeg_again.image->d() != 3)
    std::abort();
  return 0;
}
