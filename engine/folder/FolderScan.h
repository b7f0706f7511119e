#pragma once
// A folder tree as the source of a file table, read by listing directories (FolderScan.cpp).
#include <string>

#include "TableSource.h"

namespace tarvelo {

class TFolderScan final : public TTableSource {
public:
  // The root entry is named exactly path. With stayOnFileSystem, file systems mounted below
  // the root are recorded as folders, not entered. Nothing is opened until Fill.
  TFolderScan(std::u16string path, bool stayOnFileSystem);

  TSourceKind Kind() const override { return TSourceKind::Folder; }
  bool HasLiveFiles() const override { return true; }
  // Raises TEngineError when the root cannot be listed; a folder below it that cannot be is
  // kept without contents, marked and counted in the table.
  void Fill(TFileTable& table, const std::atomic<bool>& cancelled, const TProgressEvent& onProgress) override;

private:
  const std::u16string RootName;
  const std::string Path;
  const bool StayOnFileSystem;
};

}  // namespace tarvelo
