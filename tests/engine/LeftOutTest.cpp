// What folder scans leave out on purpose: the kernel's file systems mounted below the root, every
// other mount with --one-file-system, and the items that exclusions name (compared with find's
// -prune on the same tree, for folder scans and for the ncdu import of the same tree).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "NcduExport.h"
#include "NtfsFixtures.h"
#include "RemoveAt.h"
#include "SourceKind.h"
#include "TestShell.h"
#include "TextConv.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using namespace tarvelo::test;

namespace {

struct TLeftOutTree {
  TLeftOutTree() {
    std::string path = (fs::temp_directory_path() / "tarvelo-leftout-XXXXXX").string();
    Root = ::mkdtemp(path.data());
  }
  ~TLeftOutTree() { RemoveAt(AT_FDCWD, Root.c_str()); }
  void File(const std::string& relative, size_t size) const {
    fs::create_directories((Root / relative).parent_path());
    std::ofstream(Root / relative, std::ios::binary) << std::string(size, 'x');
  }
  fs::path Root;
};

// Mounts for the length of a test, taken off (lazily, so nothing keeps them) before the tree goes.
class TTestMounts {
public:
  // The mounts live in a mount namespace of this process's own (as unshare -m), so that no other
  // process sees them and they end with it, whatever ends it.
  TTestMounts()
      : Private(::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {}
  bool Mount(const char* source, const fs::path& point, const char* type, unsigned long flags) {
    fs::create_directories(point);
    if (!Private) return false;
    if (::mount(source, point.c_str(), type, flags, type && std::string(type) == "tmpfs" ? "size=1m" : nullptr) != 0)
      return false;
    Points.push_back(point);
    return true;
  }
  ~TTestMounts() {
    for (auto it = Points.rbegin(); it != Points.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
  }

private:
  bool Private;
  std::vector<fs::path> Points;
};

std::unique_ptr<TNTFS_FILES> ScanWith(const fs::path& root, TSourceKind kind, const TScanOptions& options) {
  auto engine = CreateEngine(root.string(), kind, options);
  engine->Scan();
  EXPECT_FALSE(engine->Failed) << engine->ErrorMessage;
  engine->ComputeTotals(false);
  return engine;
}

const TFileEntry* EntryAt(const TNTFS_FILES& engine, const std::string& relative) {
  for (const TFileEntry* e : engine.Entries)
    if (e->Parent && RelativePath(e) == relative) return e;
  return nullptr;
}

TEST(LeftOut, KernelFileSystemsAreNeverEnteredOtherMountsOnlyWithoutOneFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  TLeftOutTree tree;
  tree.File("plain/a.bin", 10);
  tree.File("same/b.bin", 20);
  TTestMounts mounts;
  if (!mounts.Mount("tarvelo-test", tree.Root / "tmp", "tmpfs", 0))
    GTEST_SKIP() << "no private mount namespace or no tmpfs here";
  std::ofstream(tree.Root / "tmp" / "inside.bin") << "xyz";
  ASSERT_TRUE(mounts.Mount("proc", tree.Root / "proc", "proc", 0));
  ASSERT_TRUE(mounts.Mount("/proc", tree.Root / "bound-proc", nullptr, MS_BIND));  // the device is proc's
  ASSERT_TRUE(mounts.Mount((tree.Root / "same").c_str(), tree.Root / "bound-same", nullptr, MS_BIND));

  struct TCase {
    const char* Folder;
    const char* Type;  // of the mark; nullptr: entered
    const char* TypeStaying;
  };
  const TCase cases[] = {{"plain", nullptr, nullptr},
                         {"tmp", nullptr, "tmpfs"},
                         {"proc", "proc", "proc"},
                         {"bound-proc", "proc", "proc"},
                         {"bound-same", nullptr, ""}};  // same device: the table's type is the root's
  for (bool stay : {false, true}) {
    SCOPED_TRACE(stay ? "--one-file-system" : "default");
    const auto engine = ScanWith(tree.Root, TSourceKind::Folder, {stay, {}});
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Folder);
      const TFileEntry* folder = EntryAt(*engine, c.Folder);
      ASSERT_TRUE(folder && folder->IsFolder());
      const char* type = stay ? c.TypeStaying : c.Type;
      const auto other = engine->OtherFileSystems.find(folder);
      EXPECT_EQ(other != engine->OtherFileSystems.end(), type != nullptr);
      EXPECT_EQ((folder->Flags & FlagExcluded) != 0, type != nullptr);
      if (!type) {
        EXPECT_GT(folder->TotalFiles(), 0u);
        continue;
      }
      // Shown, empty, nothing below it in the table.
      if (std::string(c.Folder) != "bound-same") {
        EXPECT_EQ(other->second, type);
      }
      EXPECT_EQ(folder->TotalFiles() + folder->TotalFolders(), 0u);
      EXPECT_EQ(folder->TotalSize(), 0u);
    }
    EXPECT_EQ(engine->OtherFileSystems.size(), stay ? 4u : 2u);
    EXPECT_EQ(engine->ExcludedItems, 0u);
  }

  // The user may ask for a kernel file system itself.
  const auto proc = ScanWith(tree.Root / "proc", TSourceKind::Folder, {});
  EXPECT_NE(EntryAt(*proc, "self"), nullptr);

  // tarvelo-cli: the same choice, and the count on standard error.
  for (const std::string flag : {"", " --one-file-system"}) {
    const TRun run = RunShell(std::string(TARVELO_CLI) + " scan " + Quote(tree.Root) + flag +
                              " --depth -1 --format tsv 2>&1 >/dev/null");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, flag.empty() ? "tarvelo-cli: 2 folders on another file system not read\n"
                                    : "tarvelo-cli: 4 folders on another file system not read\n");
  }
  const TRun entered = RunShell(std::string(TARVELO_CLI) + " files " + Quote(tree.Root) + " --format tsv 2>/dev/null");
  const TRun stayed =
      RunShell(std::string(TARVELO_CLI) + " files " + Quote(tree.Root) + " --one-file-system --format tsv 2>/dev/null");
  EXPECT_NE(entered.Out.find("/tmp/inside.bin"), std::string::npos);
  EXPECT_EQ(stayed.Out.find("/tmp/inside.bin"), std::string::npos);
  EXPECT_NE(stayed.Out.find("/plain/a.bin"), std::string::npos);
}

// Paths below the root, "x " before the excluded ones and "k " before the others, sorted.
std::set<std::string> LeftOutcome(const TNTFS_FILES& engine) {
  std::set<std::string> out;
  for (const TFileEntry* e : engine.Entries)
    if (e->Parent) out.insert(((e->Flags & FlagExcluded) ? "x " : "k ") + RelativePath(e));
  return out;
}

std::set<std::string> FindPruned(const fs::path& root, const std::string& test) {
  const TRun run = RunShell("find " + Quote(root) + " -mindepth 1 \\( " + test +
                            " \\) -printf 'x %P\\n' -prune -o -printf 'k %P\\n'");
  EXPECT_EQ(run.Status, 0);
  std::set<std::string> out;
  std::istringstream lines(run.Out);
  for (std::string line; std::getline(lines, line);) out.insert(line);
  return out;
}

uint64_t KeptFileBytes(const std::set<std::string>& outcome, const std::map<std::string, size_t>& sizes) {
  uint64_t sum = 0;
  for (const std::string& line : outcome)
    if (line[0] == 'k' && sizes.count(line.substr(2))) sum += sizes.at(line.substr(2));
  return sum;
}

TEST(LeftOut, ExclusionsLeaveOutWhatFindPrunes) {
  TLeftOutTree tree;
  const std::map<std::string, size_t> sizes = {{"a.tmp", 1},
                                               {"A.TMP2", 2},
                                               {"notes.txt", 4},
                                               {"cache/big.bin", 8},
                                               {"src/cache", 16},
                                               {"src/x/build/o.o", 32},
                                               {"src/y/build/p.o", 64},
                                               {"src/y/keep.c", 128},
                                               {"Build/q.o", 256},
                                               {"deep/1/2/3.log", 512},
                                               {"deep/1/b.log", 1024},
                                               {"docs/a.md", 2048},
                                               {"docs/sub/b.md", 4096},
                                               {"bin/tool", 8192},
                                               {"b/inner.txt", 16384}};
  for (const auto& [path, size] : sizes) tree.File(path, size);
  const std::string root = tree.Root.string();

  // Our patterns and find's test for them: names compare as -iname, paths as -ipath (both
  // case-insensitive, "*" also across "/").
  struct TCase {
    std::vector<std::string> Patterns;
    std::string Find;
  };
  const TCase cases[] = {
      {{"*.tmp"}, "-iname '*.tmp'"},
      {{"cache"}, "-iname cache"},  // the folder and the file of that name
      {{"b*"}, "-iname 'b*'"},
      {{"?.log"}, "-iname '?.log'"},
      {{root + "/src/*/build"}, "-ipath '" + root + "/src/*/build'"},
      {{"*/deep/*"}, "-ipath '*/deep/*'"},
      {{root + "/docs/"}, "-ipath '" + root + "/docs'"},  // a folder's path written with its separator
      {{"*.tmp", "build", root + "/src/y"}, "-iname '*.tmp' -o -iname build -o -ipath '" + root + "/src/y'"},
      {{"nothing"}, "-iname nothing"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Find);
    const std::set<std::string> expected = FindPruned(tree.Root, c.Find);
    const auto folder = ScanWith(tree.Root, TSourceKind::Folder, {false, c.Patterns});
    EXPECT_EQ(LeftOutcome(*folder), expected);
    const TFileEntry* top = folder->Directories.Find(5);
    EXPECT_EQ(top->TotalSize(), KeptFileBytes(expected, sizes));
    uint64_t excluded = 0;
    for (const std::string& line : expected) excluded += line[0] == 'x';
    EXPECT_EQ(folder->ExcludedItems, excluded);

    // The same tree whole as an ncdu export, read back with the exclusions applied after.
    const auto whole = ScanWith(tree.Root, TSourceKind::Folder, {});
    const fs::path json = tree.Root.string() + ".json";
    std::FILE* out = std::fopen(json.c_str(), "wb");
    ASSERT_TRUE(out);
    WriteNcduExport(*whole, out, {"test", 0});
    std::fclose(out);
    const auto imported = ScanWith(json, TSourceKind::Ncdu, {false, c.Patterns});
    fs::remove(json);
    EXPECT_EQ(LeftOutcome(*imported), expected);
    EXPECT_EQ(imported->Directories.Find(5)->TotalSize(), KeptFileBytes(expected, sizes));
  }
}

}  // namespace
