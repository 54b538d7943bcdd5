#pragma once
// Dropped text as plain paths.

#include <string>

// The toolkit hands a file-manager drop over as a text/uri-list: file://
// URIs with %XX escapes, one per line, perhaps with carriage returns. Each
// line becomes a plain path: "file://" and a "localhost" host are stripped,
// escapes decoded and a trailing carriage return dropped; lines without a
// scheme pass unchanged. A URI that cannot name a local file (another host,
// a bad or NUL escape) becomes an empty line, which opens nothing. Lines stay
// separated by line feeds.
std::string plain_paths(const char* dropped);
