#include "RemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_set>

#include "ItemFolder.h"

namespace tarvelo {

namespace {

constexpr size_t ListingBuffer = 8192;
constexpr unsigned MaxDescriptors = 64;  // beyond that, folders are reopened through ".."
// A folder is listed again after a pass that removed something (file systems may skip entries
// when others vanish behind the listing); passes are bounded so that a folder that others keep
// filling still ends.
constexpr int MaxPasses = 8;

const char* const BusyText = "busy: another file system is mounted there (never entered or removed)";

std::string ErrorText(int error) { return TOsError(error).Text(); }

// A folder being emptied.
struct TFrame {
  TFolderHandle Folder;  // closed now and then to stay within the descriptor budget
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string Name;  // in its parent
  std::unique_ptr<char[]> Buffer;
  size_t Pos = 0, End = 0;
  int Passes = 0;
  bool RemovedThisPass = false;
  bool Incomplete = false;               // something in it stays
  std::unordered_set<std::string> Kept;  // names that stay, passed over when listed again

  int Fd() const { return static_cast<int>(Folder.NativeHandle()); }
};

class TTreeRemover {
public:
  TTreeRemover(TRemoveProgress& progress, std::vector<TRemoveFailure>& failures, const std::string& path)
      : Progress(progress),
        Failures(failures),
        Path(path),
        Budget(std::clamp(FolderHandleBudget(), 2u, MaxDescriptors)) {}

  // Removes everything inside the open folder (status st); true when nothing stays.
  bool EmptyFolder(TFolderHandle folder, const struct stat& st);

private:
  enum class TNext { Entry, EndOfPass, Error };
  TNext Next(TFrame& frame, const dirent64*& entry);
  void RemoveEntry(TFrame& frame, const char* name, unsigned char type);
  bool EnterFolder(TFrame& frame, const char* name);
  bool EndFolder();
  void MakeRoomForDescriptor();
  void Keep(TFrame& frame, const char* name, int error) { Keep(frame, name, ErrorText(error)); }
  void Keep(TFrame& frame, const char* name, std::string reason) {
    frame.Kept.insert(name);
    frame.Incomplete = true;
    Failures.push_back({PathOf(name), std::move(reason)});
  }
  // The path of an entry of the innermost folder (or of that folder, for a null name).
  std::string PathOf(const char* name) const {
    std::string path = Path;
    for (size_t i = 1; i < Frames.size(); ++i) path.append("/").append(Frames[i].Name);
    if (name) path.append("/").append(name);
    return path;
  }

  TRemoveProgress& Progress;
  std::vector<TRemoveFailure>& Failures;
  const std::string& Path;
  const unsigned Budget;
  std::vector<TFrame> Frames;
  dev_t ItemDevice = 0;
};

bool TTreeRemover::EmptyFolder(TFolderHandle folder, const struct stat& st) {
  ItemDevice = st.st_dev;
  Frames.emplace_back();
  Frames.back().Folder = std::move(folder);
  Frames.back().Device = st.st_dev;
  Frames.back().Inode = st.st_ino;
  for (;;) {
    TFrame& top = Frames.back();
    if (Progress.Cancel) return false;
    const dirent64* d = nullptr;
    switch (Next(top, d)) {
      case TNext::Error: {
        const int error = errno;
        if (error == ENOENT) {
          // The folder itself was removed meanwhile (by another program): nothing of it stays.
          top.RemovedThisPass = false;
        } else {
          top.Incomplete = true;
          Failures.push_back({PathOf(nullptr), "could not be listed: " + ErrorText(error)});
        }
        [[fallthrough]];
      }
      case TNext::EndOfPass:
        if (top.RemovedThisPass && ++top.Passes < MaxPasses && !top.Incomplete) {
          top.RemovedThisPass = false;
          ::lseek(top.Fd(), 0, SEEK_SET);
          top.Pos = top.End = 0;
          continue;
        }
        if (Frames.size() == 1) return !top.Incomplete;
        if (!EndFolder()) return false;
        continue;
      case TNext::Entry: break;
    }
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    if (!top.Kept.empty() && top.Kept.count(name)) continue;
    RemoveEntry(top, name, d->d_type);
  }
}

TTreeRemover::TNext TTreeRemover::Next(TFrame& frame, const dirent64*& entry) {
  if (frame.Pos >= frame.End) {
    if (!frame.Buffer) frame.Buffer = std::make_unique<char[]>(ListingBuffer);
    ssize_t got;
    do got = ::getdents64(frame.Fd(), frame.Buffer.get(), ListingBuffer);
    while (got < 0 && errno == EINTR);
    if (got < 0) return TNext::Error;
    if (got == 0) return TNext::EndOfPass;
    frame.Pos = 0;
    frame.End = static_cast<size_t>(got);
  }
  entry = reinterpret_cast<const dirent64*>(frame.Buffer.get() + frame.Pos);
  frame.Pos += entry->d_reclen;
  return TNext::Entry;
}

void TTreeRemover::RemoveEntry(TFrame& frame, const char* name, unsigned char type) {
  if (type != DT_DIR) {
    if (::unlinkat(frame.Fd(), name, 0) == 0) {
      ++Progress.Removed;
      frame.RemovedThisPass = true;
      return;
    }
    if (errno == ENOENT) return;
    if (errno != EISDIR) return Keep(frame, name, errno);
  }
  EnterFolder(frame, name);
}

bool TTreeRemover::EnterFolder(TFrame& frame, const char* name) {
  MakeRoomForDescriptor();
  TOsError error;
  TFolderHandle folder = OpenSubfolder(frame.Folder, name, error);
  if (!folder.IsOpen()) {
    if (error.Value() == ENOENT) return false;
    if (error.Value() == ENOTDIR || error.Value() == ELOOP) {
      // Listed as a folder, a link or a file now: that is what goes, never what it points to.
      if (::unlinkat(frame.Fd(), name, 0) == 0) {
        ++Progress.Removed;
        frame.RemovedThisPass = true;
      } else if (errno != ENOENT) {
        Keep(frame, name, errno);
      }
      return false;
    }
    Keep(frame, name, error.Value());
    return false;
  }
  const int fd = static_cast<int>(folder.NativeHandle());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_dev != ItemDevice || IsMountRoot(fd)) {
    Keep(frame, name, BusyText);
    return false;
  }
  TFrame child;
  child.Folder = std::move(folder);
  child.Device = st.st_dev;
  child.Inode = st.st_ino;
  child.Name = name;
  Frames.push_back(std::move(child));
  return true;
}

// Leaves the innermost folder and removes it from its parent; false when the parent cannot be
// reopened as the same folder (the tree was moved meanwhile): then everything stops.
bool TTreeRemover::EndFolder() {
  TFrame child = std::move(Frames.back());
  Frames.pop_back();
  TFrame& parent = Frames.back();
  if (!parent.Folder.IsOpen()) {
    TOsError error;
    TFolderHandle folder = OpenSubfolder(child.Folder, "..", error);
    struct stat st {};
    if (!folder.IsOpen() || ::fstat(static_cast<int>(folder.NativeHandle()), &st) != 0 || st.st_dev != parent.Device ||
        st.st_ino != parent.Inode) {
      Failures.push_back({PathOf(nullptr), "moved while it was being deleted"});
      return false;
    }
    parent.Folder = std::move(folder);
    parent.Pos = parent.End = 0;  // listed again from the start
  }
  child.Folder.Close();
  const char* name = child.Name.c_str();
  if (child.Incomplete) {
    parent.Kept.insert(child.Name);
    parent.Incomplete = true;
  } else if (::unlinkat(parent.Fd(), name, AT_REMOVEDIR) == 0) {
    ++Progress.Removed;
    parent.RemovedThisPass = true;
  } else if (errno != ENOENT) {
    Keep(parent, name, errno);
  }
  return true;
}

void TTreeRemover::MakeRoomForDescriptor() {
  unsigned open = 0;
  for (const TFrame& f : Frames) open += f.Folder.IsOpen();
  if (open < Budget) return;
  // The outermost open folder is closed; it is reopened through ".." once its subfolder is done.
  for (TFrame& f : Frames)
    if (f.Folder.IsOpen()) {
      f.Folder.Close();
      f.Buffer.reset();
      f.Pos = f.End = 0;
      return;
    }
}

}  // namespace

TRemoveOutcome RemoveTree(const TScannedRoot& root, const std::string& path, TRemoveProgress& progress,
                          std::vector<TRemoveFailure>& failures) {
  TItemFolder item;
  std::string reason;
  switch (ReachItem(root, path, item, reason)) {
    case TReach::Gone: return TRemoveOutcome::AlreadyGone;
    case TReach::Refused: failures.push_back({path, reason}); return TRemoveOutcome::Kept;
    case TReach::Reached: break;
  }
  const char* name = item.Name.c_str();
  if (!S_ISDIR(item.Status.st_mode)) {
    if (::unlinkat(item.Fd(), name, 0) == 0) {
      ++progress.Removed;
      return TRemoveOutcome::Gone;
    }
    if (errno == ENOENT) return TRemoveOutcome::AlreadyGone;
    failures.push_back({path, ErrorText(errno)});
    return TRemoveOutcome::Kept;
  }
  struct stat parent {};
  if (::fstat(item.Fd(), &parent) != 0 || IsMountPoint(item.Fd(), item.Name, item.Status, parent.st_dev)) {
    failures.push_back({path, BusyText});
    return TRemoveOutcome::Kept;
  }
  TOsError error;
  TFolderHandle folder = OpenSubfolder(item.Folder, name, error);
  struct stat st {};
  if (!folder.IsOpen()) {
    if (error.Value() == ENOENT) return TRemoveOutcome::AlreadyGone;
    failures.push_back({path, error.Text()});
    return TRemoveOutcome::Kept;
  }
  if (::fstat(static_cast<int>(folder.NativeHandle()), &st) != 0 || st.st_ino != item.Status.st_ino ||
      st.st_dev != item.Status.st_dev) {
    failures.push_back({path, "changed while it was being deleted"});
    return TRemoveOutcome::Kept;
  }
  const uint64_t before = progress.Removed;
  const bool empty = TTreeRemover(progress, failures, path).EmptyFolder(std::move(folder), st);
  if (empty) {
    if (::unlinkat(item.Fd(), name, AT_REMOVEDIR) == 0) {
      ++progress.Removed;
      return TRemoveOutcome::Gone;
    }
    if (errno == ENOENT) return TRemoveOutcome::Gone;
    failures.push_back({path, ErrorText(errno)});
  }
  return progress.Removed > before ? TRemoveOutcome::Partly : TRemoveOutcome::Kept;
}

}  // namespace tarvelo
