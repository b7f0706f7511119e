#pragma once
// Writing a file so that nothing is lost: the data goes into a new temporary file in the
// target's folder, which replaces the target only once everything has been written and forced
// to the disk. Whatever fails, the only file removed is that temporary one, and a target that
// is not a regular file (a device node, a folder) or is the source being read is never touched.
#include <cstdio>
#include <string>

#include "platform/FileStatus.h"

namespace tarvelo {

class TSafeWriter {
 public:
  // Checks the target and creates the temporary file; raises TEngineError when the target is
  // the source (the same file, however named), exists and is not a regular file, or its folder
  // does not take a new file. A target that is a link to a file replaces the file it names.
  TSafeWriter(const std::string& target, const TFileStatus& source);
  explicit TSafeWriter(const std::string& target) : TSafeWriter(target, TFileStatus{}) {}
  // Without Commit: removes the temporary file.
  ~TSafeWriter();
  TSafeWriter(const TSafeWriter&) = delete;
  TSafeWriter& operator=(const TSafeWriter&) = delete;

  // Where to write. A failed write need not be checked at once: Commit sees it.
  std::FILE* Stream() const { return File; }
  // Forces the data to the disk and renames the temporary file over the target; raises
  // TEngineError (after removing the temporary file) when any of it fails.
  void Commit();

  const std::string& Target() const { return TargetPath; }
  const std::string& TemporaryPath() const { return TempPath; }

 private:
  void Discard();

  std::string TargetPath;
  std::string TempPath;
  std::FILE* File = nullptr;
};

}  // namespace tarvelo
