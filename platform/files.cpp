#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/utf.h"

namespace platform {

namespace {

// How many temporary names a write tries before it gives up; each one taken
// already (a write running beside this one, or left by one that was killed)
// costs one failed exclusive creation.
constexpr int temporary_name_tries = 1000;

// Read and write for everyone, less the user's umask, as any new file.
constexpr mode_t new_file_mode = 0666;

// Writes into the open temporary and makes it durable; closes it either way.
bool fill(int fd, const std::function<bool(std::FILE*)>& write) {
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    return false;
  }
  bool ok;
  try {
    ok = write(f);
  } catch (...) {
    std::fclose(f);
    throw;
  }
  // Synced before the rename, so that a crash cannot leave the path naming
  // a file whose data never reached the disk.
  ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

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

bool write_whole_file(const wide_string& path, const std::function<bool(std::FILE*)>& write) {
  if (path.empty() || path.find(u'\0') != wide_string::npos) return false;
  const std::string target = narrow_to_utf8(path);
  // A short hidden name in the target's folder: the rename stays within one
  // file system, and a target name near the length limit still leaves room.
  const std::string folder = target.substr(0, target.rfind('/') + 1);
  for (int n = 0; n < temporary_name_tries; ++n) {
    const std::string temporary = folder + ".quillmere-save-" + std::to_string(n);
    // Created exclusively: a name in use by anything, even a dangling link,
    // is never written through.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool ok;
    try {
      ok = fill(fd, write);
    } catch (...) {
      unlink(temporary.c_str());
      throw;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
  }
  return false;
}

}  // namespace platform
