#pragma once
// Dropped text as plain paths.

#include <string>
#include <vector>

// The toolkit hands a file-manager drop over as a text/uri-list: file://
// URIs with %XX escapes, one per line, perhaps with carriage returns. Each
// line becomes one plain path (bytes, as the file system names it): a
// trailing carriage return is dropped, then "file://" and a "localhost" host
// are stripped and escapes decoded; lines without a scheme pass unchanged.
// The text is split into lines before any escape is decoded, so a path
// holding an escaped line feed stays one path. A URI that cannot name a
// local file (another host, a bad or NUL escape) becomes an empty path,
// which opens nothing. Returns one path per line, in order; none for null.
std::vector<std::string> plain_paths(const char* dropped);
