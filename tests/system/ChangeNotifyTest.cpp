// The change notifier on real event streams (inotify and fanotify, on the local disk and on
// tmpfs), the user's watch limit in a user namespace, a storm of deletions larger than the
// kernel's queue, and the decoding of the kernel's records from raw bytes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <fstream>
#include <map>
#include <set>

#include "ExistenceCheck.h"
#include "FanotifyWatcher.h"
#include "InotifyWatcher.h"
#include "NotifyTestSupport.h"
#include "WatchDomains.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// The tests compare flags for equality, so a folder's removal must carry both bits and a file's
// deletion the first one alone.
constexpr uint32_t Deleted = ChangeItemDeleted;
constexpr uint32_t Removed = ChangeItemDeleted | ChangeIsFolder;

std::string Describe(const std::vector<TChangeEvent>& events) {
  std::string text;
  for (const TChangeEvent& e : events) text += std::to_string(e.Flags) + " " + ToUtf8(e.Path) + "\n";
  return text;
}

// Name ends up in the generated test names through BackendName, so it must keep to letters and
// digits, which is what gtest accepts there.
struct TLocation {
  const char* Name;
  fs::path Base;
};

// The order matters to the callers: the existence check test takes the first entry, the local
// disk, and Storm takes the last, which is tmpfs where /dev/shm exists and the local disk
// otherwise.
std::vector<TLocation> Locations() {
  std::vector<TLocation> list{{"LocalDisk", TARVELO_TEST_LOCAL_DIR}};
  if (fs::is_directory("/dev/shm")) list.push_back({"Tmpfs", "/dev/shm"});
  return list;
}

// Whether fanotify can follow whole file systems here (it needs CAP_SYS_ADMIN).
bool FanotifyWorks() {
  // Opening a notification group is the whole probe. On refusal nothing runs after fanotify_init,
  // so errno still holds its reason when SetUp prints it.
  const int fd = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_UNLIMITED_QUEUE, O_RDONLY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// One deletion scenario. Paths are relative to the root ("" is the root itself); the events
// expected are the ones that must come, and every other event must lie below a removed folder.
using TExpected = std::vector<std::pair<uint32_t, std::string>>;
// RunCase calls Prepare before the notifier starts, so the scan sees those files, and Act once it
// is running. A case that sets Then also gets a file root/between, whose deletion separates the
// two steps.
struct TStreamCase {
  const char* Name;
  std::function<void(const TNotifyTree&)> Prepare;
  std::function<void(const TNotifyTree&, const fs::path& root)> Act;
  // Each entry must be matched by an event with exactly these flags and this path. An entry with
  // the folder bit also allows events for anything below that path.
  TExpected Expected;
  // Expected too where folders are known by handle (fanotify), not by their names in the scan.
  TExpected ExpectedByHandle = {};
  // Done once the events of Act have come.
  std::function<void(const fs::path& root)> Then = {};
};

const std::vector<TStreamCase>& StreamCases() {
  // Built once and shared by the tests that walk it. The lambdas capture nothing, so a case
  // carries no state from one run to the next.
  static const std::vector<TStreamCase> cases = {
      {"one of three files",
       [](auto& t) {
         t.File("root/docs/a.txt");
         t.File("root/docs/b.txt");
         t.File("root/docs/c.txt");
       },
       [](auto&, const fs::path& r) { fs::remove(r / "docs/b.txt"); },
       {{Deleted, "docs/b.txt"}}},
      {"one of four files",
       [](auto& t) {
         for (auto n : {"a", "b", "c", "d"}) t.File(std::string("root/four/") + n);
       },
       [](auto&, const fs::path& r) { fs::remove(r / "four/c"); },
       {{Deleted, "four/c"}}},
      {"folder removed with everything in it",
       [](auto& t) {
         // remove_all empties a folder before removing it, so events for x, deeper, y and z may
         // come first. Only the one for big is demanded; the others pass because they lie below
         // it.
         t.File("root/big/sub/x");
         t.File("root/big/sub/deeper/y");
         t.File("root/big/z");
         t.File("root/keep");
       },
       [](auto&, const fs::path& r) { fs::remove_all(r / "big"); },
       {{Removed, "big"}}},
      {"renamed inside the tree",
       [](auto& t) {
         t.File("root/docs/a.txt");
         t.File("root/dir/f");
       },
       [](auto&, const fs::path& r) {
         // A rename counts as the deletion of the old name. The new names are not expected, and
         // dir2 is not below dir, so an event for a2.txt or dir2 fails the case.
         fs::rename(r / "docs/a.txt", r / "docs/a2.txt");
         fs::rename(r / "dir", r / "dir2");
       },
       {{Deleted, "docs/a.txt"}, {Removed, "dir"}}},
      {"moved into a trash folder outside the root",
       [](auto& t) {
         t.File("root/docs/c.txt");
         // The trash folder is a sibling of the root inside the same temporary tree, so the rename
         // stays on one file system and the notifier sees a file leave without seeing it arrive.
         t.Folder("Trash/files");
       },
       [](auto& t, const fs::path& r) { fs::rename(r / "docs/c.txt", t.Path() / "Trash/files/c.txt"); },
       {{Deleted, "docs/c.txt"}}},
      {"outside the root",
       [](auto& t) {
         t.File("outside.txt");
         // The name starts with the text "root" on purpose: a comparison by bare prefix would take
         // rootless/x for something inside the root. With an empty expected list, an event for
         // either item fails the case.
         t.File("rootless/x");
       },
       [](auto& t, const fs::path&) {
         fs::remove(t.Path() / "outside.txt");
         fs::remove_all(t.Path() / "rootless");
       },
       {}},
      {"name that is not UTF-8",
       [](auto& t) {
         // The byte 0xff is not valid UTF-8 and has to survive the way from the kernel's record to
         // the UTF-16 path. The tab and newline below check that control characters pass
         // unchanged.
         t.File("root/bad\xff.txt");
         t.File("root/tab\tnew\nline");
       },
       [](auto&, const fs::path& r) {
         fs::remove(r / "bad\xff.txt");
         fs::remove(r / "tab\tnew\nline");
       },
       {{Deleted, "bad\xff.txt"}, {Deleted, "tab\tnew\nline"}}},
      {"the root itself removed",
       [](auto& t) {
         // The sentinel goes away together with the root here, so RunCase waits for the event of
         // the root itself instead.
         t.File("root/docs/a.txt");
         t.File("root/x");
       },
       [](auto& t, const fs::path&) { fs::remove_all(t.Path() / "root"); },
       {{Removed, ""}}},
      {"the root itself moved away",
       [](auto& t) { t.File("root/x"); },
       [](auto& t, const fs::path&) { fs::rename(t.Path() / "root", t.Path() / "elsewhere"); },
       {{Removed, ""}}},
      // The folder's path was learnt from the first deletion; inotify keeps the scan's name.
      {"deleted inside a folder after it was moved",
       [](auto& t) {
         // Two files are needed: deleting x comes before the move and deleting y after it.
         t.File("root/old/x");
         t.File("root/old/y");
       },
       [](auto&, const fs::path& r) { fs::remove(r / "old/x"); },
       {{Deleted, "old/x"}, {Removed, "old"}},
       {{Deleted, "new/y"}},
       [](const fs::path& r) {
         // With fanotify the second deletion must be reported as new/y. With inotify it may come
         // as old/y, which RunCase accepts because old is already among the removed folders.
         fs::rename(r / "old", r / "new");
         fs::remove(r / "new/y");
       }},
  };
  return cases;
}

// Turns a case's relative path into the text an event should carry: "docs/a.txt" under /t/link
// gives /t/link/docs/a.txt, and an empty one gives the root unchanged, with no slash added.
std::u16string Under(const std::u16string& root, const std::string& relative) {
  if (relative.empty()) return root;
  std::u16string path = root;
  AppendPathName(path, ToUtf16(relative));
  return path;
}

// Whether `path` is `folder` or lies below it.
bool IsAtOrBelow(const std::u16string& path, const std::u16string& folder) {
  // The character after the prefix decides: for the folder /t/dir, the path /t/dir/f has a slash
  // there and matches, while /t/dir2 has a 2 and does not. The size test comes first so that the
  // index stays inside the path.
  return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == u'/');
}

// The parameter pairs the backend to ask for (true for fanotify) with the place where the
// temporary tree is made. A skip in SetUp keeps the test body from running.
class RealStream : public testing::TestWithParam<std::tuple<bool, TLocation>> {
protected:
  bool UseFanotify() const { return std::get<0>(GetParam()); }
  const fs::path& Base() const { return std::get<1>(GetParam()).Base; }
  void SetUp() override {
    if (UseFanotify() && !FanotifyWorks())
      GTEST_SKIP() << "fanotify_init refused (needs CAP_SYS_ADMIN): " << std::strerror(errno);
  }

  // Starts a notifier on `rootText` and checks the backend it chose.
  void StartOn(TCollector& c, const std::u16string& rootText, const fs::path& root) {
    // The folders are listed through the real path, while the events are to be named after
    // rootText. The two differ when the root is reached through a link. The assertions here leave
    // this method only, so callers must check HasFatalFailure before they go on.
    c.Notifier.Start(rootText, ListFolders(root), {UseFanotify()});
    ASSERT_TRUE(c.WaitStarted()) << c.Failure;
    const TNotifyStatus status = c.Notifier.Status();
    ASSERT_FALSE(status.Off) << status.Error;
    // Without this check a silent change to the other backend would let the fanotify tests pass on
    // inotify.
    EXPECT_EQ(status.Fanotify, UseFanotify());
    // Partial coverage would make missing events look like mapping errors later, so each listed
    // folder must be covered from the start.
    EXPECT_EQ(status.Covered, status.Folders);
    // Drops what set-up reported, so that the tests can count events exactly from here on.
    c.Events.clear();
  }

  // Runs one case in a fresh tree: prepare, start, act, wait for a last known event, then compare
  // in both directions. Each expected event must have come, and each event that came must be
  // expected or lie at or below something removed.
  void RunCase(const TStreamCase& sc, bool rootThroughLink) {
    SCOPED_TRACE(sc.Name);
    TNotifyTree tree(Base());
    // Deleted after everything else. Events come in order, so once its event is in, a missing one
    // is truly missing and not merely late.
    tree.File("root/sentinel");
    if (sc.Then) tree.File("root/between");
    sc.Prepare(tree);
    const fs::path root = tree.Path() / "root";
    fs::path rootText = root;
    if (rootThroughLink) {
      rootText = tree.Path() / "link";
      // The link stands beside the root, and the changes are still made through the real path, so
      // the notifier has to translate what the kernel reports into the link's text.
      fs::create_directory_symlink(root, rootText);
    }
    TCollector c;
    StartOn(c, U(rootText), root);
    if (HasFatalFailure()) return;
    sc.Act(tree, root);
    TExpected expectedAll = sc.Expected;
    // Only fanotify is held to these, as the inotify events for the same changes keep the name
    // from the scan.
    if (UseFanotify()) expectedAll.insert(expectedAll.end(), sc.ExpectedByHandle.begin(), sc.ExpectedByHandle.end());
    if (sc.Then) {
      // Events arrive in order: once this deletion is in, so are Act's.
      fs::remove(root / "between");
      ASSERT_TRUE(c.WaitForPath(Under(U(rootText), "between"))) << c.Failure;
      // The helper deletion has to be listed too, or the check for unexpected events below would
      // reject it.
      expectedAll.push_back({Deleted, "between"});
      sc.Then(root);
    }
    // Looked up after Act and Then, because the cases that remove or move the root leave no
    // sentinel to delete. Their last event is the one for the root path itself.
    const bool rootGone = !fs::exists(root);
    const std::u16string last = rootGone ? U(rootText) : Under(U(rootText), "sentinel");
    if (!rootGone) fs::remove(root / "sentinel");
    ASSERT_TRUE(c.WaitForPath(last)) << c.Failure;
    std::vector<std::u16string> removedFolders;
    for (const auto& expected : expectedAll) {
      const std::u16string path = Under(U(rootText), expected.second);
      const uint32_t flags = expected.first;
      // It is enough that one event matches both path and flags, so repeated reports of the same
      // deletion do not fail a case.
      EXPECT_TRUE(
          std::any_of(c.Events.begin(), c.Events.end(), [&](auto& e) { return e.Path == path && e.Flags == flags; }))
          << "missing " << ToUtf8(path) << "\n"
          << Describe(c.Events);
      if (flags & ChangeIsFolder) removedFolders.push_back(path);
    }
    // The sentinel is a file, but listing it here makes its own event acceptable, since a path
    // counts as at or below itself.
    if (!rootGone) removedFolders.push_back(Under(U(rootText), "sentinel"));
    for (const TChangeEvent& e : c.Events) {
      // This direction compares paths alone; the flags of the expected events were checked in the
      // loop above.
      const bool expected = std::any_of(expectedAll.begin(), expectedAll.end(),
                                        [&](auto& x) { return Under(U(rootText), x.second) == e.Path; });
      const bool belowRemoved =
          std::any_of(removedFolders.begin(), removedFolders.end(), [&](auto& f) { return IsAtOrBelow(e.Path, f); });
      EXPECT_TRUE(expected || belowRemoved) << "unexpected " << e.Flags << " " << ToUtf8(e.Path);
    }
  }
};

// A case whose events do not come stops the test: the later ones would only wait as long.
TEST_P(RealStream, DeletionsMapToTheirPaths) {
  for (const TStreamCase& sc : StreamCases())
    if (RunCase(sc, false); HasFatalFailure()) return;
}

// The kernel names folders by their real path; events must come back in the root's own text.
TEST_P(RealStream, RootNamedThroughALink) {
  for (const TStreamCase& sc : StreamCases())
    if (RunCase(sc, true); HasFatalFailure()) return;
}

// An unmount drops the watches on that file system and marks nothing; the notifier must not
// keep the file system busy.
TEST_P(RealStream, UnmountMarksNothing) {
  TNotifyTree tree(Base());
  tree.File("root/sentinel");
  tree.Folder("root/mnt");
  const fs::path root = tree.Path() / "root";
  // Mounting needs privileges a normal run may lack, which is a reason to skip and not to fail.
  if (mount("tarvelo-test", (root / "mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  // Created after the mount, so the folder lies on the tmpfs and the scan hands the notifier a
  // folder on that file system to watch.
  tree.File("root/mnt/inside/f");
  TCollector c;
  StartOn(c, U(root), root);
  if (HasFatalFailure()) return;
  // With flags 0 the kernel refuses with EBUSY while something still holds the file system open,
  // which is exactly what the notifier must not do.
  const int unmounted = umount2((root / "mnt").c_str(), 0);
  // Saved at once, because the second umount2 may overwrite errno before the message is built.
  const int error = errno;
  // A lazy unmount detaches a busy file system anyway, so the mount does not stay behind in the
  // temporary tree when the assertion fails.
  if (unmounted != 0) umount2((root / "mnt").c_str(), MNT_DETACH);
  ASSERT_EQ(unmounted, 0) << "the notifier kept the file system busy: " << std::strerror(error);
  fs::remove(root / "sentinel");
  ASSERT_TRUE(c.WaitForPath(Under(U(root), "sentinel"))) << c.Failure;
  // One event means the sentinel's alone: nothing came for mnt or for the folder inside it.
  EXPECT_EQ(c.Events.size(), 1u) << Describe(c.Events);
}

// A class of its own gives these slow tests their own instantiation, with one location instead of
// all, while they keep the set-up and StartOn.
class Storm : public RealStream {};

// rm -rf of more files than the inotify queue holds (16,384 by default): the reader thread keeps
// up, so every file is reported itself or through a removed folder above it, and nothing overflows.
TEST_P(Storm, AllDeletionsArrive) {
  TNotifyTree tree(Base());
  const fs::path root = tree.Path() / "root";
  std::vector<std::string> files;
  // Three folders of 10,000 files make 30,000 deletions, nearly twice the default queue of 16,384.
  for (int folder = 0; folder < 3; ++folder)
    for (int i = 0; i < 10000; ++i) files.push_back("storm/f" + std::to_string(folder) + "/" + std::to_string(i));
  for (const std::string& f : files) tree.File("root/" + f, 0);
  tree.File("root/sentinel");
  TCollector c;
  StartOn(c, U(root), root);
  if (HasFatalFailure()) return;
  fs::remove_all(root / "storm");
  fs::remove(root / "sentinel");
  ASSERT_TRUE(c.WaitForPath(Under(U(root), "sentinel"))) << c.Failure;
  std::set<std::u16string> seen;
  for (const TChangeEvent& e : c.Events) {
    // An overflow of the kernel's queue shows up as an event with this flag, so its absence tells
    // that the reader kept pace.
    EXPECT_FALSE(e.Flags & ChangeAllFolders) << "the queue overflowed";
    seen.insert(e.Path);
  }
  size_t missing = 0;
  for (const std::string& f : files) {
    // A file may be covered from above: for storm/f1/42 an event for the file, for storm/f1 or for
    // storm will do. It counts as missing when none of the three came.
    const std::string folder = f.substr(0, f.rfind('/'));
    if (!seen.contains(Under(U(root), f)) && !seen.contains(Under(U(root), folder)) &&
        !seen.contains(Under(U(root), "storm")))
      ++missing;
  }
  EXPECT_EQ(missing, 0u);
  // Guards the test itself: if most files were covered by a few folder events, the queue would not
  // have been put under pressure.
  EXPECT_GT(c.Events.size(), 16384u) << "fewer events than the queue holds: not a storm";
}

// Deletions with paths of 3.7 KB while the owner takes nothing: the queue holds no more than its
// bound in bytes (the deletions come to more than twice that), lets what it held go for one
// check of every folder, and queues as before once the owner has taken that.
TEST_P(Storm, LongPathsStopAtTheQueuesBoundInBytes) {
  TNotifyTree tree(Base());
  std::string deep = "root";
  // Fourteen names of 255 letters, each with its slash, add 14 * 256 = 3,584 characters. That
  // keeps the whole path below the 4,096 bytes Linux accepts in one call.
  for (char level = 'a'; level < 'a' + 14; ++level) deep += "/" + std::string(255, level);
  const fs::path folder = tree.Path() / deep;
  constexpr int Files = 20000;
  for (int i = 0; i < Files; ++i) tree.File(deep + "/" + std::to_string(i), 0);
  tree.File("root/sentinel");
  tree.File("root/after");
  const fs::path root = tree.Path() / "root";
  TCollector c;
  StartOn(c, U(root), root);
  if (HasFatalFailure()) return;
  // Nothing is taken from the notifier during this loop; the first wait comes after it, so the
  // events have to pile up in the queue.
  for (int i = 0; i < Files; ++i) fs::remove(folder / std::to_string(i));
  fs::remove(root / "sentinel");
  ASSERT_TRUE(c.WaitForPath(Under(U(root), "sentinel"))) << c.Failure;
  // In UTF-16 the nested part alone takes 3,584 * 2 = 7,168 bytes, above the 7,000 asserted below.
  // The 20,000 paths together then come to more than 143 million bytes.
  const size_t pathBytes = U(folder / "0").size() * sizeof(char16_t);
  ASSERT_GT(pathBytes, 7000u);
  ASSERT_GT(Files * pathBytes, 2 * TChangeNotifier::MaxQueuedBytes);
  EXPECT_LE(c.LargestTakeBytes, TChangeNotifier::MaxQueuedBytes);
  // The flag marks the single event that stands for all those let go; it must name the root, since
  // the check covers every folder.
  const auto sweep = std::find_if(c.Events.begin(), c.Events.end(), [](auto& e) { return e.Flags & ChangeAllFolders; });
  ASSERT_TRUE(sweep != c.Events.end()) << "the queue never let its events go; " << c.Events.size() << " came";
  EXPECT_EQ(sweep->Path, U(root));
  // Fewer events than deleted files shows that the queue really dropped what it held and did not
  // just add the sweep.
  EXPECT_LT(c.Events.size(), size_t(Files));
  c.Events.clear();
  // After the sweep was taken, a single deletion must again arrive as exactly one ordinary event.
  fs::remove(root / "after");
  ASSERT_TRUE(c.WaitForPath(Under(U(root), "after"))) << c.Failure;
  EXPECT_EQ(c.Events.size(), 1u) << Describe(c.Events);
}

// Gives names such as FanotifyOnTmpfs. They must differ for each parameter pair, which they do
// because the backend and the location name both go in.
std::string BackendName(const testing::TestParamInfo<RealStream::ParamType>& info) {
  return std::string(std::get<0>(info.param) ? "Fanotify" : "Inotify") + "On" + std::get<1>(info.param).Name;
}

INSTANTIATE_TEST_SUITE_P(Backends, RealStream,
                         testing::Combine(testing::Values(false, true), testing::ValuesIn(Locations())), BackendName);
// On tmpfs where there is one: deletions are fastest there, and the disk's speed varies.
INSTANTIATE_TEST_SUITE_P(Backends, Storm,
                         testing::Combine(testing::Values(false, true), testing::Values(Locations().back())),
                         BackendName);

// --- The user's watch limit, for real: a user namespace whose limit is 100 watches. ---

bool WriteFile(const char* path, const std::string& text) {
  // The stream buffers the text, so a refusal by the kernel shows only at the flush; testing the
  // stream before it would report success. Short texts also reach /proc in one write, which the id
  // maps require.
  std::ofstream out(path);
  out << text;
  out.flush();
  return bool(out);
}

// Runs in the child, inside its own user namespace: returns what went wrong, or nothing.
std::string WatchLimitScenario(const fs::path& base) {
  // Problems are returned as text and not asserted, because a gtest failure recorded in the forked
  // child would never reach the parent's results.
  TNotifyTree tree(base);
  // Ten folders with 29 subfolders each, plus the root, make 1 + 10 + 290 = 301. The leading zero
  // keeps name order equal to number order, so b05 sorts before b10.
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 29; ++b)
      tree.Folder("root/a" + std::to_string(a) + "/b" + (b < 10 ? "0" : "") + std::to_string(b));
  tree.File("root/a0/b05/watched.txt");
  tree.File("root/a5/b11/unwatched.txt");
  tree.File("root/sentinel");
  const fs::path root = tree.Path() / "root";
  TWatchFolders folders = ListFolders(root);
  // Breadth first, with the folders of each level in name order, as the window lists them.
  TWatchFolders sorted;
  {
    // Each entry holds a folder's path relative to the root and its index in the list, which its
    // subfolders need as their parent on the next round.
    std::vector<std::pair<std::string, uint32_t>> level{{"", TWatchFolders::Root}};
    while (!level.empty()) {
      std::vector<std::pair<std::string, uint32_t>> next;
      for (auto& [rel, index] : level) {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(root / rel))
          if (e.is_directory()) names.push_back(e.path().filename());
        // A directory iterator gives no fixed order, and the order of the list decides which
        // folders get a watch before the limit stops it. Sorting makes the covered set the same on
        // each run.
        std::sort(names.begin(), names.end());
        for (auto& n : names) next.emplace_back(rel.empty() ? n : rel + "/" + n, sorted.Add(index, ToUtf16(n)));
      }
      level = std::move(next);
    }
  }
  if (sorted.Size() != 301) return "tree has " + std::to_string(sorted.Size()) + " folders";
  TCollector c;
  c.Notifier.Start(U(root), std::move(sorted));
  if (!c.WaitStarted()) return c.Failure;
  c.Events.clear();
  const TNotifyStatus s = c.Notifier.Status();
  // Half of 100 watches is 50: the root, the ten folders below it, the 29 of a0 and ten of a1, so
  // 1 + 10 + 29 + 10. The other 251 folders stay uncovered, and the status must say that the limit
  // was the cause.
  if (s.Off || s.Fanotify || !s.WatchLimit || s.Covered != 50 || s.Folders != 301)
    return "status: off " + std::to_string(s.Off) + " fanotify " + std::to_string(s.Fanotify) + " limit " +
           std::to_string(s.WatchLimit) + " covered " + std::to_string(s.Covered) + " of " + std::to_string(s.Folders);
  // Watched: the root, a0 to a9, the 29 folders of a0 and the first ten of a1.
  fs::remove(root / "a0/b05/watched.txt");
  fs::remove_all(root / "a5/b10");            // unwatched, seen through its watched parent
  fs::remove(root / "a5/b11/unwatched.txt");  // unwatched folder: not seen
  fs::remove(root / "sentinel");
  if (!c.WaitForPath(Under(U(root), "sentinel"))) return c.Failure;
  // The list is compared in full and in order, so an event for unwatched.txt would fail the
  // scenario as surely as a missing one.
  const std::vector<TChangeEvent> expected = {{Deleted, Under(U(root), "a0/b05/watched.txt")},
                                              {Removed, Under(U(root), "a5/b10")},
                                              {Deleted, Under(U(root), "sentinel")}};
  if (c.Events.size() != expected.size()) return "events:\n" + Describe(c.Events);
  for (size_t i = 0; i < expected.size(); ++i)
    if (c.Events[i].Flags != expected[i].Flags || c.Events[i].Path != expected[i].Path)
      return "events:\n" + Describe(c.Events);
  return {};
}

// The limit is changed in a forked child, because a process cannot leave a user namespace it has
// entered and the other tests must keep the real limit. The pipe brings back the message, and the
// exit code the verdict: 0 passed, 1 failed, 2 a wait ran out, 77 skipped.
TEST(WatchLimit, StopsAtHalfTheUsersLimitInAUserNamespace) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // Read before the child enters its namespace: there, until the maps are written, getuid and
  // getgid return the overflow id and not the real one.
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    // _exit skips the exit handlers and static destructors, which belong to the parent's copy of
    // the test program and must not run twice.
    auto finish = [&](int code, const std::string& message) {
      [[maybe_unused]] ssize_t n = write(pipeFds[1], message.data(), message.size());
      _exit(code);
    };
    // Refused where user namespaces are off, and in a process with threads (a sanitizer's).
    if (unshare(CLONE_NEWUSER) != 0) finish(77, std::string("unshare: ") + std::strerror(errno));
    // Without privileges the kernel accepts a gid map only after setgroups has been denied, so
    // this comes first.
    WriteFile("/proc/self/setgroups", "deny");
    // Each map has one line of inner id, outer id and count: for user 1000 it is "0 1000 1", which
    // makes the child root inside its namespace. It needs that standing to write the watch limit,
    // so the limit comes last.
    if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
        !WriteFile("/proc/sys/user/max_inotify_watches", "100"))
      finish(77, "cannot set the namespace's watch limit");
    const std::string problem = WatchLimitScenario(TARVELO_TEST_LOCAL_DIR);
    finish(problem.empty() ? 0 : TWaitBound::RanOut ? 2 : 1, problem);
  }
  // The parent must close its own writing end, or the read loop below would never see the end of
  // the pipe.
  close(pipeFds[1]);
  std::string message;
  char buffer[4096];
  // Read to the end before waiting for the child: with a message larger than the pipe holds, the
  // child would block in write while the parent blocked in waitpid.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so a crash in the scenario fails here instead of
  // being read as one of the codes.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot enter a user namespace: " << message;
  // The child set this flag in its own copy of the memory, so the exit code has to carry it over.
  if (WEXITSTATUS(status) == 2) TWaitBound::RanOut = true;  // a wait of the child's ran out
  EXPECT_EQ(WEXITSTATUS(status), 0) << message;
}

// --- The kernel's records from raw bytes. ---

std::string InotifyRecord(int wd, uint32_t mask, const std::string& name, uint32_t padTo = 0) {
  // Builds a record as the kernel lays it out: the fixed header, then the name with zero bytes up
  // to len. "docs" gives a len of 5, "a.txt" padded to 16 gives 16, and an empty name, as in
  // events about the watched folder itself, gives 0.
  std::string body = name;
  if (!name.empty()) body.resize(std::max<size_t>(name.size() + 1, padTo), '\0');
  inotify_event e{};
  e.wd = wd;
  e.mask = mask;
  e.len = uint32_t(body.size());
  return std::string(reinterpret_cast<const char*>(&e), sizeof e) + body;
}

TEST(InotifyMapping, RecordsBecomeEvents) {
  TWatchFolders folders;
  const uint32_t docs = folders.Add(TWatchFolders::Root, u"docs");
  const uint32_t sub = folders.Add(docs, u"sub");
  // One mapper serves all the cases in turn, so their order matters: once the IN_IGNORED case has
  // run, descriptor 3 is dead for the cases after it.
  TInotifyMapper mapper(folders, u"/data");
  mapper.SetWatch(1, TWatchFolders::Root);
  mapper.SetWatch(2, docs);
  mapper.SetWatch(3, sub);
  struct TCase {
    std::string Bytes;
    std::vector<TChangeEvent> Expected;
  };
  // The root has no watched parent, so its own IN_DELETE_SELF and IN_MOVE_SELF must be reported.
  // The cut record is 16 + 4 = 20 bytes shortened to 18, so its len claims two more bytes than
  // there are; the last case is shorter than a header.
  const std::vector<TCase> cases = {
      {InotifyRecord(2, IN_DELETE, "a.txt", 16), {{Deleted, u"/data/docs/a.txt"}}},
      {InotifyRecord(1, IN_DELETE | IN_ISDIR, "docs"), {{Removed, u"/data/docs"}}},
      {InotifyRecord(3, IN_MOVED_FROM, "moved"), {{Deleted, u"/data/docs/sub/moved"}}},
      {InotifyRecord(1, IN_MOVED_FROM | IN_ISDIR, "\xff"), {{Removed, u"/data/\xDCFF"}}},
      {InotifyRecord(1, IN_DELETE_SELF, ""), {{Removed, u"/data"}}},
      {InotifyRecord(1, IN_MOVE_SELF, ""), {{Removed, u"/data"}}},
      {InotifyRecord(2, IN_DELETE_SELF, ""), {}},  // its parent reports it
      {InotifyRecord(3, IN_UNMOUNT, ""), {}},
      {InotifyRecord(9, IN_DELETE, "unknown-watch"), {}},
      {InotifyRecord(-1, IN_Q_OVERFLOW, ""), {{ChangeFolderUpdated | ChangeAllFolders, u"/data"}}},
      // After IN_IGNORED the descriptor stands for nothing.
      {InotifyRecord(3, IN_IGNORED, "") + InotifyRecord(3, IN_DELETE, "late"), {}},
      // A record longer than the buffer ends the walk; the one before it stands.
      {InotifyRecord(2, IN_DELETE, "b") + InotifyRecord(2, IN_DELETE, "cut").substr(0, 18),
       {{Deleted, u"/data/docs/b"}}},
      {std::string(7, '\x01'), {}},
  };
  for (const TCase& tc : cases) {
    std::vector<TChangeEvent> out;
    DecodeInotifyEvents(tc.Bytes, [&](const TInotifyRecord& r) { mapper.Map(r, out); });
    // Fatal, because the loop below indexes both lists by the same position.
    ASSERT_EQ(out.size(), tc.Expected.size()) << Describe(out);
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].Flags, tc.Expected[i].Flags);
      EXPECT_EQ(out[i].Path, tc.Expected[i].Path) << ToUtf8(out[i].Path);
    }
  }
}

// Wraps the info records in an event header whose event_len covers both. A deletion without info
// still has a valid header, and FAN_NOFD is what groups that report by handle get in place of a
// descriptor.
std::string FanotifyRecord(uint64_t mask, const std::string& info) {
  fanotify_event_metadata m{};
  m.vers = FANOTIFY_METADATA_VERSION;
  m.metadata_len = sizeof m;
  m.event_len = uint32_t(sizeof m + info.size());
  m.mask = mask;
  m.fd = FAN_NOFD;
  return std::string(reinterpret_cast<const char*>(&m), sizeof m) + info;
}

// The stated lengths are separate from the data so that a test can make them disagree: handleBytes
// need not match the handle given, and extraLen makes the header claim more than follows. A
// correct record for "a.txt" is 4 + 8 + 8 + 4 + 6 = 30 bytes.
std::string FolderInfo(uint32_t handleBytes, const std::string& handle, const std::string& nameAndZero,
                       int extraLen = 0) {
  std::string body(8, '\x07');  // fsid
  file_handle fh{};
  fh.handle_bytes = handleBytes;
  fh.handle_type = 1;
  body += std::string(reinterpret_cast<const char*>(&fh), sizeof fh) + handle + nameAndZero;
  fanotify_event_info_header h{};
  h.info_type = FAN_EVENT_INFO_TYPE_DFID_NAME;
  h.len = uint16_t(sizeof h + body.size() + extraLen);
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + body;
}

TEST(FanotifyDecoding, RecordsFromRawBytes) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    int Records;
    bool HasFolder;
    std::string FolderName;
  };
  // Two kinds of damage are told apart. A bad info record still yields the event, without a
  // folder; an event cut to 20 of its 24 bytes yields none. The explicit lengths such as 6 are
  // needed because a string built from the literal alone would stop before the zero.
  const std::vector<TCase> cases = {
      {"a deletion", FanotifyRecord(FAN_DELETE, FolderInfo(4, "HHHH", std::string("a.txt\0", 6))), 1, true, "a.txt"},
      {"an overflow", FanotifyRecord(FAN_Q_OVERFLOW, ""), 1, false, ""},
      {"a name without its zero", FanotifyRecord(FAN_DELETE, FolderInfo(4, "HHHH", "a.txt")), 1, false, ""},
      {"a handle longer than its record", FanotifyRecord(FAN_DELETE, FolderInfo(400, "HHHH", std::string("a\0", 2))), 1,
       false, ""},
      {"an info record longer than its event",
       FanotifyRecord(FAN_DELETE, FolderInfo(4, "HHHH", std::string("a\0", 2), 50)), 1, false, ""},
      {"an event longer than the buffer", FanotifyRecord(FAN_DELETE, "").substr(0, 20), 0, false, ""},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    int records = 0;
    DecodeFanotifyEvents(tc.Bytes, [&](const TFanotifyRecord& r) {
      ++records;
      EXPECT_EQ(r.HasFolder, tc.HasFolder);
      if (r.HasFolder) {
        EXPECT_EQ(r.Name, tc.FolderName);
        // The handle is passed on with its file_handle header in front, so 8 + 4 = 12 bytes here.
        EXPECT_EQ(r.Handle.size(), sizeof(file_handle) + 4);
      }
    });
    EXPECT_EQ(records, tc.Records);
  }
  // A broken event header stops the walk, also for the events behind it.
  std::string broken = FanotifyRecord(FAN_DELETE, "");
  // Byte 4 is the version, right after the four bytes of event_len. A wrong version means the
  // layout cannot be relied on, so the intact record behind it is not decoded either.
  broken[4] = char(FANOTIFY_METADATA_VERSION + 1);
  int records = 0;
  DecodeFanotifyEvents(broken + FanotifyRecord(FAN_DELETE, ""), [&](auto&) { ++records; });
  EXPECT_EQ(records, 0);
}

TEST(FanotifyDecoding, CanonicalPathsBackIntoTheRootsText) {
  // Each root pairs the kernel's path with the text shown to the user. The second is the file
  // system's top, where joining must not produce a double slash.
  const TRootPaths data("/srv/data", u"/home/ann/data-link");
  const TRootPaths top("/", u"/");
  struct TCase {
    const TRootPaths& Root;
    std::string Path;
    decltype(TFolderPlace::Kind) Kind;
    std::u16string Text;
  };
  // /srv/database shares the root's prefix but is another folder, so it is outside. /srv, directly
  // above the root, has a kind of its own, and / is further up and just outside. Only places
  // inside the root get a text.
  const std::vector<TCase> cases = {
      {data, "/srv/data", TFolderPlace::Inside, u"/home/ann/data-link"},
      {data, "/srv/data/a/b", TFolderPlace::Inside, u"/home/ann/data-link/a/b"},
      {data, "/srv/data/\xff", TFolderPlace::Inside, u"/home/ann/data-link/\xDCFF"},
      {data, "/srv/database", TFolderPlace::Outside, u""},
      {data, "/srv", TFolderPlace::RootParent, u""},
      {data, "/", TFolderPlace::Outside, u""},
      {top, "/", TFolderPlace::Inside, u"/"},
      {top, "/etc/x", TFolderPlace::Inside, u"/etc/x"},
  };
  for (const TCase& tc : cases) {
    const TFolderPlace place = tc.Root.Place(tc.Path);
    EXPECT_EQ(place.Kind, tc.Kind) << tc.Path;
    EXPECT_EQ(place.Path, tc.Text) << tc.Path;
  }
  EXPECT_EQ(data.RootName(), "data");
}

TEST(WatchDomains, FoldersGoToTheFileSystemTheyLieOn) {
  // The root /srv/data lies on the mount at /srv, so that one comes first in the plan. The mounts
  // at / and /other hold nothing of the root and get no domain, and the two at /srv/data/usb share
  // one, which leaves four.
  const std::vector<TMountPoint> mounts = {
      {1, 0, 8, 1, "/", "/", "ext4", "/dev/sda1"},
      {2, 1, 8, 2, "/", "/srv", "ext4", "/dev/sda2"},
      {3, 2, 8, 3, "/", "/srv/data/usb", "fuseblk", "/dev/sdb1"},
      {4, 3, 0, 40, "/", "/srv/data/usb/inner", "tmpfs", "tmpfs"},
      {5, 1, 0, 41, "/", "/other", "tmpfs", "tmpfs"},
      {6, 2, 0, 42, "/", "/srv/data/unscanned", "tmpfs", "tmpfs"},
      {7, 2, 8, 4, "/", "/srv/data/usb", "ntfs3", "/dev/sdc1"},  // mounted over the first
  };
  TWatchFolders folders;
  const uint32_t usb = folders.Add(TWatchFolders::Root, u"usb");
  const uint32_t docs = folders.Add(TWatchFolders::Root, u"docs");
  // Starts with the name of a mount point but lies beside it, so it must stay in the root's
  // domain.
  const uint32_t usb2 = folders.Add(TWatchFolders::Root, u"usb2");
  const uint32_t usbX = folders.Add(usb, u"x");
  const uint32_t inner = folders.Add(usb, u"inner");
  const uint32_t innerY = folders.Add(inner, u"y");
  const uint32_t docsUsb = folders.Add(docs, u"usb");  // named like a mount point, but is none
  const TDomainPlan plan = PlanDomains("/srv/data", u"/data-link", folders, mounts);
  ASSERT_EQ(plan.Domains.size(), 4u);
  EXPECT_EQ(plan.Domains[0].MountPoint, "/srv");
  EXPECT_EQ(plan.Domains[1].MountPoint, "/srv/data/usb");
  EXPECT_EQ(plan.Domains[2].MountPoint, "/srv/data/usb/inner");
  EXPECT_EQ(plan.Domains[3].MountPoint, "/srv/data/unscanned");
  const std::map<uint32_t, uint16_t> expected = {
      {TWatchFolders::Root, 0}, {usb, 1}, {docs, 0}, {usb2, 0}, {usbX, 1}, {inner, 2}, {innerY, 2}, {docsUsb, 0}};
  // FolderDomain is indexed by the number Add returned. Folder x has no mount of its own and takes
  // the domain of usb, and y likewise that of inner.
  for (auto [folder, domain] : expected)
    EXPECT_EQ(plan.FolderDomain[folder], domain) << ToUtf8(folders.Path(u"/data-link", folder));
  // This mount point is not in the folder list, yet it keeps a domain, with no folders counted in
  // it.
  EXPECT_EQ(plan.Domains[3].FolderCount, 0u);
}

// --- The existence checks on their own thread. ---

TEST(ExistenceChecker, AnswersInOrderAndForgetsWhatWasCleared) {
  TNotifyTree tree(Locations()[0].Base);
  tree.File("file");
  tree.Folder("folder");
  // Declared before the checker, so they are destroyed after it: its callback uses all three by
  // reference, and from another thread, which is why the count is changed under the lock.
  std::mutex lock;
  std::condition_variable woken;
  int wakes = 0;
  TExistenceChecker checker([&] {
    std::lock_guard guard(lock);
    ++wakes;
    woken.notify_one();
  });
  const std::string base = tree.Path().string() + "/";
  // The last field is the expected answer to whether the item is gone. An item of the other kind
  // under the same name counts as gone, as does a path that runs through a file. A check for a
  // link is content with the folder it finds.
  const std::vector<std::tuple<std::string, TItemKind, bool>> checks = {
      {"file", TItemKind::File, false},  {"file", TItemKind::Folder, true},  {"folder", TItemKind::Folder, false},
      {"folder", TItemKind::File, true}, {"missing", TItemKind::Link, true}, {"file/below", TItemKind::File, true},
      {"folder", TItemKind::Link, false}};
  for (size_t i = 0; i < checks.size(); ++i) {
    checker.Check(i, base + std::get<0>(checks[i]), std::get<1>(checks[i]));
    // Flushes after the third and sixth check, so the seventh is still held back and the checker
    // cannot be idle below, however fast its thread is.
    if (i % 3 == 2) checker.Flush();
  }
  EXPECT_FALSE(checker.Idle());
  checker.Flush();
  std::vector<TExistenceChecker::TResult> results;
  while (results.size() < checks.size()) {
    std::unique_lock guard(lock);
    const auto bound = TWaitBound::Now();
    ASSERT_TRUE(TWaitBound::Met(woken.wait_for(guard, bound, [&] { return wakes > 0; })))
        << "no answer within " << bound.count() << " s; " << results.size() << " of " << checks.size() << " came";
    // Reset before the results are taken: an answer that arrives in between raises the count again
    // and the next wait returns at once. Resetting it afterwards could lose that wake.
    wakes = 0;
    guard.unlock();
    for (auto r : checker.TakeResults()) results.push_back(r);
  }
  for (size_t i = 0; i < checks.size(); ++i) {
    EXPECT_EQ(results[i].Tag, i);
    EXPECT_EQ(results[i].Gone, std::get<2>(checks[i])) << std::get<0>(checks[i]);
  }
  // Cleared: nothing asked before comes back.
  for (int i = 0; i < 1000; ++i) checker.Check(100 + i, base + "missing", TItemKind::File);
  checker.Flush();
  checker.Check(2000, base + "missing", TItemKind::File);
  checker.Clear();
  const auto bound = TWaitBound::Now();
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // Waiting for idleness comes before the last look, since results could otherwise still arrive
  // after an early check had found none.
  while (!checker.Idle() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(TWaitBound::Met(checker.Idle())) << "the checker did not finish within " << bound.count() << " s";
  EXPECT_TRUE(checker.TakeResults().empty());
}

// --- The queue between the reader thread and its owner. ---

TEST(NotifierQueue, WakesOncePerNonEmptyQueue) {
  // A wake is due when the queue goes from empty to filled. The second batch finds one event
  // waiting and adds no wake; after the take, the next one does.
  TCollector c;
  c.Notifier.Inject({{Deleted, u"/a"}});
  c.Notifier.Inject({{Deleted, u"/b"}, {Deleted, u"/c"}});
  EXPECT_EQ(c.Wakes, 1);
  EXPECT_EQ(c.Notifier.TakeEvents().size(), 3u);
  c.Notifier.Inject({{Deleted, u"/d"}});
  EXPECT_EQ(c.Wakes, 2);
  c.Notifier.Stop();  // drops what was not taken
  EXPECT_TRUE(c.Notifier.TakeEvents().empty());
  EXPECT_EQ(c.Notifier.QueuedBytes(), 0u);
}

// More than the queue may hold, in batches as the reader thread hands them over: it grows up to
// its bound in bytes and no further, then one check of every folder replaces what it held (the
// set-up's report among it stays), and it queues as before once that was taken.
TEST(NotifierQueue, BoundedInBytes) {
  // The two sizes test both parts of the accounting: with paths of 2 characters the event objects
  // make up most of the bytes, with 3,700 characters, or 7,400 bytes, the paths do.
  struct TCase {
    const char* Name;
    size_t PathLength;
    bool StartedInLastBatch;  // else queued first
  };
  const TCase cases[] = {{"short paths: each event's own share counts", 2, false}, {"paths of 3.7 KB", 3700, true}};
  constexpr size_t Batch = 100;
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TCollector c;
    const std::u16string path = u"/" + std::u16string(tc.PathLength - 1, u'p');
    const TChangeEvent event{Deleted, path};
    const size_t batchBytes = Batch * TChangeNotifier::QueuedBytesOf(event);
    // Queued first, the set-up report is among the oldest events when the queue lets go; in the
    // other case it arrives with the very batch that goes over the bound. It must survive both.
    if (!tc.StartedInLastBatch) c.Notifier.Inject({{ChangeStarted, u"/"}});
    size_t injected = 0, largest = 0;
    for (;;) {
      std::vector<TChangeEvent> batch(Batch, event);
      // Predicts from the notifier's own accounting whether this batch goes over the bound. If it
      // does and the queue still grows, the assertion below ends the loop.
      const bool last = c.Notifier.QueuedBytes() + batchBytes > TChangeNotifier::MaxQueuedBytes;
      if (last && tc.StartedInLastBatch) batch[10] = {ChangeStarted, u"/"};
      const size_t before = c.Notifier.QueuedBytes();
      c.Notifier.Inject(std::move(batch));
      const size_t after = c.Notifier.QueuedBytes();
      ASSERT_LE(after, TChangeNotifier::MaxQueuedBytes);
      // A queue smaller than before the batch has let its events go, which is what the loop is
      // filling it for.
      if (after < before) break;
      ASSERT_FALSE(last) << "over the bound and still growing";
      injected += Batch;
      largest = after;
    }
    // Held: the path bytes and at least the events themselves, up to a few tens of MiB.
    EXPECT_LE(injected * (path.size() * sizeof(char16_t) + sizeof(TChangeEvent)), TChangeNotifier::MaxQueuedBytes);
    EXPECT_LE(injected * path.size() * sizeof(char16_t), size_t(64) << 20);
    // The last size that was kept plus one more batch must exceed the bound, or the queue gave up
    // its events while there was still room.
    EXPECT_GT(largest + batchBytes, TChangeNotifier::MaxQueuedBytes) << "let go early";
    const std::vector<TChangeEvent> taken = c.Notifier.TakeEvents();
    // Just two events remain of all those queued: the set-up report, and after it the check of
    // every folder that replaces the deletions.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].Flags, ChangeStarted);
    EXPECT_EQ(taken[1].Flags, ChangeFolderUpdated | ChangeAllFolders);
    c.Notifier.Inject({event});
    const std::vector<TChangeEvent> again = c.Notifier.TakeEvents();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Path, path);
  }
}

// A failed start is still announced, so the wait succeeds and the failure is read from the status,
// with the system's own wording for ENOENT.
TEST(NotifierQueue, StartFailsOnAMissingRootWithTheSystemsText) {
  TCollector c;
  c.Notifier.Start(u"/nonexistent/tarvelo-root", TWatchFolders());
  ASSERT_TRUE(c.WaitStarted()) << c.Failure;
  const TNotifyStatus s = c.Notifier.Status();
  EXPECT_TRUE(s.Off);
  EXPECT_EQ(s.Error, std::strerror(ENOENT));
}

}  // namespace
