/*
 * Ties a table to the source that fills it. The Create functions choose the source and hand it to
 * the constructor; Scan then empties the table, lets the source fill it and applies the exclusions
 * left for afterwards. Errors from these last two steps end up in Failed and ErrorMessage, which
 * callers read once Scan returns.
 */
#include "ScanEngine.h"

#include "ExcludeEntries.h"
#include "FolderScan.h"
#include "MftScan.h"
#include "NcduImport.h"
#include "TextConv.h"
#include "platform/Memory.h"

namespace tarvelo {

std::unique_ptr<TNTFS_FILES> TNTFS_FILES::CreateForFile(const std::string& path) {
  return std::make_unique<TNTFS_FILES>(TMftScan::ForDump(path), path);
}

std::unique_ptr<TNTFS_FILES> TNTFS_FILES::CreateForDrive(const std::string& path, bool loadCaseTable) {
  return std::make_unique<TNTFS_FILES>(TMftScan::ForVolume(path, loadCaseTable), path);
}

std::unique_ptr<TNTFS_FILES> TNTFS_FILES::CreateForFolder(const std::u16string& path, bool stayOnFileSystem,
                                                          std::vector<std::u16string> exclude) {
  return std::make_unique<TNTFS_FILES>(std::make_unique<TFolderScan>(path, stayOnFileSystem, std::move(exclude)),
                                       ToUtf8(path));
}

std::unique_ptr<TNTFS_FILES> TNTFS_FILES::CreateForNcdu(const std::string& path) {
  return std::make_unique<TNTFS_FILES>(std::make_unique<TNcduImport>(path), path);
}

// HasLiveFiles is declared before Source and so initialized first; it must be, because moving
// source leaves the parameter null.
TNTFS_FILES::TNTFS_FILES(std::unique_ptr<TTableSource> source, std::string sourcePath)
    : SourcePath(std::move(sourcePath)), HasLiveFiles(source->HasLiveFiles()), Source(std::move(source)) {}

void TNTFS_FILES::Scan() {
  ReturnFreedBuffersToSystem();
  ClearTable();
  // The outcome of an earlier scan is reset here, but Cancelled is not.
  Failed = false;
  ErrorMessage.clear();
  try {
    Source->Fill(*this, Cancelled, OnProgress);
    if (!ExcludeAfterScan.empty()) ExcludeEntries(*this, TExclusions(ExcludeAfterScan, PathSeparator));
  } catch (const std::exception& e) {
    Failed = true;
    // An exception with an empty text still gives a message.
    ErrorMessage = *e.what() ? e.what() : "unknown error";
  }
}

std::string TNTFS_FILES::EmptyResultError(const std::string& source) const {
  if (Cancelled || !Entries.empty()) return {};
  return Source->EmptyResultError(source);
}

}  // namespace tarvelo
