#pragma once
// Folders and files by Windows-style wide path (backslash separated). Names
// these operations produce use the backslash; the platform layer maps it to
// the system's separator. Paths are zero-terminated and may be null.

#include <cstddef>

#include "fsutil/text_split.h"

namespace fsutil {

// True when the path names a folder that can be opened to list it; false for
// null, a missing path or a file.
bool folder_exists(const char16_t* path);

// Creates one folder (not its parents); false for null, an existing folder
// or any failure.
bool make_folder(const char16_t* path);

// Copies `from` to `to`, replacing an existing target in one step (it is
// left as it was when the copy fails); false for a null path or a failure.
bool copy_file(const char16_t* from, const char16_t* to);

// Appends the folder's file names to `list` in the order the system gives
// them and returns the list's new size (0 for a null folder; the old size
// when it cannot be opened). Not recursive: names of entries that are not
// folders, holding `filter` anywhere if one is given. Recursive: also the
// files of sub-folders as "sub\name", whose extension (from the last dot)
// must equal `filter` if one is given. Folders are never listed.
std::size_t list_folder(const char16_t* folder, wide_list& list, const char16_t* filter,
                        bool recursive);

// Deletes the files and symbolic links the non-recursive listing with
// `filter` gives, never a folder or anything in one; writes "(nothing)" to
// standard output when the listing is empty. True when every listed entry
// still there was deleted; false for a null folder.
bool delete_folder_files(const char16_t* folder, const char16_t* filter);

}  // namespace fsutil
