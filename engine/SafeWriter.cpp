/*
 * Writes go to a temporary file that takes the target's place only in Commit. The constructor
 * settles the real target and opens the temporary file, the caller writes through Stream, and
 * Commit syncs, closes and replaces in that order. TempPath is non-empty only while there is a
 * temporary file to remove, which is what Discard and the destructor rely on.
 */
#include "SafeWriter.h"

#include <random>

#include "EngineError.h"
#include "platform/File.h"
#include "platform/Paths.h"

namespace tarvelo {

namespace {
constexpr int CreateAttempts = 100;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(PathSeparators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RandomSuffix(std::mt19937_64& random) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(8, '0');
  for (char& c : suffix) c = digits[random() % 36];
  return suffix;
}
}  // namespace

TSafeWriter::TSafeWriter(const std::string& target, const TFileStatus& source) {
  const TFileStatus existing = StatPath(target);
  if (existing.SameFileAs(source))
    throw TEngineError("Will not write " + target + ": it is the source being read");
  if (existing.Exists() && existing.Kind != TFileKind::RegularFile)
    throw TEngineError("Will not write " + target + ": it is " + FileKindText(existing.Kind) +
                       ", not a regular file");
  // A link is followed: the file it names is replaced, the link stays.
  TargetPath = existing.Exists() ? RealPath(target) : target;
  // A replaced file keeps its permissions; a new one gets the usual ones.
  const uint32_t permissions = existing.Exists() ? existing.Permissions & 0777 : 0666;
  const std::string base = TargetPath.substr(FolderOf(TargetPath).size());
  std::mt19937_64 random(std::random_device{}());
  TOsError error;
  for (int attempt = 0; attempt < CreateAttempts && !File; ++attempt) {
    // Staying in the target's folder keeps both files on one file system, so the replacement can
    // be a plain rename.
    TempPath = FolderOf(TargetPath) + "." + base + "." + RandomSuffix(random) + ".tmp";
    File = CreateNewFile(TempPath, permissions, error);
    // Only a name collision is worth another random suffix; other errors would just repeat.
    if (!File && !error.IsAlreadyExists()) break;
  }
  if (!File) {
    TempPath.clear();
    throw TEngineError("Cannot create " + target + ": " + error.Text());
  }
}

TSafeWriter::~TSafeWriter() { Discard(); }

void TSafeWriter::Discard() {
  if (File) std::fclose(File);
  File = nullptr;
  if (!TempPath.empty()) RemoveFile(TempPath);
  TempPath.clear();
}

void TSafeWriter::Commit() {
  if (!File) throw TEngineError("Cannot write " + TargetPath + ": nothing to commit");
  TOsError error = SyncFile(File);
  const bool closed = std::fclose(File) == 0;
  // The stream is gone even if closing failed, so Discard must not close it again.
  File = nullptr;
  if (!error && !closed) error = TOsError::Last();
  if (!error) error = ReplaceFile(TempPath, TargetPath);
  if (error) {
    Discard();
    throw TEngineError("Cannot write " + TargetPath + ": " + error.Text());
  }
  // The name now belongs to nothing, so the destructor has no file to remove.
  TempPath.clear();
}

}  // namespace tarvelo
