// Folder scans of trees made under a temporary folder: the entries' fields, links, names that
// are not UTF-8, the walk's order and numbering, progress, cancel, unreadable and very deep
// folders, and tarvelo-cli on a folder.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "DateTime.h"
#include "FolderLookAhead.h"
#include "RemoveAt.h"
#include "ScanEngine.h"
#include "TextConv.h"
#include "WithoutRights.h"
#include "platform/Folder.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::RemoveAt;
using tarvelo::test::RunWithoutRights;

namespace {

class TTempTree {
public:
  explicit TTempTree(const fs::path& parent = fs::temp_directory_path()) {
    std::string path = (parent / "tarvelo-folder-XXXXXX").string();
    Root = ::mkdtemp(path.data());
    fs::permissions(Root, fs::perms(0755));  // readable for the unprivileged scan below
  }
  ~TTempTree() { RemoveAt(AT_FDCWD, Root.c_str()); }

  fs::path Folder(const std::string& relative) const {
    fs::create_directories(Root / relative);
    return Root / relative;
  }
  fs::path File(const std::string& relative, const std::string& content = "") const {
    fs::create_directories((Root / relative).parent_path());
    std::ofstream(Root / relative, std::ios::binary) << content;
    return Root / relative;
  }

  fs::path Root;
};

std::unique_ptr<TNTFS_FILES> ScanFolder(const std::string& path, TProgressEvent progress = {}) {
  auto engine = TNTFS_FILES::CreateForFolder(ToUtf16(path));
  engine->OnProgress = std::move(progress);
  engine->Scan();
  return engine;
}

// Entries by their path below the scanned folder, as bytes; "" is the root.
std::map<std::string, const TFileEntry*> ByPath(const TNTFS_FILES& engine) {
  std::map<std::string, const TFileEntry*> paths;
  const size_t rootLength = engine.SourcePath.size();
  for (const TFileEntry* e : engine.Entries) {
    const std::string path = ToUtf8(engine.FullPath(e));
    paths[path.size() > rootLength ? path.substr(rootLength + 1) : ""] = e;
  }
  return paths;
}

std::set<std::string> Keys(const std::map<std::string, const TFileEntry*>& paths) {
  std::set<std::string> keys;
  for (const auto& [path, entry] : paths) keys.insert(path);
  return keys;
}

// The names in a folder in the order the system lists them.
std::vector<std::string> Listed(const fs::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* d = dir ? ::readdir(dir) : nullptr)
    if (std::string n = d->d_name; n != "." && n != "..") names.push_back(n);
  if (dir) ::closedir(dir);
  return names;
}

std::vector<std::string> ListedFolders(const fs::path& folder) {
  std::vector<std::string> folders;
  for (const std::string& n : Listed(folder))
    if (fs::is_directory(fs::symlink_status(folder / n))) folders.push_back(n);
  return folders;
}

TEST(FolderScan, EntriesCarryTheListedStatus) {
  TTempTree tree;
  const fs::path plain = tree.File("plain.txt", "abc");
  const timespec times[2] = {{0, UTIME_OMIT}, {1614834367, 890123456}};  // 2021-03-04 05:06:07.890
  ASSERT_EQ(::utimensat(AT_FDCWD, plain.c_str(), times, 0), 0);
  tree.File(".hidden", "h");
  fs::permissions(tree.File("readonly.txt", "r"), fs::perms(0444));
  ASSERT_EQ(::truncate(tree.File("sparse.bin").c_str(), 5LL << 30), 0);
  tree.File("Folder/inner.txt", "12345");
  fs::permissions(tree.Folder("ro-folder"), fs::perms(0555));
  ASSERT_EQ(::mkfifo((tree.Root / "fifo").c_str(), 0644), 0);

  const auto engine = ScanFolder(tree.Root.string());
  EXPECT_TRUE(engine->HasLiveFiles);
  EXPECT_FALSE(engine->Failed);
  const auto paths = ByPath(*engine);
  struct TCase {
    std::string Path;
    bool IsFolder;
    uint32_t Attributes;
    uint64_t Size;
  };
  const TCase cases[] = {
      {"plain.txt", false, 0, 3},           {".hidden", false, 0x2, 1}, {"readonly.txt", false, 0x1, 1},
      {"sparse.bin", false, 0, 5ull << 30}, {"Folder", true, 0x10, 0},  {"Folder/inner.txt", false, 0, 5},
      {"ro-folder", true, 0x11, 0},         {"fifo", false, 0, 0},
  };
  EXPECT_EQ(paths.size(), std::size(cases) + 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_TRUE(paths.count(c.Path));
    const TFileEntry* e = paths.at(c.Path);
    EXPECT_EQ(e->IsFolder(), c.IsFolder);
    EXPECT_EQ(e->Attributes, c.Attributes);
    EXPECT_EQ(e->Size(), c.Size);
    EXPECT_EQ(engine->Directories.Find(e->RecordNumber()) == e, c.IsFolder);
    EXPECT_EQ(e->ParentRef(), e->Parent->RecordNumber());
  }
  EXPECT_EQ(FormatIsoUtc(paths.at("plain.txt")->Modified), "2021-03-04T05:06:07.890Z");

  const TFileEntry* root = paths.at("");
  EXPECT_EQ(root, engine->Entries.front());
  EXPECT_EQ(root->RecordNumber(), 5u);
  EXPECT_EQ(engine->Directories.Find(5), root);
  EXPECT_EQ(root->ParentRef(), 0u);
  EXPECT_EQ(root->Parent, nullptr);
  EXPECT_EQ(root->Flags, FlagDirectory);
  EXPECT_EQ(root->Attributes, 0u);
  EXPECT_EQ(root->Modified, DateTime1601);  // unknown until the totals give the newest file's
  EXPECT_EQ(root->NameView().ToU16String(), ToUtf16(tree.Root.string()));
}

TEST(FolderScan, LinksAreRecordedButNeverEntered) {
  TTempTree tree;
  tree.File("target/inside.bin", std::string(1000, 'x'));
  fs::create_directory_symlink("target", tree.Root / "to-target");
  fs::create_directory_symlink("..", tree.Root / "target/to-parent");  // a loop
  fs::create_symlink("target/inside.bin", tree.Root / "to-file");
  fs::create_symlink("nowhere", tree.Root / "dangling");
  fs::create_hard_link(tree.Root / "target/inside.bin", tree.Root / "hard.bin");

  const auto engine = ScanFolder(tree.Root.string());
  const auto paths = ByPath(*engine);
  const std::set<std::string> expected = {"",        "target",   "target/inside.bin", "to-target", "target/to-parent",
                                          "to-file", "dangling", "hard.bin"};
  EXPECT_EQ(Keys(paths), expected);
  for (const char* link : {"to-target", "target/to-parent"}) {
    SCOPED_TRACE(link);
    const TFileEntry* e = paths.at(link);
    EXPECT_TRUE(e->IsFolder());
    EXPECT_EQ(e->Attributes, 0x410u);
    EXPECT_EQ(engine->Directories.Find(e->RecordNumber()), e);
  }
  EXPECT_FALSE(paths.at("to-file")->IsFolder());
  EXPECT_EQ(paths.at("to-file")->Attributes, 0x400u);
  EXPECT_EQ(paths.at("to-file")->Size(), std::string("target/inside.bin").size());  // the link's own
  EXPECT_EQ(paths.at("dangling")->Attributes, 0x400u);
  // Hard links: one entry per name, each with the full size.
  EXPECT_EQ(paths.at("target/inside.bin")->Size(), 1000u);
  EXPECT_EQ(paths.at("hard.bin")->Size(), 1000u);
}

TEST(FolderScan, MountsBelowTheRootAreEnteredUnlessTheScanStaysOnItsFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  TTempTree tree;
  tree.File("plain/a.bin", "aa");
  const fs::path mount = tree.Folder("mounted");
  if (std::system(("mount -t tmpfs -o size=1m tarvelo-test '" + mount.string() + "'").c_str()) != 0)
    GTEST_SKIP() << "tmpfs could not be mounted";
  std::ofstream(mount / "inside.bin") << "xyz";
  std::filesystem::create_directory(mount / "sub");
  struct TUnmount {
    fs::path Point;
    ~TUnmount() { std::system(("umount '" + Point.string() + "'").c_str()); }
  } unmount{mount};

  for (bool stay : {false, true}) {
    SCOPED_TRACE(stay ? "staying" : "entering");
    auto engine = TNTFS_FILES::CreateForFolder(ToUtf16(tree.Root.string()), stay);
    engine->Scan();
    const auto paths = ByPath(*engine);
    ASSERT_TRUE(paths.count("mounted"));
    EXPECT_TRUE(paths.at("mounted")->IsFolder());
    EXPECT_TRUE(paths.count("plain/a.bin"));
    EXPECT_EQ(paths.count("mounted/inside.bin"), stay ? 0u : 1u);
    EXPECT_EQ(paths.count("mounted/sub"), stay ? 0u : 1u);
  }
}

TEST(FolderScan, NamesComeBackToTheSameFile) {
  TTempTree tree;
  const std::string names[] = {"bad\xff\xfe.bin",        "tab\there",         "line\nfeed\rreturn", "caf\xc3\xa9",
                               "\xf0\x9f\x98\x80 smile", "\xed\xa0\x80 cesu", "dir\x80/inner\xc3"};
  for (const std::string& name : names) tree.File(name, name);

  const auto engine = ScanFolder(tree.Root.string());
  size_t files = 0;
  for (const TFileEntry* e : engine->Entries) {
    if (e->IsFolder()) continue;
    const std::string path = ToUtf8(engine->FullPath(e));
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(tree.Root.string() + "/" + content.str(), path);
    ++files;
  }
  EXPECT_EQ(files, std::size(names));
  // An invalid byte stands for itself as a lone surrogate in the UTF-16 name.
  const TFileEntry* bad = ByPath(*engine).at("bad\xff\xfe.bin");
  EXPECT_EQ(bad->NameView().ToU16String(), u"bad\xDCFF\xDCFE.bin");
}

// The listing reads names in batches and the status of each name after: names whose files are
// gone by then are left out, and the listing goes on.
TEST(FolderScan, EntriesThatVanishWhileListedAreLeftOut) {
  TTempTree tree;
  for (const char* name : {"a", "b", "c", "d"}) tree.File(name, "x");
  tree.Folder("e");
  struct TRemovingSink final : TListingSink {
    fs::path Folder;
    std::vector<std::string> Seen;
    void Add(const TListingEntry& entry) override {
      if (Seen.empty())
        for (const std::string& name : Listed(Folder))
          if (name != entry.Name) fs::remove(Folder / name);
      Seen.emplace_back(entry.Name);
    }
  } sink;
  sink.Folder = tree.Root;
  const std::string first = Listed(tree.Root).front();
  TOsError error;
  const TFolderHandle folder = OpenFolder(tree.Root.string(), error);
  ASSERT_TRUE(folder.IsOpen()) << error.Text();
  EXPECT_FALSE(ListFolder(folder, sink)) << "listing ended early";
  EXPECT_EQ(sink.Seen, std::vector<std::string>{first});
}

struct TExpectedEntry {
  std::string Path;
  uint64_t Record, ParentRecord;
};

// The numbering of the walk that lists each folder completely, then enters its subfolders in
// listing order, computed from the system's listings without the scanner.
void ExpectedWalk(const fs::path& root, const std::string& relative, uint64_t record, uint64_t& next,
                  std::vector<TExpectedEntry>& out) {
  std::vector<std::pair<std::string, uint64_t>> subfolders;
  const fs::path folder = relative.empty() ? root : root / relative;
  for (const std::string& name : Listed(folder)) {
    const std::string path = relative.empty() ? name : relative + "/" + name;
    out.push_back({path, next, record});
    if (fs::is_directory(fs::symlink_status(folder / name))) subfolders.push_back({path, next});
    ++next;
  }
  for (const auto& [path, number] : subfolders) ExpectedWalk(root, path, number, next, out);
}

TEST(FolderScan, RecordNumbersFollowTheWalkWhateverTheHelpersDo) {
  TTempTree tree;
  std::mt19937 random(20241222);
  std::vector<std::string> folders = {""};
  for (int i = 0; i < 400; ++i) {
    const std::string parent = folders[random() % folders.size()];
    const std::string name = (parent.empty() ? "" : parent + "/") + "d" + std::to_string(i);
    tree.Folder(name);
    folders.push_back(name);
    for (unsigned f = random() % 6; f > 0; --f) tree.File(name + "/f" + std::to_string(f), "x");
  }
  std::vector<TExpectedEntry> expected = {{"", 5, 0}};
  uint64_t next = 24;
  ExpectedWalk(tree.Root, "", 5, next, expected);

  for (int run = 0; run < 3; ++run) {
    const auto engine = ScanFolder(tree.Root.string());
    ASSERT_EQ(engine->Entries.size(), expected.size());
    const size_t rootLength = tree.Root.string().size();
    for (size_t i = 0; i < expected.size(); ++i) {
      const TFileEntry* e = engine->Entries[i];
      const std::string path = ToUtf8(engine->FullPath(e));
      ASSERT_EQ(path.size() > rootLength ? path.substr(rootLength + 1) : "", expected[i].Path);
      ASSERT_EQ(e->RecordNumber(), expected[i].Record) << expected[i].Path;
      ASSERT_EQ(e->ParentRef(), expected[i].ParentRecord) << expected[i].Path;
    }
  }
}

TEST(FolderScan, ProgressSplitsEachShareAmongTheSubfolders) {
  TTempTree tree;
  tree.File("A/A1/one.txt", "1");
  tree.File("A/A2/two.txt", "2");
  tree.File("B/three.txt", "3");
  std::vector<int> percents;
  uint64_t files = 0, folders = 0;
  ScanFolder(tree.Root.string(), [&](int percent, uint64_t f, uint64_t d) {
    percents.push_back(percent);
    files = f;
    folders = d;
  });
  // Each folder without subfolders reports when it is done, each parent after every subfolder.
  const std::vector<int> aFirst = {25, 25, 50, 50, 50, 100, 100};
  const std::vector<int> bFirst = {50, 50, 75, 75, 100, 100, 100};
  EXPECT_EQ(percents, ListedFolders(tree.Root).front() == "A" ? aFirst : bFirst);
  EXPECT_EQ(files, 3u);
  EXPECT_EQ(folders, 4u);
}

TEST(FolderScan, CancelInTheFirstSubfolderLeavesTheOthersEmpty) {
  TTempTree tree;
  for (const char* top : {"A", "B", "C"})
    for (const char* sub : {"x", "y"}) tree.File(std::string(top) + "/" + sub + "/file.txt", "f");
  auto engine = TNTFS_FILES::CreateForFolder(ToUtf16(tree.Root.string()));
  engine->OnProgress = [files = engine.get()](int, uint64_t, uint64_t) { files->Cancel(); };
  engine->Scan();
  EXPECT_TRUE(engine->Cancelled);
  EXPECT_FALSE(engine->Failed);

  // Listed: the root, its first subfolder and that one's first subfolder, where the first
  // progress report came; every other folder is an entry without contents.
  const std::string first = ListedFolders(tree.Root).front();
  const std::string firstOfFirst = first + "/" + ListedFolders(tree.Root / first).front();
  std::set<std::string> withContents;
  for (const auto& [path, entry] : ByPath(*engine))
    if (entry->Parent) withContents.insert(ToUtf8(engine->FullPath(entry->Parent)));
  const std::string root = tree.Root.string();
  EXPECT_EQ(withContents, (std::set<std::string>{root, root + "/" + first, root + "/" + firstOfFirst}));
  EXPECT_EQ(engine->Entries.size(), 1u + 3 + 2 + 1);
  // Those others are marked as never listed: gaps, not empty folders.
  std::set<std::string> notScanned;
  for (const auto& [path, entry] : ByPath(*engine))
    if (entry->Flags & FlagNotScanned) notScanned.insert(ToUtf8(engine->FullPath(entry)));
  std::set<std::string> expected;
  for (const auto& [path, entry] : ByPath(*engine))
    if (entry->IsFolder() && !withContents.count(ToUtf8(engine->FullPath(entry))))
      expected.insert(ToUtf8(engine->FullPath(entry)));
  EXPECT_EQ(expected.size(), 3u);
  EXPECT_EQ(notScanned, expected);
  EXPECT_EQ(engine->NotScannedFolders, 3u);
}

// Scans path as a user without rights to the folders made unreadable, one line per entry:
// path, kind, attributes, size, modified. Root passes over permissions, so it scans in a child
// process that has given up its rights.
std::vector<std::string> ScanWithoutRights(const fs::path& path, bool& skipped) {
  auto lines = [&] {
    std::ostringstream out;
    const auto engine = ScanFolder(path.string());
    out << "unreadable " << engine->UnreadableFolders;
    for (const auto& [p, e] : ByPath(*engine))
      if (const auto reason = engine->UnreadableReasons.find(e); reason != engine->UnreadableReasons.end())
        out << ", " << p << ": " << reason->second;
    out << '\n';
    for (const auto& [p, e] : ByPath(*engine))
      out << p << '\t' << (e->IsFolder() ? 'd' : 'f') << '\t' << e->Attributes << '\t' << e->Size() << '\t'
          << FormatIsoUtc(e->Modified) << '\n';
    return out.str();
  };
  const std::string text = RunWithoutRights(lines, skipped);
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(FolderScan, UnreadableFoldersAreEmptyAndTheScanGoesOn) {
  TTempTree tree;
  tree.File("locked/secret.txt", "s");
  tree.File("list-only/item.txt", "12345");
  tree.Folder("list-only/sub");
  tree.File("open/x.txt", "x");
  fs::permissions(tree.Root / "locked", fs::perms::none);
  fs::permissions(tree.Root / "list-only", fs::perms(0444));  // names, but no status

  bool skipped = false;
  const std::vector<std::string> lines = ScanWithoutRights(tree.Root, skipped);
  if (skipped) GTEST_SKIP() << "cannot give up root's rights here";
  const std::string unknown = "\t0\t1601-01-01T00:00:00.000Z";
  // Neither locked nor list-only/sub (below a folder without the right to enter) is listed.
  const std::vector<std::string> expected = {
      "unreadable 2, list-only/sub: Permission denied, locked: Permission denied",
      "\td\t0\t0\t1601-01-01T00:00:00.000Z",
      "list-only\td\t17\t0",  // read-only: no write permission for the owner
      "list-only/item.txt\tf\t0" + unknown,
      "list-only/sub\td\t16" + unknown,
      "locked\td\t17\t0",
      "open\td\t16\t0",
      "open/x.txt\tf\t0\t1",
  };
  ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]);
}

// Takes every listing of the tree through the look-ahead without helpers, depth first; returns
// the number of items listed.
size_t WalkListings(const std::string& root) {
  TFolderLookAhead ahead(root, 0);
  size_t items = 0;
  std::function<void(TFolderNode*)> walk = [&](TFolderNode* node) {
    const TFolderListing& listing = ahead.Take(node);
    items += listing.Items.size();
    const std::vector<TFolderNode*> subfolders = listing.Subfolders;  // valid until the next Take
    for (TFolderNode* subfolder : subfolders) walk(subfolder);
    ahead.Leave(node);
  };
  walk(ahead.Root());
  return items;
}

TEST(FolderScan, ChainDeeperThanPathMaxWithFewDescriptors) {
  TTempTree tree;
  // Every level holds the next one, four empty folders and a file. In most listings the next
  // level comes before one of the empty folders, so that level waits with a subfolder still to
  // be opened while the walk goes down the chain.
  constexpr int Levels = 150;
  const std::string name(30, 'd');
  int fd = ::open(tree.Root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level <= Levels; ++level) {
    const int file = ::openat(fd, "f", O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::write(file, "1", 1), 1);
    ::close(file);
    if (level == Levels) break;
    for (const char* leaf : {"s1", "s2", "s3", "s4"}) ::mkdirat(fd, leaf, 0755);
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ::close(fd);

  const size_t entries = Levels * 5 + (Levels + 1);

  // Too few descriptors for one per level: the scan must keep within them.
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  rlimit low = saved;
  low.rlim_cur = 64;
  ::setrlimit(RLIMIT_NOFILE, &low);
  std::unique_ptr<TNTFS_FILES> engine;
  EXPECT_NO_THROW(engine = ScanFolder(tree.Root.string()));
  // Without helpers the chain is listed before the levels' other subfolders: once the budget
  // of kept descriptors is used up, deeper levels are opened name by name from an ancestor.
  size_t walked = 0;
  EXPECT_NO_THROW(walked = WalkListings(tree.Root.string()));
  ::setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_TRUE(engine);
  EXPECT_EQ(walked, entries);

  EXPECT_EQ(engine->Entries.size(), 1 + entries);
  size_t longest = 0, deepestFile = 0;
  for (const TFileEntry* e : engine->Entries) {
    const size_t length = ToUtf8(engine->FullPath(e)).size();
    longest = std::max(longest, length);
    if (!e->IsFolder()) deepestFile = std::max(deepestFile, length);
  }
  EXPECT_GT(longest, size_t(PATH_MAX));
  EXPECT_EQ(deepestFile, tree.Root.string().size() + Levels * (name.size() + 1) + 2);
}

// A tree of sparse files as large as `sizes` say, under the first of the folders whose file
// system takes them; false when none does.
bool MakeSparseTree(std::optional<TTempTree>& tree, const std::vector<std::pair<std::string, uint64_t>>& sizes) {
  for (const char* parent : {"", "/dev/shm"}) {
    tree.reset();
    tree.emplace(*parent ? fs::path(parent) : fs::temp_directory_path());
    bool made = true;
    for (const auto& [path, size] : sizes) {
      tree->Folder(fs::path(path).parent_path().string());
      const int fd = ::open((tree->Root / path).c_str(), O_CREAT | O_WRONLY, 0644);
      made = made && fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
      if (fd >= 0) ::close(fd);
    }
    if (made) return true;
  }
  tree.reset();
  return false;
}

TEST(FolderScan, TotalsOfHugeSparseFilesStopAtTheLargestSize) {
  // Sparse files take no room whatever their size: tmpfs allows 2^63 - 1 bytes, ext4 16 TiB
  // (a row that no file system here takes is skipped).
  constexpr uint64_t Quarter = uint64_t(1) << 62, Largest = INT64_MAX;
  struct TCase {
    std::vector<std::pair<std::string, uint64_t>> Files;
    uint64_t Sub, Root;
    bool Saturated;
  };
  const TCase cases[] = {
      {{{"sub/a", Quarter}, {"sub/b", Quarter}, {"c", Quarter}}, 2 * Quarter, 3 * Quarter, false},
      {{{"sub/a", Quarter}, {"sub/b", Quarter}, {"c", Quarter}, {"d", Quarter}}, 2 * Quarter, UINT64_MAX, true},
      {{{"sub/a", Largest}, {"sub/b", Largest}, {"sub/c", Largest}}, UINT64_MAX, UINT64_MAX, true},
  };
  int ran = 0;
  for (const TCase& c : cases) {
    std::optional<TTempTree> tree;
    if (!MakeSparseTree(tree, c.Files)) continue;
    ++ran;
    auto engine = ScanFolder(tree->Root.string());
    ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
    engine->ComputeTotals(false);
    auto paths = ByPath(*engine);
    SCOPED_TRACE(testing::Message() << c.Files.size() << " files, root " << c.Root);
    EXPECT_EQ(paths.at("sub")->TotalSize(), c.Sub);
    EXPECT_EQ(paths.at("")->TotalSize(), c.Root);
    EXPECT_EQ(paths.at("")->TotalFiles(), c.Files.size());
    EXPECT_EQ(engine->TotalsSaturated, c.Saturated);
  }
  if (ran == 0) GTEST_SKIP() << "no file system here takes files of 2^62 bytes";
}

TEST(FolderScan, CliPrintsTheTreeWithSlashes) {
  TTempTree tree;
  tree.File("a b/tab\tname", "12");
  const std::string root = tree.Root.string() + "/";
  FILE* pipe = ::popen((std::string(TARVELO_CLI) + " scan '" + root + "' --depth -1 --format tsv").c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0);
  std::vector<std::string> paths;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) paths.push_back(line.substr(line.rfind('\t') + 1));
  EXPECT_EQ(paths, (std::vector<std::string>{root, root + "a b", root + "a b/tab\\tname"}));
}

}  // namespace
