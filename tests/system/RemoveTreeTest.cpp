// Deleting for good: links, odd names, folders that became links, what cannot be removed, files
// that vanish meanwhile, mounts inside the tree, deep chains with few descriptors. A scan root
// swapped since the scan: TrashTest.cpp, for both ways of deleting.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "DeleteItems.h"
#include "FileActionsSupport.h"
#include "RemoveTree.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

struct TRemoval {
  TRemoveOutcome Outcome;
  std::vector<TRemoveFailure> Failures;
  uint64_t Removed = 0;
};

// The strings the tests pass become a TScannedRoot at the call, so the root counts as scanned just
// before the removal. Progress is new for each call, which makes Removed the count of this removal
// alone.
TRemoval Remove(const TScannedRoot& root, const std::string& path) {
  TRemoval r;
  TRemoveProgress progress;
  r.Outcome = RemoveTree(root, path, progress, r.Failures);
  r.Removed = progress.Removed;
  return r;
}

// One line for each failure, in the order RemoveTree listed them; it serves as the message of
// failed checks and as the text one test compares.
std::string Failures(const TRemoval& r) {
  std::string text;
  for (const TRemoveFailure& f : r.Failures) text += f.Path + ": " + f.Reason + "\n";
  return text;
}

}  // namespace

TEST(RemoveTree, RemovesEverythingButWhatLinksPointTo) {
  TTempTree tree;
  const std::string outside = tree.File("outside/keep.txt", "precious");
  tree.File("item/a/one.txt");
  tree.File("item/a/b/two.txt");
  tree.File("item/caf\xE9");  // not UTF-8
  // These three bytes are U+FFFD, which a lenient UTF-8 decoder puts in place of the lone \xE9.
  // Names that went through such a conversion would make the two files one.
  tree.File("item/caf\xEF\xBF\xBD", "neighbour");
  tree.File("item/line\nbreak");
  tree.File("item/-leading");
  tree.Link("item/to-outside", tree.Path("outside"));
  tree.Link("item/a/dangling", tree.Path("nowhere"));
  // Opening a fifo for reading can block until a writer comes, so a removal that opened its
  // entries would risk hanging here.
  ASSERT_EQ(::mkfifo(tree.Path("item/fifo").c_str(), 0644), 0);
  tree.Folder("item/empty");

  const TRemoval r = Remove(tree.Root, tree.Path("item"));
  EXPECT_EQ(r.Outcome, TRemoveOutcome::Gone) << Failures(r);
  EXPECT_TRUE(r.Failures.empty());
  // The item, its folders a, a/b and empty, the two text files, the four oddly named files, the
  // two links and the fifo make 13. The file behind to-outside is not among them.
  EXPECT_EQ(r.Removed, 13u);  // every entry and folder, the item too
  EXPECT_FALSE(tree.Exists("item"));
  EXPECT_EQ(ReadAll(outside), "precious");

  // A single file, and one whose name differs from its neighbour's only where UTF-8 fails.
  tree.File("one/caf\xE9");
  tree.File("one/caf\xEF\xBF\xBD");
  // Only the exact bytes may match: the neighbour would be hit, or this file missed, if the path
  // were decoded and encoded again.
  EXPECT_EQ(Remove(tree.Root, tree.Path("one/caf\xE9")).Outcome, TRemoveOutcome::Gone);
  EXPECT_FALSE(tree.Exists("one/caf\xE9"));
  EXPECT_TRUE(tree.Exists("one/caf\xEF\xBF\xBD"));
}

TEST(RemoveTree, PathsItRefusesOrFindsGone) {
  TTempTree tree;
  tree.File("a/b.txt");
  struct TCase {
    std::string Root, Path;
    TRemoveOutcome Outcome;
    const char* Reason;  // part of the failure's reason; empty for none
  };
  const std::string r = tree.Root;
  // The path with "x" after the root starts with the root's text but names a sibling, so a plain
  // prefix comparison would let it in. Dots, doubled slashes and a trailing slash are refused even
  // where they would lead back inside. A name missing at the end or on the way is AlreadyGone,
  // while a file where a folder should be is Kept.
  const TCase cases[] = {
      {"C:", "C:\\Users\\x.txt", TRemoveOutcome::Kept, "not a path on this machine"},
      {r, "a/b.txt", TRemoveOutcome::Kept, "not a path on this machine"},
      {r, "/etc/passwd", TRemoveOutcome::Kept, "not a path inside"},
      {r, r + "x/b.txt", TRemoveOutcome::Kept, "not a path inside"},
      {r, r + "/a/../a/b.txt", TRemoveOutcome::Kept, "not a path inside"},
      {r, r + "/a//b.txt", TRemoveOutcome::Kept, "not a path inside"},
      {r, r + "/a/", TRemoveOutcome::Kept, "not a path inside"},
      {"/", "/", TRemoveOutcome::Kept, "root of the file system"},
      {r, r + "/a/missing.txt", TRemoveOutcome::AlreadyGone, ""},
      {r, r + "/missing/b.txt", TRemoveOutcome::AlreadyGone, ""},
      {r, r + "/a/b.txt/c", TRemoveOutcome::Kept, "no longer a folder"},
  };
  for (const TCase& c : cases) {
    const TRemoval removal = Remove(c.Root, c.Path);
    EXPECT_EQ(removal.Outcome, c.Outcome) << c.Path;
    // A refusal gives exactly one failure, under the path as it was passed; an item already gone
    // gives none.
    if (*c.Reason) {
      ASSERT_EQ(removal.Failures.size(), 1u) << c.Path;
      EXPECT_EQ(removal.Failures[0].Path, c.Path);
      EXPECT_NE(removal.Failures[0].Reason.find(c.Reason), std::string::npos) << removal.Failures[0].Reason;
    } else {
      EXPECT_TRUE(removal.Failures.empty()) << c.Path;
    }
  }
  // Several refused paths would resolve to this file, so its survival shows that they were not
  // tidied up and followed.
  EXPECT_TRUE(tree.Exists("a/b.txt"));

  // A folder scan's root goes as a whole, reached from its parent.
  const std::string root = tree.Folder("scanned");
  tree.File("scanned/x/y.txt");
  // The root is the item here, which the case of "/" above does not allow.
  const TRemoval whole = Remove(root, root);
  EXPECT_EQ(whole.Outcome, TRemoveOutcome::Gone) << Failures(whole);
  EXPECT_FALSE(tree.Exists("scanned"));
}

TEST(RemoveTree, FoldersThatBecameLinksLeadNowhereElse) {
  TTempTree tree;
  tree.File("elsewhere/sub/victim.txt", "keep me");
  tree.File("elsewhere/file.txt", "keep me too");
  // The scan saw real folders here; since then they were replaced by links to elsewhere.
  tree.Link("was-folder", tree.Path("elsewhere"));
  // The two links test different places in a path: was-folder lies on the way to the item, where a
  // link stops the removal, and this one is the last name, where the link itself is removed.
  tree.Link("item", tree.Path("elsewhere"));

  const TRemoval inside = Remove(tree.Root, tree.Path("was-folder/sub/victim.txt"));
  EXPECT_EQ(inside.Outcome, TRemoveOutcome::Kept);
  ASSERT_EQ(inside.Failures.size(), 1u);
  EXPECT_NE(inside.Failures[0].Reason.find("no longer a folder"), std::string::npos);
  // The item itself a link now: the link goes, never what it points to.
  EXPECT_EQ(Remove(tree.Root, tree.Path("item")).Outcome, TRemoveOutcome::Gone);
  EXPECT_FALSE(tree.Exists("item"));
  // Removing the link must not have emptied its target, which holds a subfolder as well as a file.
  EXPECT_EQ(ReadAll(tree.Path("elsewhere/sub/victim.txt")), "keep me");
  EXPECT_EQ(ReadAll(tree.Path("elsewhere/file.txt")), "keep me too");
}

TEST(RemoveTree, WhatCannotBeRemovedStaysAndIsListed) {
  TTempTree tree;
  tree.File("item/free.txt");
  tree.File("item/locked/stuck.txt");
  tree.File("item/locked/stuck2.txt");
  tree.File("item/other/gone.txt");
  // Nothing of it can go: it is kept, not partly removed.
  tree.File("stuck/a.txt");
  tree.Folder("stuck/empty");
  // Root passes over permission bits, so the removal has to run as another user. That user must
  // own the tree, or free.txt could not go either and item would be Kept instead of Partly.
  if (::geteuid() == 0) {  // the tree becomes nobody's, who then cannot write in locked
    ::lchown(tree.Root.c_str(), 65534, 65534);
    for (const auto& e : fs::recursive_directory_iterator(tree.Root)) ::lchown(e.path().c_str(), 65534, 65534);
  }
  ::chmod(tree.Path("item/locked").c_str(), 0555);
  ::chmod(tree.Path("stuck").c_str(), 0555);

  bool skipped = false;
  // The outcomes and failures come back as one text, which is compared whole below.
  const std::string result = RunWithoutRights(
      [&] {
        std::string text;
        for (const char* name : {"item", "stuck"}) {
          TRemoval r = Remove(tree.Root, tree.Path(name));
          // A folder's listing has no fixed order, so the failures are sorted to match the
          // expected text.
          std::sort(r.Failures.begin(), r.Failures.end(),
                    [](const TRemoveFailure& a, const TRemoveFailure& b) { return a.Path < b.Path; });
          text += std::to_string(int(r.Outcome)) + "\n" + Failures(r);
        }
        return text;
      },
      skipped);
  if (skipped) GTEST_SKIP() << "cannot give up root's rights here";
  const std::string item = tree.Path("item"), stuck = tree.Path("stuck");
  // Removing a name needs write permission on its folder, not on the file, so the mode 0555 holds
  // everything directly in locked and stuck. Only the entries that were refused are listed: locked
  // and item stay too, because they are not empty, but get no line of their own.
  EXPECT_EQ(result, std::to_string(int(TRemoveOutcome::Partly)) + "\n" + item +
                        "/locked/stuck.txt: Permission denied\n" + item + "/locked/stuck2.txt: Permission denied\n" +
                        std::to_string(int(TRemoveOutcome::Kept)) + "\n" + stuck + "/a.txt: Permission denied\n" +
                        stuck + "/empty: Permission denied\n");
  EXPECT_FALSE(tree.Exists("item/free.txt"));
  EXPECT_FALSE(tree.Exists("item/other"));
  EXPECT_TRUE(tree.Exists("item/locked/stuck.txt"));
  EXPECT_TRUE(tree.Exists("stuck/a.txt") && tree.Exists("stuck/empty"));
}

TEST(RemoveTree, FilesThatVanishMeanwhileAreNoFailure) {
  // Two removals of one tree at once: each finds many of the names it listed gone already.
  TTempTree tree;
  // With 2000 files the two removals have plenty of time to overlap.
  for (int folder = 0; folder < 4; ++folder)
    for (int file = 0; file < 500; ++file) tree.File("item/d" + std::to_string(folder) + "/f" + std::to_string(file));
  TRemoval removals[2];
  std::atomic<int> ready{0};
  auto remove = [&](TRemoval& r) {
    // Each side reports itself and spins until both have, so neither has finished before the other
    // starts.
    ++ready;
    while (ready < 2) std::this_thread::yield();
    r = Remove(tree.Root, tree.Path("item"));
  };
  std::thread other(remove, std::ref(removals[1]));
  remove(removals[0]);
  other.join();
  for (const TRemoval& r : removals) {
    // The slower side may find the item itself gone, so AlreadyGone is as good as Gone.
    EXPECT_TRUE(r.Outcome == TRemoveOutcome::Gone || r.Outcome == TRemoveOutcome::AlreadyGone) << int(r.Outcome);
    EXPECT_TRUE(r.Failures.empty()) << Failures(r);
  }
  // That is 2000 files, 4 folders and the item, 2005 in all. Counting a name that the other side
  // had taken would bring the sum above it.
  EXPECT_EQ(removals[0].Removed + removals[1].Removed, 4u * 500 + 4 + 1);  // each entry went once
  EXPECT_FALSE(tree.Exists("item"));
}

TEST(RemoveTree, MountsInsideAreNeitherEnteredNorRemoved) {
  TTempTree tree;
  const std::string mount = tree.Folder("item/sub/mnt");
  tree.File("item/sub/file.txt");
  // A bind mount from the same file system has the same device number as the folders around it, so
  // comparing device numbers would not notice it; the tmpfs has a number of its own.
  const std::string bind = tree.Folder("item/bound");
  const std::string source = tree.Folder("bind-source");
  tree.File("bind-source/kept.txt", "bound");
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  // The bind mount may fail on its own; the checks below then expect one failure instead of two.
  const bool bound = ::mount(source.c_str(), bind.c_str(), nullptr, MS_BIND, nullptr) == 0;
  WriteAll(mount + "/inside.txt", "on tmpfs");

  const TRemoval r = Remove(tree.Root, tree.Path("item"));
  const TRemoval direct = Remove(tree.Root, mount);
  // Read while still mounted, since unmounting discards the tmpfs. The checks wait until after the
  // unmounting, because a failed ASSERT leaves the test at once and would leave the mounts behind.
  const bool stillThere = ReadAll(mount + "/inside.txt") == "on tmpfs";
  const bool boundThere = ReadAll(bind + "/kept.txt") == "bound";
  if (bound) ::umount(bind.c_str());
  ::umount(mount.c_str());

  // Partly, because file.txt beside the tmpfs could go. The mount point removed directly is Kept,
  // as nothing of it went.
  EXPECT_EQ(r.Outcome, TRemoveOutcome::Partly);
  ASSERT_EQ(r.Failures.size(), bound ? 2u : 1u) << Failures(r);
  for (const TRemoveFailure& f : r.Failures) EXPECT_NE(f.Reason.find("busy"), std::string::npos);
  EXPECT_EQ(direct.Outcome, TRemoveOutcome::Kept);
  EXPECT_TRUE(stillThere);
  EXPECT_TRUE(!bound || boundThere);
  EXPECT_FALSE(tree.Exists("item/sub/file.txt"));
  EXPECT_TRUE(tree.Exists("bind-source/kept.txt"));
}

TEST(RemoveTree, ChainDeeperThanPathMaxWithFewDescriptors) {
  TTempTree tree;
  // Each level adds 31 bytes to the path, so 200 levels make about 6200, beyond Linux's PATH_MAX
  // of 4096. That is why the chain is built from descriptors, one level relative to the last.
  constexpr int Levels = 200;  // more than the descriptors it keeps open
  const std::string name(30, 'd');
  ASSERT_EQ(::mkdir(tree.Path("chain").c_str(), 0755), 0);
  int fd = ::open(tree.Path("chain").c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < Levels; ++level) {
    // Files before and after the next level in the listing, so that levels are listed again
    // after being reopened.
    for (const char* file : {"f1", "f2", "f3"}) ::close(::openat(fd, file, O_CREAT | O_WRONLY, 0644));
    ::mkdirat(fd, "empty", 0755);
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    // The parent is closed before going on, so building the chain holds at most two of its folders
    // open.
    fd = next;
  }
  ::close(fd);

  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  rlimit low = saved;
  // Only the soft limit drops, to far fewer than the 200 levels; the hard one stays, so the saved
  // limit can be set again without special rights.
  low.rlim_cur = 48;
  ::setrlimit(RLIMIT_NOFILE, &low);
  const TRemoval r = Remove(tree.Root, tree.Path("chain"));
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(r.Outcome, TRemoveOutcome::Gone) << Failures(r);
  // Each level holds three files, the folder empty and the next level, so 200 * 5 and chain itself
  // make 1001.
  EXPECT_EQ(r.Removed, uint64_t(Levels) * 5 + 1);
  EXPECT_FALSE(tree.Exists("chain"));
}

TEST(DeleteItems, ItemsInOrderUntilCancelled) {
  TTempTree tree;
  tree.File("a.txt");
  tree.File("b/c.txt");
  TDeleteRun run;
  run.Root = tree.Root;
  run.Paths = {tree.Path("a.txt"), tree.Path("gone.txt"), tree.Path("b"), "C:\\x"};
  RunDelete(run);
  // One outcome for each path, in the order given. The missing file stops nothing and is no
  // failure; the foreign path is Kept and is the only one listed.
  EXPECT_EQ(run.Outcomes, (std::vector<TDeleteOutcome>{TDeleteOutcome::Gone, TDeleteOutcome::AlreadyGone,
                                                       TDeleteOutcome::Gone, TDeleteOutcome::Kept}));
  // ItemsDone counts paths dealt with, whatever came of them.
  EXPECT_EQ(run.ItemsDone, 4u);
  ASSERT_EQ(run.Failures.size(), 1u);
  EXPECT_EQ(run.Failures[0].Path, "C:\\x");

  tree.File("d.txt");
  TDeleteRun cancelled;
  cancelled.Root = tree.Root;
  cancelled.Paths = {tree.Path("d.txt")};
  // Set before the run starts, so not even the first item is touched and Outcomes stays shorter
  // than Paths.
  cancelled.Progress.Cancel = true;
  RunDelete(cancelled);
  EXPECT_TRUE(cancelled.Outcomes.empty());
  EXPECT_TRUE(tree.Exists("d.txt"));
}
