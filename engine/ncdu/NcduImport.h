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
#include <memory>
#include <string>

#include "TableSource.h"

namespace tarvelo {

class TReadOnlyFile;

class TNcduImport final : public TTableSource {
public:
  // Opens the file; raises TEngineError when it cannot be opened.
  explicit TNcduImport(const std::string& path);
  ~TNcduImport() override;

  TSourceKind Kind() const override { return TSourceKind::Ncdu; }
  // Raises TEngineError for a file that is no export Tarvelo reads, saying where and why.
  void Fill(TFileTable& table, const std::atomic<bool>& cancelled, const TProgressEvent& onProgress) override;

private:
  const std::string Path;
  std::unique_ptr<TReadOnlyFile> File;  // until Fill
};

// True when the first bytes of a file are those of an ncdu export of any major version: "[",
// the version and "," (JSON white space allowed around them, and a UTF-8 byte order mark
// before them). The import then refuses a version it does not read by its number.
bool LooksLikeNcduExport(const char* head, size_t size);

}  // namespace tarvelo
