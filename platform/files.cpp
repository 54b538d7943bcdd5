#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/utf.h"

namespace platform {

std::FILE* open_for_reading(const wide_string& path) {
  if (path.empty() || path.find(u'\0') != wide_string::npos) return nullptr;
  // Opened without blocking, so that a named pipe or a device cannot stall
  // the caller before it is found not to be a regular file.
  const int fd = open(narrow_to_utf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

}  // namespace platform
