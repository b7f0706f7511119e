// Moving items to the trash: the user's trash made where there was none, the restore
// information (names that are not UTF-8, their neighbours untouched), dangling links, a scan
// root or a folder above it swapped since the scan (for good too), a folder swapped while items
// are moved, the trash at the top of another file system, folders that became links, file
// systems without a trash.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <thread>

#include "DeleteItems.h"
#include "FileActionsSupport.h"
#include "Trash.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

std::string HomeTrash() { return TestHome() + "/.local/share/Trash"; }

// The Path= line of a trash info file, its %XX escapes decoded.
std::string TrashedPath(const std::string& info) {
  const std::string text = ReadAll(info);
  const size_t at = text.find("\nPath=");
  if (at == std::string::npos) return {};
  // 6 is the length of "\nPath=". If no newline follows, find gives npos and the huge count left
  // after the subtraction is cut by substr to the end of the text.
  const std::string escaped = text.substr(at + 6, text.find('\n', at + 6) - at - 6);
  std::string path;
  for (size_t i = 0; i < escaped.size(); ++i)
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      // "%E9" becomes the single byte 0xE9, so the result can be compared with the raw file name.
      path += char(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += escaped[i];
    }
  return path;
}

// The DeletionDate= line of a trash info file, as a time; -1 when it is missing or malformed.
std::time_t DeletionDate(const std::string& info) {
  const std::string text = ReadAll(info);
  const size_t at = text.find("\nDeletionDate=");
  std::tm local{};
  if (at == std::string::npos) return -1;
  const char* end = ::strptime(text.c_str() + at + 14, "%Y-%m-%dT%H:%M:%S", &local);
  if (!end || *end != '\n') return -1;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

struct stat StatusOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino != 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file system of its own, in an image below the tree, mounted while it lives (needs root and
// mke2fs); Path is empty when it could not be made.
class TLoopMount {
public:
  explicit TLoopMount(const TTempTree& tree) {
    const std::string image = tree.File("fs.img", "");
    const std::string at = tree.Folder("mnt");
    fs::resize_file(image, 8 << 20);
    if (::geteuid() == 0 && RunProgram({"mke2fs", "-q", "-F", image}).Status == 0 &&
        RunProgram({"mount", "-o", "loop", image, at}).Status == 0)
      Path = at;
  }
  ~TLoopMount() {
    if (!Path.empty()) ::umount(Path.c_str());
  }
  std::string Path;
};

}  // namespace

TEST(Trash, ItemsGoToTheUsersTrashByTheirBytes) {
  ASSERT_NE(::access((TestHome() + "/.local").c_str(), F_OK), 0) << "the test needs a home without ~/.local";
  TTempTree tree;
  const std::string item = tree.File("caf\xE9", "latin-1 name");
  tree.File("caf\xEF\xBF\xBD", "its neighbour");
  const std::string dangling = tree.Link("dangling", tree.Path("nowhere"));
  const struct stat checked = StatusOf(item);
  std::string reason;
  const std::time_t before = std::time(nullptr);
  EXPECT_EQ(MoveToTrash(tree.Root, item, reason), TTrashOutcome::Trashed) << reason;
  EXPECT_EQ(MoveToTrash(tree.Root, dangling, reason), TTrashOutcome::Trashed) << reason;

  EXPECT_FALSE(tree.Exists("caf\xE9"));
  EXPECT_EQ(ReadAll(tree.Path("caf\xEF\xBF\xBD")), "its neighbour");
  EXPECT_TRUE(SameFile(StatusOf(HomeTrash() + "/files/caf\xE9"), checked));
  // What the file managers restore it from: its path, escaped to plain ASCII, and the local time.
  const std::string info = HomeTrash() + "/info/caf\xE9.trashinfo";
  EXPECT_EQ(ReadAll(info).rfind("[Trash Info]\nPath=/", 0), 0u) << ReadAll(info);
  EXPECT_EQ(ReadAll(info).find('\xE9'), std::string::npos) << ReadAll(info);
  EXPECT_EQ(TrashedPath(info), item);
  EXPECT_GE(DeletionDate(info), before - 1);
  EXPECT_LE(DeletionDate(info), std::time(nullptr) + 1);
  struct stat st {};
  EXPECT_EQ(::lstat((HomeTrash() + "/files/dangling").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // trash-cli, another reader of the same trash, finds both.
  const TRun list = RunProgram({"trash-list"});
  if (list.Status == -1) GTEST_SKIP() << "trash-list (trash-cli) is not installed";
  EXPECT_NE(list.Output.find(tree.Root + "/caf"), std::string::npos) << list.Output;
  EXPECT_NE(list.Output.find(dangling), std::string::npos) << list.Output;

  EXPECT_EQ(MoveToTrash(tree.Root, item, reason), TTrashOutcome::AlreadyGone);
}

// Here, after the first test of the trash, which wants a home without a trash yet.
TEST(SwappedSinceTheScan, ARootOrAFolderAboveItLeadsNeitherWayOfDeletingElsewhere) {
  auto move = [](const TTempTree& tree, const char* from, const char* to) {
    ASSERT_EQ(::rename(tree.Path(from).c_str(), tree.Path(to).c_str()), 0) << from;
  };
  auto link = [](const TTempTree& tree, const char* at, const char* target) { tree.Link(at, tree.Path(target)); };
  struct TCase {
    const char* Name;
    bool RootThroughLink;  // the scan was given a link to up/root
    std::function<void(const TTempTree&)> Swap;
    const char* Victim;   // where the file that was never scanned is now
    const char* Scanned;  // where the scanned item is now; null when it was to go
  };
  const TCase cases[] = {
      {"the root moved, a link in its place", false,
       [&](const TTempTree& t) {
         move(t, "up/root", "up/root.moved");
         link(t, "up/root", "victim");
       },
       "victim/item", "up/root.moved/item"},
      {"the root moved, another folder in its place", false,
       [&](const TTempTree& t) {
         move(t, "up/root", "up/root.moved");
         move(t, "victim", "up/root");
       },
       "up/root/item", "up/root.moved/item"},
      {"a folder above moved, a link in its place", false,
       [&](const TTempTree& t) {
         move(t, "up", "up.moved");
         link(t, "up", "victim-up");
       },
       "victim-up/root/item", "up.moved/root/item"},
      {"a folder above moved, another folder in its place", false,
       [&](const TTempTree& t) {
         move(t, "up", "up.moved");
         move(t, "victim-up", "up");
       },
       "up/root/item", "up.moved/root/item"},
      // A link given as the root stands for the folder it led to at the scan, then and now.
      {"the root a link, pointed elsewhere since", true,
       [&](const TTempTree& t) {
         ::unlink(t.Path("link").c_str());
         link(t, "link", "victim");
       },
       "victim/item", nullptr},
      {"the root a link, as it was", true, [](const TTempTree&) {}, "victim/item", nullptr},
  };
  for (const bool recycle : {false, true})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (recycle ? ", to the trash" : ", for good"));
      TTempTree tree;
      tree.File("up/root/item", "scanned");
      tree.File("up/root/sub/file", "scanned");
      tree.File("victim/item", "victim");
      tree.File("victim/sub/file", "victim");
      tree.File("victim-up/root/item", "victim");
      tree.File("victim-up/root/sub/file", "victim");
      const std::string path = c.RootThroughLink ? tree.Link("link", tree.Path("up/root")) : tree.Path("up/root");
      TDeleteRun run;
      run.Root = TScannedRoot(path);  // as the scan found it
      run.Recycle = recycle;
      run.Paths = {path + "/item", path + "/sub", path};  // the root itself last
      c.Swap(tree);
      RunDelete(run);

      const TDeleteOutcome expected = c.Scanned ? TDeleteOutcome::Kept : TDeleteOutcome::Gone;
      EXPECT_EQ(run.Outcomes, std::vector<TDeleteOutcome>(3, expected));
      EXPECT_EQ(run.Failures.size(), c.Scanned ? 3u : 0u);
      for (const TRemoveFailure& f : run.Failures)
        EXPECT_EQ(f.Reason, path + " is no longer the folder that was scanned; nothing was deleted");
      EXPECT_EQ(ReadAll(tree.Path(c.Victim)), "victim");
      EXPECT_EQ(ReadAll((fs::path(tree.Path(c.Victim)).parent_path() / "sub/file").string()), "victim");
      if (c.Scanned) EXPECT_EQ(ReadAll(tree.Path(c.Scanned)), "scanned");
      else EXPECT_FALSE(tree.Exists("up/root"));
    }
}

TEST(Trash, AFolderOnTheWaySwappedForALinkMeanwhileSendsNothingElseToTheTrash) {
  // The folder flips between itself and a link to another while items are moved from it: what
  // goes is always the item in the folder that was checked, never the file behind the link.
  TTempTree tree;
  tree.Folder("root/dir");
  tree.Folder("victim");
  const TScannedRoot root(tree.Path("root"));
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) {
      ::rename(tree.Path("root/dir").c_str(), tree.Path("root/dir.real").c_str());
      ::symlink(tree.Path("victim").c_str(), tree.Path("root/dir").c_str());
      ::usleep(50);
      ::unlink(tree.Path("root/dir").c_str());
      ::rename(tree.Path("root/dir.real").c_str(), tree.Path("root/dir").c_str());
      ::usleep(50);
    }
  });
  int trashed = 0, victims = 0;
  for (int i = 0; i < 400; ++i) {
    WriteAll(tree.Path("victim/item"), "victim");
    for (const char* at : {"root/dir/item", "root/dir.real/item"}) WriteAll(tree.Path(at), "scanned");
    std::string reason;
    trashed += MoveToTrash(root, tree.Path("root/dir/item"), reason) == TTrashOutcome::Trashed;
    victims += !tree.Exists("victim/item");
  }
  stop = true;
  swapper.join();
  EXPECT_GT(trashed, 0);
  EXPECT_EQ(victims, 0);
}

TEST(Trash, OnAnotherFileSystemTheTrashAtItsTop) {
  TTempTree tree;
  const TLoopMount mount(tree);
  if (mount.Path.empty()) GTEST_SKIP() << "cannot make and mount a file system here (needs root and mke2fs)";
  const std::string top = mount.Path, uid = std::to_string(::geteuid());
  auto folder = [&](const std::string& name, mode_t mode) {
    ::mkdir((top + "/" + name).c_str(), mode);
    ::chmod((top + "/" + name).c_str(), mode);
  };
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    const char* Trash;  // below the top; null: no trash there
  };
  const TCase cases[] = {
      {"none yet: the user's own is made", [] {}, ".Trash-"},
      {"a shared sticky .Trash: the user's folder in it", [&] { folder(".Trash", 01777); }, ".Trash/"},
      {"a shared .Trash that is not sticky is passed over", [&] { folder(".Trash", 0777); }, ".Trash-"},
      {"a link as .Trash is passed over",
       [&] {
         folder("elsewhere", 01777);
         fs::create_symlink(top + "/elsewhere", top + "/.Trash");
       },
       ".Trash-"},
      {"another user's folder in the shared .Trash is passed over",
       [&] {
         folder(".Trash", 01777);
         folder(".Trash/" + uid, 0700);
         ::chown((top + "/.Trash/" + uid).c_str(), 65534, 65534);
       },
       ".Trash-"},
      {"the user's own a link: no trash",
       [&] {
         folder("elsewhere", 0700);
         fs::create_symlink(top + "/elsewhere", top + "/.Trash-" + uid);
       },
       nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const std::string& name : std::vector<std::string>{".Trash", ".Trash-" + uid, "elsewhere"})
      if (::unlink((top + "/" + name).c_str()) != 0) RemoveAt(AT_FDCWD, (top + "/" + name).c_str());
    c.Prepare();
    const std::string item = tree.File("mnt/dir/caf\xE9", c.Name);
    const struct stat checked = StatusOf(item);
    std::string reason;
    const TTrashOutcome outcome = MoveToTrash(tree.Root, item, reason);
    if (!c.Trash) {
      EXPECT_EQ(outcome, TTrashOutcome::NoTrash) << reason;
      EXPECT_EQ(ReadAll(item), c.Name);
      EXPECT_TRUE(fs::is_empty(top + "/elsewhere"));
      continue;
    }
    EXPECT_EQ(outcome, TTrashOutcome::Trashed) << reason;
    const std::string trash = top + "/" + c.Trash + uid;
    EXPECT_FALSE(tree.Exists("mnt/dir/caf\xE9"));
    EXPECT_TRUE(SameFile(StatusOf(trash + "/files/caf\xE9"), checked)) << trash;
    EXPECT_EQ(TrashedPath(trash + "/info/caf\xE9.trashinfo"), item);
    EXPECT_EQ(StatusOf(trash).st_mode & 07777, 0700u);
    if (fs::exists(top + "/elsewhere")) {
      EXPECT_TRUE(fs::is_empty(top + "/elsewhere"));
    }
    // trash-cli, another reader of the same trash, finds it there.
    const TRun list = RunProgram({"trash-list"});
    if (list.Status != -1) {
      EXPECT_NE(list.Output.find(tree.Root + "/mnt/dir/caf"), std::string::npos) << list.Output;
    }
  }
}

TEST(Trash, FoldersThatBecameLinksAndPathsElsewhereAreRefused) {
  TTempTree tree;
  tree.File("elsewhere/victim.txt", "keep me");
  tree.Link("was-folder", tree.Path("elsewhere"));
  std::string reason;
  // Here the link is among the parents of the item, so the path leads into another folder. A link
  // that is itself the item is moved, as the dangling one in the test above shows.
  EXPECT_EQ(MoveToTrash(tree.Root, tree.Path("was-folder/victim.txt"), reason), TTrashOutcome::Kept);
  EXPECT_NE(reason.find("no longer a folder"), std::string::npos) << reason;
  EXPECT_EQ(MoveToTrash(tree.Root, "C:\\victim.txt", reason), TTrashOutcome::Kept);
  EXPECT_EQ(ReadAll(tree.Path("elsewhere/victim.txt")), "keep me");
}

TEST(Trash, AFileSystemWithoutTrashIsSaidSoAndMountPointsStay) {
  TTempTree tree;
  const std::string mount = tree.Folder("tmpfs");
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  WriteAll(mount + "/file.txt", "on tmpfs");
  TDeleteRun run;
  run.Root = tree.Root;
  run.Paths = {mount + "/file.txt", mount};
  run.Recycle = true;
  RunDelete(run);
  // Read while the tmpfs is mounted, as its contents vanish with it. The unmount then comes before
  // the checks, so a failed one can't leave the mount behind.
  const bool stillThere = ReadAll(mount + "/file.txt") == "on tmpfs";
  ::umount(mount.c_str());
  EXPECT_EQ(run.Outcomes, (std::vector<TDeleteOutcome>{TDeleteOutcome::NoTrash, TDeleteOutcome::Kept}));
  // The file without a trash has an outcome but no entry here; the one failure belongs to the
  // mount point.
  ASSERT_EQ(run.Failures.size(), 1u);
  EXPECT_NE(run.Failures[0].Reason.find("busy"), std::string::npos);
  EXPECT_TRUE(stillThere);
}
