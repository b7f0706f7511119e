// Moving items to the trash: the user's trash made where there was none, names that are not
// UTF-8 (their neighbours untouched), dangling links, folders that became links, file systems
// without a trash.
#include <gtest/gtest.h>
#include <sys/mount.h>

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

}  // namespace

TEST(Trash, ItemsGoToTheUsersTrashByTheirBytes) {
  ASSERT_NE(::access((TestHome() + "/.local").c_str(), F_OK), 0) << "the test needs a home without ~/.local";
  TTempTree tree;
  const std::string item = tree.File("caf\xE9", "latin-1 name");
  // This name holds U+FFFD, which is what a lossy decoding makes of the byte 0xE9. A move that
  // went through decoded text would take this file instead of the item.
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
  // lstat looks at the link itself; stat would follow it to the missing target and fail.
  EXPECT_EQ(::lstat((HomeTrash() + "/files/dangling").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // trash-cli, another reader of the same trash, finds both.
  const TRun list = RunProgram({"trash-list"});
  if (list.Status == -1) GTEST_SKIP() << "trash-list (trash-cli) is not installed";
  // The search stops before the odd byte, so it doesn't depend on how trash-list prints it.
  EXPECT_NE(list.Output.find(tree.Root + "/caf"), std::string::npos) << list.Output;
  EXPECT_NE(list.Output.find(dangling), std::string::npos) << list.Output;

  EXPECT_EQ(MoveToTrash(tree.Root, item, reason), TTrashOutcome::AlreadyGone);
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
