#pragma once
// A folder tree as the source of a file table, read by listing directories (FolderScan.cpp).
#include <string>
#include <vector>

#include "TableSource.h"

namespace tarvelo {

class TFolderScan final : public TTableSource {
public:
  // The root entry is named exactly path. The kernel's file systems (proc, sysfs, ...) mounted
  // below the root are recorded as folders, not entered, and with stayOnFileSystem every other
  // mount too; the items that exclude names are recorded without their size or contents.
  // Nothing is opened until Fill.
  TFolderScan(std::u16string path, bool stayOnFileSystem, std::vector<std::u16string> exclude = {});

  TSourceKind Kind() const override { return TSourceKind::Folder; }
  bool HasLiveFiles() const override { return true; }
  // Raises TEngineError when the root cannot be listed; a folder below it that cannot be is
  // kept without contents, marked and counted in the table.
  void Fill(TFileTable& table, const std::atomic<bool>& cancelled, const TProgressEvent& onProgress) override;

private:
  const std::u16string RootName;
  const std::string Path;
  const bool StayOnFileSystem;
  const std::vector<std::u16string> Exclude;
};

}  // namespace tarvelo
