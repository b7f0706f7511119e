#include "TrashFolder.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ItemFolder.h"
#include "platform/MountTable.h"

namespace tarvelo {

namespace {

constexpr int PathFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int MaxLevels = 4096;  // folders passed on the way up to the top of a mount

int FdOf(const TFolderHandle& folder) { return static_cast<int>(folder.NativeHandle()); }
std::string ErrorText() { return TOsError::Last().Text(); }

TTrashFind Say(std::string& reason, TTrashFind outcome, std::string text) {
  reason = std::move(text);
  return outcome;
}

// The folder name in parent, made (mode 0700) when missing. On a shared file system it must be
// this user's own: a folder that another user made in its place is not used.
TFolderHandle OwnFolder(int parentFd, const char* name, bool shared) {
  if (::mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) return {};
  TFolderHandle folder = TFolderHandle::Adopt(::openat(parentFd, name, PathFlags));
  struct stat st {};
  if (!folder.IsOpen() || ::fstat(FdOf(folder), &st) != 0 || (shared && st.st_uid != ::geteuid())) return {};
  return folder;
}

TTrashFind OpenParts(int trashFd, bool shared, TTrashFolder& trash, std::string& reason, const std::string& path) {
  trash.Info = OwnFolder(trashFd, "info", shared);
  trash.Files = OwnFolder(trashFd, "files", shared);
  if (trash.Info.IsOpen() && trash.Files.IsOpen()) return TTrashFind::Found;
  return Say(reason, TTrashFind::None, "the trash folder " + path + " cannot be used");
}

// The top of the mount that holds the open folder folderFd (on device).
TFolderHandle MountTop(int folderFd, dev_t device) {
  TFolderHandle at = TFolderHandle::Adopt(::openat(folderFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0; at.IsOpen() && level < MaxLevels; ++level) {
    if (IsMountRoot(FdOf(at))) return at;
    TFolderHandle up = TFolderHandle::Adopt(::openat(FdOf(at), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat here {
    }, above{};
    if (!up.IsOpen() || ::fstat(FdOf(up), &above) != 0 || ::fstat(FdOf(at), &here) != 0) return {};
    if (above.st_dev != device || above.st_ino == here.st_ino) return at;  // no mount flag, or at "/"
    at = std::move(up);
  }
  return {};
}

// Where the mount whose top is topFd is mounted; empty when the mount table does not say.
std::string MountPath(int topFd) {
  struct statx sx {};
  if (::statx(topFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID)) return {};
  for (const TMountPoint& mount : ReadMountTable())
    if (uint64_t(mount.MountId) == sx.stx_mnt_id) return mount.MountPoint;
  return {};
}

// Whether the desktop keeps a trash on the file system mounted at path: never on the system's
// own mounts (memory-backed and virtual ones, "/", /boot, ...) nor where the mount asks for none.
bool TrashAllowedAt(const std::string& path) {
  GUnixMountEntry* mount = g_unix_mount_at(path.c_str(), nullptr);
  if (!mount) return false;
  const char* options = g_unix_mount_get_options(mount);
  const bool allowed = !g_unix_mount_is_system_internal(mount) && !(options && std::strstr(options, "x-gvfs-notrash"));
  g_unix_mount_free(mount);
  return allowed;
}

TTrashFind TopTrash(int folderFd, dev_t device, TTrashFolder& trash, std::string& reason) {
  const TFolderHandle top = MountTop(folderFd, device);
  const std::string where = top.IsOpen() ? MountPath(FdOf(top)) : std::string();
  if (where.empty()) return Say(reason, TTrashFind::None, "the top of its file system could not be found");
  if (!TrashAllowedAt(where))
    return Say(reason, TTrashFind::None, "the file system mounted at " + where + " keeps no trash");
  const std::string uid = std::to_string(::geteuid());
  // A shared .Trash counts only as a sticky folder (where nobody removes another's files).
  TFolderHandle folder;
  const TFolderHandle shared = TFolderHandle::Adopt(::openat(FdOf(top), ".Trash", PathFlags));
  struct stat st {};
  if (shared.IsOpen() && ::fstat(FdOf(shared), &st) == 0 && (st.st_mode & S_ISVTX))
    folder = OwnFolder(FdOf(shared), uid.c_str(), true);
  const std::string name = folder.IsOpen() ? ".Trash/" + uid : ".Trash-" + uid;
  if (!folder.IsOpen()) folder = OwnFolder(FdOf(top), name.c_str(), true);
  const std::string path = (where == "/" ? "" : where) + "/" + name;
  if (!folder.IsOpen()) return Say(reason, TTrashFind::None, "no trash folder can be made as " + path);
  return OpenParts(FdOf(folder), true, trash, reason, path);
}

}  // namespace

TTrashFind FindTrashFolder(int folderFd, dev_t device, TTrashFolder& trash, std::string& reason) {
  struct stat st {};
  if (::stat(g_get_home_dir(), &st) == 0 && st.st_dev == device) {
    const std::string path = std::string(g_get_user_data_dir()) + "/Trash";
    if (g_mkdir_with_parents(path.c_str(), 0700) != 0)
      return Say(reason, TTrashFind::Failed, "the trash folder " + path + " cannot be made: " + ErrorText());
    const TFolderHandle home = TFolderHandle::Adopt(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!home.IsOpen())
      return Say(reason, TTrashFind::Failed, "the trash folder " + path + " cannot be opened: " + ErrorText());
    if (::fstat(FdOf(home), &st) == 0 && st.st_dev == device) return OpenParts(FdOf(home), false, trash, reason, path);
    // The user's trash lies on another file system: the one at the top of the item's is used.
  }
  return TopTrash(folderFd, device, trash, reason);
}

}  // namespace tarvelo
