// Writing files without losing any: the dump command and the export never remove or overwrite
// what they did not create, and refuse targets that are not regular files or are the source.
// A replaced file stays its owner's, links of other users lead nowhere they could not write,
// and neither a signal nor a full disk leaves a temporary file behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "DumpWriter.h"
#include "CaseTableGuard.h"
#include "NtfsFixtures.h"
#include "RecordBuilder.h"
#include "SafeWriter.h"
#include "TestShell.h"
#include "Upcase.h"

using namespace tarvelo;
using namespace tarvelo::test;
namespace fs = std::filesystem;

namespace {

// A fresh folder of its own for each test, so that leftover files can be counted.
fs::path Folder(const std::string& name) {
  const fs::path folder = TempDir() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int CliStatus(const std::string& arguments) {
  return RunShell(std::string(TARVELO_CLI) + " " + arguments + " 2>/dev/null").Status;
}

TEST(SafeWriter, FailedDumpsLeaveAnExistingTargetAsItWas) {
  const TCaseTableGuard caseTable;
  const fs::path folder = Folder("dump-existing");
  const fs::path target = folder / "keep.MFT";
  std::ofstream(target) << "precious";
  fs::permissions(target, fs::perms(0600));
  fs::copy_file(NtfsImages + "basic.img", folder / "cut.img");
  fs::resize_file(folder / "cut.img", 3000 * 4096);  // ends inside the MFT
  for (const fs::path& volume : {folder / "no-such.img", folder / "cut.img"}) {
    EXPECT_THROW(DumpMftFile(volume.string(), target.string()), TEngineError) << volume;
    EXPECT_EQ(ReadAll(target), "precious") << volume;
  }
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"cut.img", "keep.MFT"}));  // no temporary files

  // A dump that succeeds replaces the file and keeps its permissions.
  DumpMftFile(NtfsImages + "basic.img", target.string());
  EXPECT_EQ(ReadAll(target), ReadAll(NtfsImages + "basic.mft"));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"cut.img", "keep.MFT"}));
}

TEST(SafeWriter, TargetsThatAreNotRegularFilesAreRefused) {
  const TCaseTableGuard caseTable;
  const fs::path folder = Folder("dump-special");
  std::vector<fs::path> targets = {folder / "fifo", folder};
  ASSERT_EQ(::mkfifo(targets[0].c_str(), 0644), 0);
  if (::geteuid() == 0) {
    // As root the dump could otherwise replace a device node such as /dev/null.
    targets.push_back(folder / "null");
    ASSERT_EQ(::mknod(targets.back().c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  for (const fs::path& target : targets) {
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    try {
      DumpMftFile(NtfsImages + "basic.img", target.string());
      ADD_FAILURE() << target << " was written";
    } catch (const TEngineError& e) {
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0) << target << " is gone";
    EXPECT_EQ(after.st_mode, before.st_mode) << target;
    EXPECT_EQ(after.st_ino, before.st_ino) << target;
  }
  EXPECT_EQ(Names(folder).size(), targets.size() - 1);  // nothing left behind
}

TEST(SafeWriter, TheSourceIsNeverTheTarget) {
  const TCaseTableGuard caseTable;
  const fs::path folder = Folder("dump-self");
  const fs::path image = folder / "basic.img";
  fs::copy_file(NtfsImages + "basic.img", image);
  fs::create_hard_link(image, folder / "hard.img");
  fs::create_symlink(image, folder / "soft.img");
  const std::string original = ReadAll(image);
  for (const char* name : {"basic.img", "hard.img", "soft.img"}) {
    EXPECT_THROW(DumpMftFile(image.string(), (folder / name).string()), TEngineError) << name;
    EXPECT_TRUE(ReadAll(image) == original) << name;
  }
  // Exporting a dump onto itself, by the command line.
  const fs::path dump = folder / "d.MFT";
  fs::copy_file(NtfsImages + "basic.mft", dump);
  EXPECT_EQ(CliStatus("export '" + dump.string() + "' -o '" + dump.string() + "'"), 1);
  EXPECT_TRUE(ReadAll(dump) == ReadAll(NtfsImages + "basic.mft"));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"basic.img", "d.MFT", "hard.img", "soft.img"}));
}

TEST(SafeWriter, ExportReplacesOnlyOnSuccess) {
  const fs::path folder = Folder("export");
  const fs::path target = folder / "files.txt";
  std::ofstream(target) << "old list";
  // A source that cannot be scanned: the old list stays.
  EXPECT_EQ(
      CliStatus("export '" + (folder / "missing.MFT").string() + "' --source-kind dump -o '" + target.string() + "'"),
      1);
  EXPECT_EQ(ReadAll(target), "old list");
  EXPECT_EQ(CliStatus("export '" + NtfsImages + "c512.mft' -o '" + target.string() + "'"), 0);
  EXPECT_EQ(ReadAll(target).rfind("               5                5            0 2 C:\\\r\n", 0), 0u);
  // A link to the list: the list is replaced, the link stays a link.
  fs::create_symlink(target, folder / "link.txt");
  std::ofstream(target) << "old list";
  EXPECT_EQ(CliStatus("export '" + NtfsImages + "c512.mft' -o '" + (folder / "link.txt").string() + "'"), 0);
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_NE(ReadAll(target), "old list");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"files.txt", "link.txt"}));
}

TEST(SafeWriter, WithoutCommitNothingIsReplaced) {
  const fs::path folder = Folder("abandon");
  const fs::path target = folder / "t.txt";
  std::ofstream(target) << "before";
  {
    TSafeWriter out(target.string());
    std::fputs("half", out.Stream());
    EXPECT_TRUE(fs::exists(out.TemporaryPath()));
  }
  EXPECT_EQ(ReadAll(target), "before");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"t.txt"});
  EXPECT_THROW(TSafeWriter((folder / "no-folder" / "x").string()), TEngineError);
}

}  // namespace

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

bool IsRoot() { return ::geteuid() == 0; }

// Nothing but `names` in the folder: no temporary file was left.
void ExpectOnly(const fs::path& folder, std::vector<std::string> names, const std::string& what) {
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Names(folder), names) << what;
}

TEST(SafeWriter, AReplacedFileKeepsItsOwnerGroupAndMode) {
  if (!IsRoot()) GTEST_SKIP() << "a file of another user needs root";
  const TCaseTableGuard caseTable;
  const fs::path folder = Folder("owner");
  const fs::path target = folder / "users.MFT";
  struct TCase {
    const char* What;
    mode_t Mode;
    std::function<void()> Write;
  };
  const std::string to = " -o " + Quote(target);
  const TCase cases[] = {
      {"dump-mft -o", 0600, [&] { ASSERT_EQ(CliStatus("dump-mft '" + NtfsImages + "basic.img'" + to), 0); }},
      {"export -o", 0640, [&] { ASSERT_EQ(CliStatus("export '" + NtfsImages + "c512.mft'" + to), 0); }},
      {"the window's dump", 0664, [&] { DumpMftFile(NtfsImages + "basic.img", target.string()); }},
      {"Save File List", 0600,
       [&] {
         TSafeWriter out(target.string());
         std::fputs("new list", out.Stream());
         out.Commit();
       }},
  };
  for (const TCase& c : cases) {
    WriteAll(target, "the user's own");
    ASSERT_EQ(::chown(target.c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.Mode), 0);
    c.Write();
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0) << c.What;
    EXPECT_EQ(st.st_uid, Nobody) << c.What;
    EXPECT_EQ(st.st_gid, NoGroup) << c.What;
    EXPECT_EQ(st.st_mode & 07777, c.Mode) << c.What;  // the bits exactly, whatever the mask
    EXPECT_NE(ReadAll(target), "the user's own") << c.What;
    ExpectOnly(folder, {"users.MFT"}, c.What);
  }
}

TEST(SafeWriter, LinksOfOtherUsersLeadOnlyToTheirOwnFiles) {
  // A system folder with a system file and a file that belongs to the user, and the user's own
  // folder with the user's file and a link of the user's that leads to the system file.
  struct TCase {
    const char* What;
    uid_t LinkOwner;
    const char* LinkTo;  // relative to the test's folder
    bool Followed;
  };
  const uid_t self = ::geteuid();
  const TCase cases[] = {
      {"the process's own link to a file", self, "system/system.conf", true},
      {"the process's own link to a file not there yet", self, "system/new.conf", true},
      {"another user's link to a system file", Nobody, "system/system.conf", false},
      {"another user's link to that user's file in that user's folder", Nobody, "home/mine.txt", true},
      {"another user's link to that user's file in a system folder", Nobody, "system/users.txt", false},
      {"another user's link to a file not there", Nobody, "home/missing.txt", false},
      {"the process's own link to another user's link to a system file", self, "home/hop", false},
  };
  for (const TCase& c : cases) {
    if (c.LinkOwner != self && !IsRoot()) continue;  // links of another user need root
    const fs::path folder = Folder("links");
    fs::create_directories(folder / "system");
    fs::create_directories(folder / "home");
    for (const char* file : {"system/system.conf", "system/users.txt", "home/mine.txt"})
      WriteAll(folder / file, "before");
    fs::create_symlink(folder / "system/system.conf", folder / "home/hop");
    if (IsRoot()) {
      for (const char* path : {"home", "home/mine.txt", "system/users.txt", "home/hop"})
        ASSERT_EQ(::lchown((folder / path).c_str(), Nobody, NoGroup), 0) << path;
    }
    const fs::path link = folder / "link";
    fs::create_symlink(folder / c.LinkTo, link);
    ASSERT_EQ(::lchown(link.c_str(), c.LinkOwner, static_cast<gid_t>(-1)), 0);

    bool written = false;
    try {
      TSafeWriter out(link.string());
      std::fputs("after", out.Stream());
      out.Commit();
      written = true;
    } catch (const TEngineError& e) {
      EXPECT_FALSE(c.Followed) << c.What << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("symbolic link of another user"), std::string::npos) << e.what();
    }
    EXPECT_EQ(written, c.Followed) << c.What;
    const fs::path named = fs::weakly_canonical(link);
    if (c.Followed) {
      EXPECT_EQ(ReadAll(named), "after") << c.What;
    } else if (fs::exists(named)) {
      EXPECT_EQ(ReadAll(named), "before") << c.What;
    }
    EXPECT_TRUE(fs::is_symlink(link)) << c.What;
    const bool created = c.Followed && std::string(c.LinkTo) == "system/new.conf";
    ExpectOnly(folder / "system",
               created ? std::vector<std::string>{"new.conf", "system.conf", "users.txt"}
                       : std::vector<std::string>{"system.conf", "users.txt"},
               c.What);
    ExpectOnly(folder / "home", {"hop", "mine.txt"}, c.What);
  }
}

TEST(SafeWriter, FilesGoOnlyWhereTheRealUserMayWrite) {
  if (!IsRoot() || RunShell("command -v setpriv >/dev/null").Status != 0) GTEST_SKIP() << "needs root and setpriv";
  // Root's rights, but started by nobody (as a set-user-ID program would be): only folders that
  // nobody may write in take the export.
  const fs::path folder = Folder("real-user");
  fs::create_directories(folder / "roots");
  fs::create_directories(folder / "nobodys");
  ASSERT_EQ(::chown((folder / "nobodys").c_str(), Nobody, NoGroup), 0);
  struct TCase {
    const char* Folder;
    int Status;
    std::string Out;
  };
  const TCase cases[] = {
      {"roots", 1, "tarvelo-cli: Cannot create " + (folder / "roots/list.txt").string() + ": Permission denied\n"},
      {"nobodys", 0, ""},
  };
  for (const TCase& c : cases) {
    const fs::path target = folder / c.Folder / "list.txt";
    const TRun run = RunShell("setpriv --ruid=" + std::to_string(Nobody) + " " + TARVELO_CLI + " export '" +
                              NtfsImages + "c512.mft' -o " + Quote(target) + " 2>&1");
    EXPECT_EQ(run.Status, c.Status) << c.Folder << ": " << run.Out;
    EXPECT_EQ(run.Out, c.Out) << c.Folder;
    std::vector<std::string> left;
    if (c.Status == 0) left.push_back("list.txt");
    ExpectOnly(folder / c.Folder, left, c.Folder);
  }
}

// A small tmpfs of its own, unmounted at the end.
class TSmallTmpfs {
public:
  explicit TSmallTmpfs(const fs::path& point) : Point(point) {
    Mounted = ::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~TSmallTmpfs() {
    if (Mounted) ::umount2(Point.c_str(), MNT_DETACH);
  }
  TSmallTmpfs(const TSmallTmpfs&) = delete;
  TSmallTmpfs& operator=(const TSmallTmpfs&) = delete;
  bool Mounted = false;

private:
  fs::path Point;
};

TEST(SafeWriter, AFullDiskSaysSo) {
  if (!IsRoot()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path point = Folder("full");
  const TSmallTmpfs tmpfs(point);
  if (!tmpfs.Mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
  const fs::path target = point / "old";
  const std::string to = " -o " + Quote(target), basic = "'" + NtfsImages + "basic";
  const std::string cannotWrite = "Cannot write " + target.string() + ": No space left on device";
  struct TCase {
    std::string Arguments, Message;
  };
  const TCase cases[] = {
      {"export " + basic + ".mft'" + to, cannotWrite},
      {"export " + basic + ".mft' --format ncdu" + to, cannotWrite},
      {"dump-mft " + basic + ".img'" + to, "Could not write the MFT dump: No space left on device"},
  };
  for (const TCase& c : cases) {
    WriteAll(target, "old");
    const TRun run = RunShell(std::string(TARVELO_CLI) + " " + c.Arguments + " 2>&1");
    EXPECT_EQ(run.Status, 1) << c.Arguments;
    EXPECT_EQ(run.Out, "tarvelo-cli: " + c.Message + "\n") << c.Arguments;
    EXPECT_EQ(ReadAll(target), "old") << c.Arguments;
    ExpectOnly(point, {"old"}, c.Arguments);
  }
}

// An ncdu export of 300,000 files in a folder with a long name: the file list that the export
// writes from it takes long enough to catch it while it writes.
fs::path LargeSource() {
  const fs::path path = TempDir() / "large-source.json";
  if (fs::exists(path)) return path;
  std::string json = R"([1,2,{"progname":"test","progver":"1","timestamp":0},[{"name":"/large"},[{"name":")" +
                     std::string(200, 'd') + R"("})";
  char entry[64];
  for (int i = 0; i < 300000; ++i) {
    std::snprintf(entry, sizeof entry, R"(,{"name":"file%07d","asize":1})", i);
    json += entry;
  }
  WriteAll(path, json + "]]]");
  return path;
}

// tarvelo-cli export SOURCE -o TARGET with the three signals at their default action, but for
// `ignored`, which it is started ignoring (as a shell's background job ignores SIGINT).
pid_t StartExport(const fs::path& source, const fs::path& target, int ignored) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, s == ignored ? SIG_IGN : SIG_DFL);
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::execl(TARVELO_CLI, TARVELO_CLI, "export", source.c_str(), "-o", target.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

// Waits until the export has written into its temporary file; false when it ended first (its
// status then in `status`).
bool WaitUntilWriting(pid_t child, const fs::path& folder, int& status) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(child, &status, WNOHANG) == child) return false;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error)) {
      const std::string name = e.path().filename().string();
      if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp" && e.file_size(error) > 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

TEST(SafeWriter, SignalsDuringAnExportLeaveTheOldFileAndNoOther) {
  const fs::path source = LargeSource();
  const fs::path folder = Folder("signals");
  const fs::path target = folder / "list.txt";
  struct TCase {
    int Signal;
    bool Ignored;
  };
  const TCase cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
  for (const TCase& c : cases) {
    const std::string what = std::string(strsignal(c.Signal)) + (c.Ignored ? ", ignored" : "");
    // A try whose export ended before the signal tells nothing: another one then.
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
      WriteAll(target, "old list");
      const pid_t child = StartExport(source, target, c.Ignored ? c.Signal : 0);
      ASSERT_GT(child, 0);
      int status = 0;
      caught = WaitUntilWriting(child, folder, status);
      if (caught) {
        ::kill(child, c.Signal);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
      }
      ExpectOnly(folder, {"list.txt"}, what);
      if (c.Ignored) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": status " << status;
        EXPECT_NE(ReadAll(target), "old list") << what;
      } else if (caught) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << what << ": status " << status;
        EXPECT_EQ(ReadAll(target), "old list") << what;
      }
    }
    EXPECT_TRUE(caught) << what << ": every export ended before it could be signalled";
  }
}

}  // namespace
