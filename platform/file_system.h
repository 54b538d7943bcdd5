#pragma once
// Files and folders by wide path. The file utilities write paths with the
// backslash as separator; here it becomes the system's '/'. A path holding
// U+0000 names nothing. No call throws: failures come back as results.

#include <vector>

#include "platform/wide_string.h"

namespace platform {

enum class path_kind { missing, file, folder, link, other };

// What the path itself is: a symbolic link is `link`, wherever it leads;
// `missing` also when the path cannot be examined.
path_kind kind_of(const wide_string& path);

// What the path leads to, symbolic links followed: never `link`.
path_kind target_kind_of(const wide_string& path);

// Whether the folder can be opened to read its entries (it is closed again).
bool can_list_folder(const wide_string& path);

// Replaces `names` with the folder's entry names in the order the system
// gives them, "." and ".." left out; false, with no names, when the folder
// cannot be opened. A read error ends the list early.
bool folder_entries(const wide_string& path, std::vector<wide_string>& names);

// Creates one folder; false when it exists already, its parent is missing or
// creating it fails.
bool create_folder(const wide_string& path);

// Copies the file `from` (links followed) to `to`, replacing what is there:
// the copy is written under a temporary name in the target's folder and
// then renamed over the target in one step, so `to` is never seen half
// written and is left as it was when the copy fails. False on failure.
bool replace_with_copy(const wide_string& from, const wide_string& to);

// Removes a file or a symbolic link (not what it leads to); false for a
// folder, which is never removed, or when removing fails.
bool remove_file(const wide_string& path);

}  // namespace platform
