#pragma once
// Reading an ncdu JSON export (major version 1, as written by ncdu, gdu and tarvelo-cli) into
// the file table. The reader is its own: names are bytes that need not be UTF-8, which strict
// JSON libraries reject, and it walks folders with a stack of its own, so that folders nest as
// deep as the file has bytes for (folder scans, and so their exports, have no depth limit).
// Entries get record numbers as a folder scan gives them (the root 5, then 24, 25, ... in file
// order), sizes from "asize", times from "mtime", attribute 0x10 for folders and 0x400 for
// entries that are not regular files; a folder's own size is not counted, and excluded entries
// count with size 0. Names below the root name one item each ("/", "." and ".." are refused).
// Nothing the file names is ever opened.
#include <cstddef>
#include <cstdint>

namespace tarvelo {

// True when the first bytes of a file are those of an ncdu export of any major version: "[",
// the version and "," (JSON white space allowed around them, and a UTF-8 byte order mark
// before them). The import then refuses a version it does not read by its number.
bool LooksLikeNcduExport(const char* head, size_t size);

}  // namespace tarvelo
