#pragma once
// Folder watches through inotify: one watch per folder, deletions and moves out of it reported
// with the folder's path and the name, the root's own removal, lost events as one overflow.
#include "ChangeEvent.h"
#include "WatchFolders.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

// One event as the kernel queues it.
struct TInotifyRecord {
  int Wd = -1;
  uint32_t Mask = 0;
  std::string_view Name;  // empty for events on the watched folder itself
};

// Splits a buffer read from an inotify descriptor into its events. A record that claims more
// bytes than the buffer holds ends the walk.
void DecodeInotifyEvents(std::string_view buffer, const std::function<void(const TInotifyRecord&)>& onEvent);

// Which folder each watch descriptor stands for, and the events those records mean.
class TInotifyMapper {
public:
  TInotifyMapper(const TWatchFolders& folders, std::u16string_view root) : Folders(folders), Root(root) {}
  void SetWatch(int wd, uint32_t folder);
  bool HasWatch(int wd) const;
  void Map(const TInotifyRecord& record, std::vector<TChangeEvent>& out);
  size_t MemoryBytes() const { return FolderOfWatch.capacity() * sizeof(uint32_t); }

private:
  static constexpr uint32_t NoFolder = UINT32_MAX;
  const std::u16string& FolderPath(uint32_t folder);

  const TWatchFolders& Folders;
  std::u16string Root;
  std::vector<uint32_t> FolderOfWatch;  // by watch descriptor (the kernel hands them out in order)
  uint32_t LastFolder = NoFolder;       // events come in runs from one folder
  std::u16string LastPath;
};

class TInotifyWatcher {
public:
  TInotifyWatcher(const TWatchFolders& folders, std::u16string_view root) : Mapper(folders, root) {}
  ~TInotifyWatcher();
  TInotifyWatcher(const TInotifyWatcher&) = delete;
  TInotifyWatcher& operator=(const TInotifyWatcher&) = delete;

  int Open();  // 0 or errno
  int Fd() const { return Fd_; }
  // 0, or errno: ENOSPC when the user's watch limit is reached.
  int AddWatch(uint32_t folder, const std::string& path);
  uint64_t WatchCount() const { return Watches; }
  // Reads one buffer of what is queued, without blocking; false when nothing was.
  bool Drain(std::vector<TChangeEvent>& out);
  size_t MemoryBytes() const { return Mapper.MemoryBytes(); }

private:
  int Fd_ = -1;
  uint64_t Watches = 0;
  TInotifyMapper Mapper;
};

// Half of the smaller of the user's two inotify watch limits (other programs of the user share
// them); no limit when neither can be read.
uint64_t InotifyWatchBudget();

}  // namespace tarvelo
