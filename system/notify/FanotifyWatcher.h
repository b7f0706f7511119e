#pragma once
// Whole file systems followed through fanotify: each deletion or move away arrives with the
// handle of the folder it happened in and the name, and the handle is turned into that folder's
// path. Events outside the root are dropped, except the root's own removal from its parent.
#include "ChangeEvent.h"
#include "HandleCache.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

struct TFanotifyRecord {
  uint64_t Mask = 0;
  int Fd = -1;             // FAN_NOFD when events report handles
  bool HasFolder = false;  // a folder handle with a name came with the event
  int32_t Fsid[2] = {0, 0};
  std::string_view Handle;  // a struct file_handle: its header and handle bytes
  std::string_view Name;
};

// Splits a buffer read from a fanotify descriptor into its events. Records whose lengths do
// not fit the buffer end the walk; info records that do not fit their event are ignored.
void DecodeFanotifyEvents(std::string_view buffer, const std::function<void(const TFanotifyRecord&)>& onEvent);

// Where a folder lies, given its canonical path.
struct TFolderPlace {
  enum { Outside, Inside, RootParent, Gone } Kind = Outside;
  std::u16string Path;  // Inside: the folder's path in the root's own text
};

// Canonical paths (as the kernel gives them) against the root, and back into the root's text.
class TRootPaths {
public:
  TRootPaths(std::string canonicalRoot, std::u16string rootText);
  TFolderPlace Place(std::string_view canonical) const;
  std::string_view RootName() const { return Name; }
  const std::u16string& Text() const { return RootText; }

private:
  std::string Canonical, ParentPath, Name;
  std::u16string RootText;
};

class TFanotifyWatcher {
public:
  explicit TFanotifyWatcher(TRootPaths root) : Root(std::move(root)) {}
  ~TFanotifyWatcher();
  TFanotifyWatcher(const TFanotifyWatcher&) = delete;
  TFanotifyWatcher& operator=(const TFanotifyWatcher&) = delete;

  int Open();  // 0 or errno (EPERM without the right to follow whole file systems)
  int Fd() const { return Fd_; }
  // Follows the whole file system of the folder at `path`, once a folder handle of it is seen
  // to lead back to the folder. 0 or errno; EEXIST when that file system is already followed.
  int MarkFileSystem(const std::string& path);
  // Reads one buffer of what is queued, without blocking; false when nothing was.
  bool Drain(std::vector<TChangeEvent>& out);

private:
  struct TFileSystem {
    int32_t Fsid[2];
    std::string Path;  // a folder of it inside the tree, opened again for each handle
  };
  const TFileSystem* FindFileSystem(const int32_t fsid[2]) const;
  TFolderPlace Resolve(const TFileSystem& fs, std::string_view handle);
  void Map(const TFanotifyRecord& record, std::vector<TChangeEvent>& out);

  int Fd_ = -1;
  TRootPaths Root;
  std::vector<TFileSystem> FileSystems;
  THandleCache<TFolderPlace> Places{4096};
};

}  // namespace tarvelo
