/*
 * Turns fanotify events of whole file systems into change events with paths. MarkFileSystem
 * records a file system by its fsid; Drain reads one buffer, DecodeFanotifyEvents splits it into
 * records, and Map asks Resolve where the record's folder lies. Resolve opens the folder's handle,
 * reads its path through /proc, lets TRootPaths put it in the root's own text and keeps the answer
 * in Places. Open has to succeed before marks are set or events drained.
 */
#include "FanotifyWatcher.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "TextConv.h"
#include "WatchFolders.h"

namespace tarvelo {

namespace {

// Without FAN_ONDIR fanotify would leave out the removal of folders.
constexpr uint64_t EventMask = FAN_DELETE | FAN_MOVED_FROM | FAN_ONDIR;

// A struct file_handle with room for the largest handle, aligned as the calls want it.
struct THandleBuffer {
  // The handle's flexible array begins where Bytes lies, so calls given &h.Header fill Bytes.
  file_handle Header;
  unsigned char Bytes[MAX_HANDLE_SZ];
};

bool ReadFsid(int fd, int32_t fsid[2]) {
  struct statfs st;
  if (fstatfs(fd, &st) != 0) return false;
  std::memcpy(fsid, &st.f_fsid, sizeof(int32_t) * 2);
  return true;
}

// Closes a descriptor at the end of a scope.
struct TFd {
  int Value;
  ~TFd() {
    if (Value >= 0) close(Value);
  }
};

// The handle bytes copied into an aligned buffer; false when they do not form a handle.
bool CopyHandle(std::string_view bytes, THandleBuffer& h) {
  if (bytes.size() < sizeof(file_handle)) return false;
  std::memcpy(&h.Header, bytes.data(), sizeof(file_handle));
  // The size test above keeps the subtraction from wrapping. With an 8-byte header, 20 bytes of
  // input allow a handle of at most 12.
  if (h.Header.handle_bytes > MAX_HANDLE_SZ || h.Header.handle_bytes > bytes.size() - sizeof(file_handle)) return false;
  std::memcpy(h.Bytes, bytes.data() + sizeof(file_handle), h.Header.handle_bytes);
  return true;
}

std::string ReadFdLink(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::string path(PATH_MAX, '\0');
  const ssize_t n = readlink(link, path.data(), path.size());
  // readlink cuts a long path without an error, so a completely filled buffer counts as failure.
  if (n <= 0 || size_t(n) >= path.size()) return {};
  path.resize(size_t(n));
  return path;
}

}  // namespace

// Handle and Name in a record are views into the buffer: onEvent must use or copy them before the
// buffer is read into again.
void DecodeFanotifyEvents(std::string_view buffer, const std::function<void(const TFanotifyRecord&)>& onEvent) {
  constexpr size_t header = sizeof(fanotify_event_metadata);
  while (buffer.size() >= header) {
    fanotify_event_metadata meta;
    std::memcpy(&meta, buffer.data(), header);
    // With a bad length the start of the next event is unknown, so the rest of the buffer is given
    // up. A bad info record further down ends only its own event's infos, and that event is still
    // passed on.
    if (meta.vers != FANOTIFY_METADATA_VERSION || meta.event_len < header || meta.event_len > buffer.size() ||
        meta.metadata_len < header || meta.metadata_len > meta.event_len)
      return;
    TFanotifyRecord record;
    record.Mask = meta.mask;
    record.Fd = meta.fd;
    std::string_view info = buffer.substr(meta.metadata_len, meta.event_len - meta.metadata_len);
    while (info.size() >= sizeof(fanotify_event_info_header)) {
      fanotify_event_info_header h;
      std::memcpy(&h, info.data(), sizeof h);
      if (h.len < sizeof h || h.len > info.size()) break;
      const std::string_view body = info.substr(sizeof h, h.len - sizeof h);
      if (h.info_type == FAN_EVENT_INFO_TYPE_DFID_NAME && body.size() >= sizeof(record.Fsid) + sizeof(file_handle)) {
        std::memcpy(record.Fsid, body.data(), sizeof(record.Fsid));
        file_handle fh;
        std::memcpy(&fh, body.data() + sizeof(record.Fsid), sizeof fh);
        const std::string_view rest = body.substr(sizeof(record.Fsid));
        if (fh.handle_bytes <= rest.size() - sizeof fh) {
          // The handle keeps its header, as CopyHandle expects. With an 8-byte header and 8 handle
          // bytes, Handle is 16 bytes long and the name starts right after it.
          record.Handle = rest.substr(0, sizeof fh + fh.handle_bytes);
          std::string_view name = rest.substr(sizeof fh + fh.handle_bytes);
          const size_t end = name.find('\0');
          if (end != std::string_view::npos) {  // a name runs to its terminating zero
            record.Name = name.substr(0, end);
            record.HasFolder = true;
          }
        }
      }
      info.remove_prefix(h.len);
    }
    onEvent(record);
    buffer.remove_prefix(meta.event_len);
  }
}

// "/home/u" gives the parent "/home" and the name "u"; "/srv" gives "/" and "srv". For "/" both
// stay empty, so Place never answers RootParent.
TRootPaths::TRootPaths(std::string canonicalRoot, std::u16string rootText)
    : Canonical(std::move(canonicalRoot)), RootText(std::move(rootText)) {
  const size_t slash = Canonical.rfind('/');
  if (Canonical != "/" && slash != std::string::npos) {
    ParentPath = slash == 0 ? "/" : Canonical.substr(0, slash);
    Name = Canonical.substr(slash + 1);
  }
}

// The slash test keeps siblings out: root "/data" takes "/data/x" but not "/database". Its index
// is in range, because a path that starts with the root and is not equal to it must be longer.
TFolderPlace TRootPaths::Place(std::string_view path) const {
  TFolderPlace place;
  if (path == Canonical) {
    place.Kind = TFolderPlace::Inside;
    place.Path = RootText;
  } else if (Canonical == "/" ? path.starts_with('/') : path.starts_with(Canonical) && path[Canonical.size()] == '/') {
    place.Kind = TFolderPlace::Inside;
    place.Path = RootText;
    std::u16string rest;
    // Skips the separator too, so "/data/x/y" below "/data" leaves "x/y"; the root "/" is itself
    // the separator.
    AppendUtf16(rest, path.substr(Canonical.size() + (Canonical == "/" ? 0 : 1)));
    AppendPathName(place.Path, rest);
  } else if (!ParentPath.empty() && path == ParentPath) {
    place.Kind = TFolderPlace::RootParent;
  }
  return place;
}

TFanotifyWatcher::~TFanotifyWatcher() {
  if (Fd_ >= 0) close(Fd_);
}

int TFanotifyWatcher::Open() {
  // FAN_NONBLOCK lets Drain find the queue empty and return instead of holding up the reader
  // thread.
  Fd_ = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_UNLIMITED_QUEUE | FAN_NONBLOCK | FAN_CLOEXEC,
                      O_RDONLY | O_CLOEXEC | O_LARGEFILE);
  return Fd_ < 0 ? errno : 0;
}

int TFanotifyWatcher::MarkFileSystem(const std::string& path) {
  TFd folder{open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  TFileSystem fs;
  if (folder.Value < 0) return errno;
  if (!ReadFsid(folder.Value, fs.Fsid)) return errno;
  // Events carry only the fsid, so two entries with the same one could not be told apart.
  if (FindFileSystem(fs.Fsid)) return EEXIST;
  // Events name folders by handle: without the right to open handles they would lead nowhere.
  THandleBuffer h;
  // Goes in as the room available and comes back as the handle's real size.
  h.Header.handle_bytes = MAX_HANDLE_SZ;
  int mountId = 0;
  if (name_to_handle_at(folder.Value, "", &h.Header, &mountId, AT_EMPTY_PATH) != 0) return errno;
  TFd reopened{open_by_handle_at(folder.Value, &h.Header, O_PATH | O_CLOEXEC)};
  if (reopened.Value < 0) return errno;
  if (fanotify_mark(Fd_, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, EventMask, AT_FDCWD, path.c_str()) != 0) return errno;
  // Entered only once the mark stands, so a failed call leaves the list as it was.
  fs.Path = path;
  FileSystems.push_back(std::move(fs));
  return 0;
}

const TFanotifyWatcher::TFileSystem* TFanotifyWatcher::FindFileSystem(const int32_t fsid[2]) const {
  for (const TFileSystem& fs : FileSystems)
    if (fs.Fsid[0] == fsid[0] && fs.Fsid[1] == fsid[1]) return &fs;
  return nullptr;
}

TFolderPlace TFanotifyWatcher::Resolve(const TFileSystem& fs, std::string_view handle) {
  // A handle identifies a folder only within its file system, so the fsid is part of the key.
  std::string key(reinterpret_cast<const char*>(fs.Fsid), sizeof fs.Fsid);
  key.append(handle);
  if (const TFolderPlace* known = Places.Find(key)) return *known;
  THandleBuffer h;
  if (!CopyHandle(handle, h)) return {};
  // No descriptor stays open on a followed file system: that would keep it from being unmounted.
  TFd mount{open(fs.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  int32_t fsid[2];
  // Something else may be mounted at this path by now, and the handle would mean nothing there.
  // Such failures return without an entry in Places, so a later event tries again.
  if (mount.Value < 0 || !ReadFsid(mount.Value, fsid) || fsid[0] != fs.Fsid[0] || fsid[1] != fs.Fsid[1]) return {};
  TFolderPlace place;
  TFd folder{open_by_handle_at(mount.Value, &h.Header, O_PATH | O_CLOEXEC)};
  if (folder.Value < 0) {
    // ESTALE means the folder no longer exists, an answer worth keeping; other errors may pass.
    if (errno != ESTALE) return {};
    place.Kind = TFolderPlace::Gone;  // the folder went before its event was read
  } else {
    // The link first, then the status: a folder still linked after its link was read had that
    // path when it was read. The other order lets a removal in between give "... (deleted)".
    const std::string path = ReadFdLink(folder.Value);
    struct stat st;
    if (fstat(folder.Value, &st) != 0 || st.st_nlink == 0) {
      place.Kind = TFolderPlace::Gone;
    } else {
      if (path.empty()) return {};
      place = Root.Place(path);
    }
  }
  return Places.Put(key, std::move(place));
}

void TFanotifyWatcher::Map(const TFanotifyRecord& r, std::vector<TChangeEvent>& out) {
  if (r.Fd >= 0) close(r.Fd);
  // Comes before the folder test, since an overflow event names no folder and would be dropped
  // there.
  if (r.Mask & FAN_Q_OVERFLOW) {
    out.push_back({ChangeFolderUpdated | ChangeAllFolders, Root.Text()});
    return;
  }
  if (!r.HasFolder || !(r.Mask & (FAN_DELETE | FAN_MOVED_FROM)) || r.Name.empty() || r.Name == ".") return;
  const TFileSystem* fs = FindFileSystem(r.Fsid);
  if (!fs) return;
  const uint32_t folderFlag = (r.Mask & FAN_ONDIR) ? ChangeIsFolder : 0u;
  const TFolderPlace place = Resolve(*fs, r.Handle);
  if (place.Kind == TFolderPlace::Inside) {
    std::u16string path = place.Path, name;
    AppendUtf16(name, r.Name);
    AppendPathName(path, name);
    out.push_back({ChangeItemDeleted | folderFlag, std::move(path)});
  } else if (place.Kind == TFolderPlace::RootParent && r.Name == Root.RootName()) {
    // The root's own removal shows up only in its parent: for root "/home/u", the entry "u" going
    // from "/home" is reported as the root folder deleted.
    out.push_back({ChangeItemDeleted | ChangeIsFolder, Root.Text()});
  }
  // A folder moved elsewhere takes its subtree with it: paths learnt below it are no longer true.
  if ((r.Mask & FAN_MOVED_FROM) && folderFlag) Places.Clear();
}

bool TFanotifyWatcher::Drain(std::vector<TChangeEvent>& out) {
  // Static to keep 64 KiB off the stack, and aligned as the kernel's event structures need.
  alignas(fanotify_event_metadata) static thread_local char buffer[64 * 1024];
  ssize_t n;
  while ((n = read(Fd_, buffer, sizeof buffer)) < 0 && errno == EINTR) {
  }
  // An empty queue (EAGAIN) ends the caller's loop here, as does a read error.
  if (n <= 0) return false;
  DecodeFanotifyEvents(std::string_view(buffer, size_t(n)), [&](const TFanotifyRecord& r) { Map(r, out); });
  // True even if Map reported nothing, because more events may be waiting.
  return true;
}

}  // namespace tarvelo
