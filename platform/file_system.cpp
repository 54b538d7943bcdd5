#include "platform/file_system.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/utf.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// How many temporary names a copy tries before it gives up; each one taken
// already (a copy running beside this one, or left by one that was killed)
// costs one failed exclusive creation.
constexpr int temporary_name_tries = 1000;

// The system path, or false for a path that no file can have.
bool native(const wide_string& path, fs::path& out) {
  if (path.find(u'\0') != wide_string::npos) return false;
  wide_string slashed = path;
  std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
  out = fs::path(narrow_to_utf8(slashed));
  return true;
}

path_kind kind_from(const fs::file_status& status) {
  switch (status.type()) {
    case fs::file_type::regular: return path_kind::file;
    case fs::file_type::directory: return path_kind::folder;
    case fs::file_type::symlink: return path_kind::link;
    case fs::file_type::none:
    case fs::file_type::not_found: return path_kind::missing;
    default: return path_kind::other;
  }
}

}  // namespace

path_kind kind_of(const wide_string& path) {
  fs::path p;
  std::error_code ec;
  if (!native(path, p)) return path_kind::missing;
  const fs::file_status status = fs::symlink_status(p, ec);
  return ec ? path_kind::missing : kind_from(status);
}

path_kind target_kind_of(const wide_string& path) {
  fs::path p;
  std::error_code ec;
  if (!native(path, p)) return path_kind::missing;
  const fs::file_status status = fs::status(p, ec);
  return ec ? path_kind::missing : kind_from(status);
}

bool can_list_folder(const wide_string& path) {
  fs::path p;
  std::error_code ec;
  if (!native(path, p)) return false;
  fs::directory_iterator it(p, ec);
  return !ec;
}

bool folder_entries(const wide_string& path, std::vector<wide_string>& names) {
  names.clear();
  fs::path p;
  std::error_code ec;
  if (!native(path, p)) return false;
  fs::directory_iterator it(p, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    names.push_back(widen_utf8(it->path().filename().native()));
  }
  return true;
}

bool create_folder(const wide_string& path) {
  fs::path p;
  std::error_code ec;
  return native(path, p) && fs::create_directory(p, ec) && !ec;
}

bool replace_with_copy(const wide_string& from, const wide_string& to) {
  fs::path source, target;
  if (!native(from, source) || !native(to, target) || !target.has_filename()) return false;
  std::error_code ec;
  // Checked first, so that a failure below comes from making the copy.
  if (fs::status(source, ec).type() != fs::file_type::regular) return false;
  // A short hidden name in the target's folder: the rename stays within one
  // file system, and a target name near the length limit still leaves room.
  for (int n = 0; n < temporary_name_tries; ++n) {
    const fs::path temporary = target.parent_path() / (".quillmere-copy-" + std::to_string(n));
    // Without overwriting, the temporary is created exclusively: a name in
    // use by anything, even a dangling link, is never written through.
    if (fs::copy_file(source, temporary, fs::copy_options::none, ec)) {
      fs::rename(temporary, target, ec);
      if (!ec) return true;
      fs::remove(temporary, ec);
      return false;
    }
    if (ec == std::errc::file_exists) continue;
    // A copy that failed part way leaves its temporary behind.
    if (fs::symlink_status(temporary, ec).type() == fs::file_type::regular)
      fs::remove(temporary, ec);
    return false;
  }
  return false;
}

bool remove_file(const wide_string& path) {
  fs::path p;
  std::error_code ec;
  if (!native(path, p)) return false;
  const fs::file_status status = fs::symlink_status(p, ec);
  if (ec || status.type() == fs::file_type::directory) return false;
  return fs::remove(p, ec) && !ec;
}

}  // namespace platform
