// The file is written beside its target under a fresh name and renamed over
// it only once complete, so a failed save never destroys the file it was
// meant to replace. (Renaming gives the file a new identity: other hard
// links to the old one keep the old picture.)

#include "viewer/grey_png.h"

#include <FL/Fl_RGB_Image.H>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imagecore/image.h"

namespace {

// How many fresh names are tried before giving up on a folder that is
// crowded with stale ones.
constexpr int temporary_name_attempts = 100;

// Streams w x h pixels of `depth` bytes as grey rows into an open file;
// 1 when libpng has written the whole image. Plain pointers only, released
// on the error path: libpng reports errors by longjmp, which must not cross
// anything that has a destructor.
int write_grey_rows(std::FILE* file, const unsigned char* pixels, png_uint_32 w, png_uint_32 h,
                    std::size_t depth) {
  unsigned char* row = static_cast<unsigned char*>(std::malloc(w));
  if (!row) return 0;
  // libpng refuses a version other than its own, so this is the one the
  // program was built against.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::free(row);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::free(row);
    return 0;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < h; ++y) {
    const unsigned char* src = pixels + std::size_t(y) * w * depth;
    for (png_uint_32 x = 0; x < w; ++x) row[x] = src[x * depth];
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_free_data(png, info, PNG_FREE_ALL, -1);
  png_destroy_write_struct(&png, &info);
  std::free(row);
  return 1;
}

// The file a save replaces: where a symbolic link at `path` leads, so that
// saving through a link replaces the linked file and keeps the link, or else
// the path itself.
std::string save_target(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = realpath(path, nullptr);
  if (!resolved) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// A new, empty file in the target's folder under a short hidden name (so
// that a target name near the length limit still leaves room), opened for
// writing, or null. It gets the permissions of the file it will replace, or
// for a new file those a plain fopen would give: 0666 less the umask.
std::FILE* create_beside(const std::string& target, std::string& name) {
  static std::atomic<unsigned> serial{0};
  const std::size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  struct stat existing;
  const bool replaces = stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  for (int attempt = 0; attempt < temporary_name_attempts; ++attempt) {
    name = folder + ".quillmere-png-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::FILE* file = nullptr;
    if (!replaces || fchmod(fd, existing.st_mode & 07777) == 0) file = fdopen(fd, "wb");
    if (!file) {
      close(fd);
      unlink(name.c_str());
    }
    return file;
  }
  return nullptr;
}

}  // namespace

bool write_grey_png(const char* path, const Fl_RGB_Image* image) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || !path) return false;
  const std::string target = save_target(path);
  std::string temporary;
  std::FILE* file = create_beside(target, temporary);
  if (!file) return false;
  bool complete =
      write_grey_rows(file, imagecore::pixels(image), shape->w, shape->h, shape->d) == 1;
  // Buffered bytes may still fail to reach the file: the last flush and the
  // close decide whether it is whole.
  complete = std::fflush(file) == 0 && complete;
  complete = std::fclose(file) == 0 && complete;
  if (complete && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}
