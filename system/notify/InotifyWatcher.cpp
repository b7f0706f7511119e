#include "InotifyWatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

#include "TextConv.h"

namespace tarvelo {

namespace {

constexpr uint32_t WatchMask = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Watch descriptors count up from 1 for each inotify instance; anything far above the number of
// watches placed is not one of ours.
constexpr int MaxWatchDescriptor = 1 << 28;

uint64_t ReadLimit(const char* file) {
  std::ifstream in(file);
  uint64_t value = 0;
  return in >> value ? value : UINT64_MAX;
}

}  // namespace

void DecodeInotifyEvents(std::string_view buffer, const std::function<void(const TInotifyRecord&)>& onEvent) {
  constexpr size_t header = sizeof(inotify_event);
  while (buffer.size() >= header) {
    inotify_event event;
    std::memcpy(&event, buffer.data(), header);
    if (event.len > buffer.size() - header) return;
    std::string_view name = buffer.substr(header, event.len);
    name = name.substr(0, std::min(name.size(), name.find('\0')));  // the kernel pads with zeros
    onEvent({event.wd, event.mask, name});
    buffer.remove_prefix(header + event.len);
  }
}

void TInotifyMapper::SetWatch(int wd, uint32_t folder) {
  if (wd < 0 || wd >= MaxWatchDescriptor) return;
  if (size_t(wd) >= FolderOfWatch.size()) FolderOfWatch.resize(size_t(wd) + 1, NoFolder);
  // The same folder seen twice (a bind mount inside the tree) keeps its first path.
  if (FolderOfWatch[wd] == NoFolder) FolderOfWatch[wd] = folder;
}

bool TInotifyMapper::HasWatch(int wd) const {
  return wd >= 0 && size_t(wd) < FolderOfWatch.size() && FolderOfWatch[wd] != NoFolder;
}

const std::u16string& TInotifyMapper::FolderPath(uint32_t folder) {
  if (folder != LastFolder) {
    LastPath = Folders.Path(Root, folder);
    LastFolder = folder;
  }
  return LastPath;
}

void TInotifyMapper::Map(const TInotifyRecord& r, std::vector<TChangeEvent>& out) {
  if (r.Mask & IN_Q_OVERFLOW) {
    out.push_back({ChangeFolderUpdated | ChangeAllFolders, Root});
    return;
  }
  if (!HasWatch(r.Wd)) return;
  const uint32_t folder = FolderOfWatch[r.Wd];
  if (r.Mask & IN_IGNORED) {  // the folder went, or its file system was unmounted
    FolderOfWatch[r.Wd] = NoFolder;
    if (folder == LastFolder) LastFolder = NoFolder;
    return;
  }
  if ((r.Mask & (IN_DELETE | IN_MOVED_FROM)) && !r.Name.empty()) {
    std::u16string path = FolderPath(folder);
    std::u16string name;
    AppendUtf16(name, r.Name);
    AppendPathName(path, name);
    out.push_back({ChangeItemDeleted | ((r.Mask & IN_ISDIR) ? ChangeIsFolder : 0u), std::move(path)});
    return;
  }
  // Any other folder's removal is reported by its parent's watch, under the name it had there.
  if ((r.Mask & (IN_DELETE_SELF | IN_MOVE_SELF)) && folder == TWatchFolders::Root)
    out.push_back({ChangeItemDeleted | ChangeIsFolder, Root});
}

TInotifyWatcher::~TInotifyWatcher() {
  if (Fd_ >= 0) close(Fd_);
}

int TInotifyWatcher::Open() {
  Fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return Fd_ < 0 ? errno : 0;
}

int TInotifyWatcher::AddWatch(uint32_t folder, const std::string& path) {
  // Links below the root are never entered; the root is taken as the user named it.
  const uint32_t follow = folder == TWatchFolders::Root ? 0 : IN_DONT_FOLLOW;
  const int wd = inotify_add_watch(Fd_, path.c_str(), WatchMask | follow);
  if (wd < 0) return errno;
  if (!Mapper.HasWatch(wd)) ++Watches;
  Mapper.SetWatch(wd, folder);
  return 0;
}

bool TInotifyWatcher::Drain(std::vector<TChangeEvent>& out) {
  alignas(inotify_event) static thread_local char buffer[64 * 1024];
  ssize_t n;
  while ((n = read(Fd_, buffer, sizeof buffer)) < 0 && errno == EINTR) {
  }
  if (n <= 0) return false;  // EAGAIN: nothing more queued
  DecodeInotifyEvents(std::string_view(buffer, size_t(n)), [&](const TInotifyRecord& r) { Mapper.Map(r, out); });
  return true;
}

uint64_t InotifyWatchBudget() {
  const uint64_t limit =
      std::min(ReadLimit("/proc/sys/fs/inotify/max_user_watches"), ReadLimit("/proc/sys/user/max_inotify_watches"));
  return limit == UINT64_MAX ? UINT64_MAX : limit / 2;
}

}  // namespace tarvelo
