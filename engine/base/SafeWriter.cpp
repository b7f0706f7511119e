/*
 * Replaces a file by way of a temporary one beside it. The constructor and Check share
 * CheckedTarget, so both refuse the same targets; the constructor then creates the temporary file,
 * the caller writes to Stream(), and Commit puts the result in place. TempPath is emptied as soon
 * as no temporary file is left under that name.
 */
#include "SafeWriter.h"

#include <random>

#include "EngineError.h"
#include "platform/WriteTarget.h"

namespace tarvelo {

namespace {

constexpr int CreateAttempts = 100;

std::string RandomSuffix(std::mt19937_64& random) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(8, '0');
  for (char& c : suffix) c = digits[random() % 36];
  return suffix;
}

// The file to replace, or raises the reason it must not be; `existing` gets its status.
std::string CheckedTarget(const std::string& target, const TFileStatus& source, TFileStatus& existing) {
  const TWriteTarget resolved = ResolveWriteTarget(target);
  if (!resolved.Refusal.empty()) throw TEngineError("Will not write " + target + ": " + resolved.Refusal);
  existing = StatPath(resolved.Path);
  // Compared by file status rather than by path, so that another name of the source is caught too.
  if (existing.SameFileAs(source)) throw TEngineError("Will not write " + target + ": it is the source being read");
  if (existing.Exists() && existing.Kind != TFileKind::RegularFile)
    throw TEngineError("Will not write " + target + ": it is " + FileKindText(existing.Kind) + ", not a regular file");
  if (resolved.FolderError) throw TEngineError("Cannot create " + target + ": " + resolved.FolderError.Text());
  return resolved.Path;
}

}  // namespace

void TSafeWriter::Check(const std::string& target, const TFileStatus& source) {
  TFileStatus existing;
  CheckedTarget(target, source, existing);
}

TSafeWriter::TSafeWriter(const std::string& target, const TFileStatus& source) {
  TFileStatus existing;
  TargetPath = CheckedTarget(target, source, existing);
  // A new file gets the usual permissions; a replaced one is given its own at the commit.
  const uint32_t permissions = existing.Exists() ? existing.Permissions & 0777 : 0666;
  const std::string folder = FolderOfPath(TargetPath);
  // The folder text must keep its trailing separator: the base name starts right after it, and the
  // temporary name is joined to it without one.
  const std::string base = TargetPath.substr(folder.size());
  std::mt19937_64 random(std::random_device{}());
  TOsError error;
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    TempPath = folder + "." + base + "." + RandomSuffix(random) + ".tmp";
    error = File.Create(TempPath, permissions);
    // Only a name already taken is worth another suffix; other errors end the loop at once. After
    // the last attempt the error is still set and is raised below.
    if (!error || !error.IsAlreadyExists()) break;
  }
  if (error) {
    TempPath.clear();
    throw TEngineError("Cannot create " + target + ": " + error.Text());
  }
}

void TSafeWriter::Commit() {
  if (!File.Stream()) throw TEngineError("Cannot write " + TargetPath + ": nothing to commit");
  if (const TOsError error = File.Commit(TargetPath)) {
    // Discarded before the throw, so the writer holds no temporary file when the caller sees the
    // error.
    File.Discard();
    TempPath.clear();
    throw TEngineError("Cannot write " + TargetPath + ": " + error.Text());
  }
  TempPath.clear();
}

}  // namespace tarvelo
