#include "fsutil/folders.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "fsutil/path_names.h"
#include "platform/file_system.h"

namespace fsutil {

namespace {

using platform::path_kind;
using platform::wide_string;

constexpr char16_t separator = u'\\';
constexpr char nothing_listed[] = "(nothing)";

wide_string joined(const wide_string& folder, const wide_string& name) {
  wide_string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  path += separator;
  path += name;
  return path;
}

bool matches_extension(const wide_string& name, const char16_t* filter) {
  return !filter || extension_text(name) == filter;
}

}  // namespace

bool folder_exists(const char16_t* path) { return path && platform::can_list_folder(path); }

bool make_folder(const char16_t* path) { return path && platform::create_folder(path); }

bool copy_file(const char16_t* from, const char16_t* to) {
  return from && to && platform::replace_with_copy(from, to);
}

std::size_t list_folder(const char16_t* folder, wide_list& list, const char16_t* filter,
                        bool recursive) {
  if (!folder) return 0;
  const wide_string base(folder);
  std::vector<wide_string> names;
  if (!platform::folder_entries(base, names)) return list.size();
  for (const wide_string& name : names) {
    // A name holding a backslash would read as a path into a sub-folder
    // (and be deleted there): it cannot be given as one name.
    if (name.find(separator) != wide_string::npos) continue;
    const wide_string path = joined(base, name);
    if (!recursive) {
      if (platform::target_kind_of(path) == path_kind::folder) continue;
      if (!filter || name.find(filter) != wide_string::npos) list.push_back(name);
      continue;
    }
    const path_kind kind = platform::kind_of(path);
    if (kind == path_kind::folder) {
      wide_list below;
      list_folder(path.c_str(), below, filter, true);
      for (const wide_string& entry : below) {
        wide_string relative = joined(name, entry);
        if (matches_extension(relative, filter)) list.push_back(std::move(relative));
      }
    } else if (kind == path_kind::link && platform::target_kind_of(path) == path_kind::folder) {
      // Not entered: a link to a folder above would recurse without end.
      continue;
    } else if (matches_extension(name, filter)) {
      list.push_back(name);
    }
  }
  return list.size();
}

bool delete_folder_files(const char16_t* folder, const char16_t* filter) {
  if (!folder) return false;
  wide_list names;
  if (list_folder(folder, names, filter, false) == 0) {
    std::fputs(nothing_listed, stdout);
    return true;
  }
  const wide_string base(folder);
  bool all_deleted = true;
  for (const wide_string& name : names) {
    const wide_string path = joined(base, name);
    switch (platform::kind_of(path)) {
      case path_kind::missing: break;  // gone since it was listed
      case path_kind::file:
      case path_kind::link: all_deleted = platform::remove_file(path) && all_deleted; break;
      // A folder or a device is left in place, and the caller told so.
      default: all_deleted = false; break;
    }
  }
  return all_deleted;
}

}  // namespace fsutil
