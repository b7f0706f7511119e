// Moving items to the trash: the user's trash made where there was none, names that are not
// UTF-8 (their neighbours untouched), dangling links, a scan root or a folder above it swapped
// since the scan (for good too), folders that became links, file systems without a trash.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <functional>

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
  const std::string escaped = text.substr(at + 6, text.find('\n', at + 6) - at - 6);
  std::string path;
  for (size_t i = 0; i < escaped.size(); ++i)
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      path += char(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += escaped[i];
    }
  return path;
}

}  // namespace

TEST(Trash, ItemsGoToTheUsersTrashByTheirBytes) {
  ASSERT_NE(::access((TestHome() + "/.local").c_str(), F_OK), 0) << "the test needs a home without ~/.local";
  TTempTree tree;
  const std::string item = tree.File("caf\xE9", "latin-1 name");
  tree.File("caf\xEF\xBF\xBD", "its neighbour");
  const std::string dangling = tree.Link("dangling", tree.Path("nowhere"));
  std::string reason;
  EXPECT_EQ(MoveToTrash(tree.Root, item, reason), TTrashOutcome::Trashed) << reason;
  EXPECT_EQ(MoveToTrash(tree.Root, dangling, reason), TTrashOutcome::Trashed) << reason;

  EXPECT_FALSE(tree.Exists("caf\xE9"));
  EXPECT_EQ(ReadAll(tree.Path("caf\xEF\xBF\xBD")), "its neighbour");
  EXPECT_EQ(ReadAll(HomeTrash() + "/files/caf\xE9"), "latin-1 name");
  EXPECT_EQ(TrashedPath(HomeTrash() + "/info/caf\xE9.trashinfo"), item);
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
    const char* Victim;    // where the file that was never scanned is now
    const char* Scanned;   // where the scanned item is now; null when it was to go
  };
  const TCase cases[] = {
      {"the root moved, a link in its place", false,
       [&](const TTempTree& t) { move(t, "up/root", "up/root.moved"); link(t, "up/root", "victim"); },
       "victim/item", "up/root.moved/item"},
      {"the root moved, another folder in its place", false,
       [&](const TTempTree& t) { move(t, "up/root", "up/root.moved"); move(t, "victim", "up/root"); },
       "up/root/item", "up/root.moved/item"},
      {"a folder above moved, a link in its place", false,
       [&](const TTempTree& t) { move(t, "up", "up.moved"); link(t, "up", "victim-up"); },
       "victim-up/root/item", "up.moved/root/item"},
      {"a folder above moved, another folder in its place", false,
       [&](const TTempTree& t) { move(t, "up", "up.moved"); move(t, "victim-up", "up"); },
       "up/root/item", "up.moved/root/item"},
      // A link given as the root stands for the folder it led to at the scan, then and now.
      {"the root a link, pointed elsewhere since", true,
       [&](const TTempTree& t) { ::unlink(t.Path("link").c_str()); link(t, "link", "victim"); },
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

TEST(Trash, FoldersThatBecameLinksAndPathsElsewhereAreRefused) {
  TTempTree tree;
  tree.File("elsewhere/victim.txt", "keep me");
  tree.Link("was-folder", tree.Path("elsewhere"));
  std::string reason;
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
  const bool stillThere = ReadAll(mount + "/file.txt") == "on tmpfs";
  ::umount(mount.c_str());
  EXPECT_EQ(run.Outcomes, (std::vector<TDeleteOutcome>{TDeleteOutcome::NoTrash, TDeleteOutcome::Kept}));
  ASSERT_EQ(run.Failures.size(), 1u);
  EXPECT_NE(run.Failures[0].Reason.find("busy"), std::string::npos);
  EXPECT_TRUE(stillThere);
}
