// Writing files without losing any: the dump command and the export never remove or overwrite
// what they did not create, and refuse targets that are not regular files or are the source.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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
  EXPECT_EQ(CliStatus("export '" + (folder / "missing.MFT").string() + "' --source-kind dump -o '" +
                target.string() + "'"),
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
