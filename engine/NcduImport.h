#pragma once
// Reading an ncdu JSON export (major version 1, as written by ncdu, gdu and tarvelo-cli) into
// the file table. The reader is its own: names are bytes that need not be UTF-8, which strict
// JSON libraries reject, and it walks folders with a stack of its own, so deep trees need no
// recursion. Entries get record numbers as a folder scan gives them (the root 5, then 24, 25,
// ... in file order), sizes from "asize", times from "mtime", attribute 0x10 for folders and
// 0x400 for entries that are not regular files; a folder's own size is not counted, and
// excluded entries count with size 0. Nothing the file names is ever opened.
#include <cstddef>
#include <cstdint>

namespace tarvelo {

// Folder levels an export may nest; deeper input is refused, since every later walk up the
// tree (totals, paths) would cost that many steps per entry.
constexpr size_t NcduMaxDepth = 4096;

// True when the first bytes of a file are those of an ncdu export: "[1," (JSON white space
// allowed between them).
bool LooksLikeNcduExport(const char* head, size_t size);

}  // namespace tarvelo
