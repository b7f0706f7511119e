#pragma once
// Writing a file so that nothing is lost: the data goes into a new temporary file in the
// target's folder, which replaces the target only once everything has been written and forced
// to the disk. Whatever fails, the only file removed is that temporary one, also when SIGINT,
// SIGTERM or SIGHUP ends the process meanwhile; and a target that is not a regular file (a
// device node, a folder) or is the source being read is never touched. A replaced file keeps
// its permission bits, and on Linux its owner and group where the process may set them (root
// always can), so that root writing over a user's file leaves it the user's.
//
// A target that is a symbolic link replaces the file that the link names (the link stays),
// but on Linux only when the link is the process's own or root's, or its owner owns the file it
// names and that file's folder as well; a link of another user is refused otherwise, so that
// root is never led to replace /etc/shadow through a user's link in /tmp or in the user's home.
// The folder that takes the file must be one that the real and the effective user can both
// write in (see ResolveWriteTarget).
#include <cstdio>
#include <string>

#include "platform/FileStatus.h"
#include "platform/NewFile.h"

namespace tarvelo {

class TSafeWriter {
public:
  // Checks the target and creates the temporary file; raises TEngineError when the target is
  // the source (the same file, however named), exists and is not a regular file, is a link
  // that is not followed, or its folder does not take a new file.
  TSafeWriter(const std::string& target, const TFileStatus& source);
  explicit TSafeWriter(const std::string& target) : TSafeWriter(target, TFileStatus{}) {}
  // Without Commit: removes the temporary file.
  ~TSafeWriter() = default;
  TSafeWriter(const TSafeWriter&) = delete;
  TSafeWriter& operator=(const TSafeWriter&) = delete;

  // Raises TEngineError for whatever the constructor would check, but creates nothing: for a
  // check before long work (a scan), after which the writer is made.
  static void Check(const std::string& target, const TFileStatus& source);

  // Where to write. A failed write need not be checked at once: Commit sees it.
  std::FILE* Stream() const { return File.Stream(); }
  // Why the first write that failed did (for callers that check their writes themselves).
  TOsError WriteError() const { return File.WriteError(); }
  // The written file gets these permission bits rather than those of the file it replaces.
  TOsError SetPermissions(uint32_t bits) { return File.SetPermissions(bits); }
  // Forces the data to the disk and renames the temporary file over the target; raises
  // TEngineError (after removing the temporary file) when any of it fails.
  void Commit();

  // The file that is replaced: the target, or what its links name.
  const std::string& Target() const { return TargetPath; }
  const std::string& TemporaryPath() const { return TempPath; }

private:
  std::string TargetPath;
  std::string TempPath;
  TNewFile File;
};

}  // namespace tarvelo
