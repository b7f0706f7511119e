// A fixture image mounted with ntfs-3g: the MFT scan through its mount point and the folder
// scan of the same mount must agree. Needs root, /dev/fuse and ntfs-3g; skipped otherwise.
// Bind mounts of a file and of a folder: only the folder is a drive (root only).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "CaseTableGuard.h"
#include "NtfsFixtures.h"
#include "RecordBuilder.h"
#include "TestShell.h"
#include "TextConv.h"
#include "Upcase.h"
#include "platform/Drives.h"

using namespace tarvelo;
using namespace tarvelo::test;
namespace fs = std::filesystem;

namespace {

// Mounts a private copy of the image: other tests scan the fixture itself, and a mounted
// image is named after its mount point.
class TMount {
public:
  explicit TMount(const std::string& fixture) : Point(TempDir() / "mnt"), Image((TempDir() / "mounted.img").string()) {
    fs::create_directories(Point);
    fs::copy_file(fixture, Image, fs::copy_options::overwrite_existing);
    const std::string command = "ntfs-3g -o ro '" + Image + "' '" + Point.string() + "' 2>/dev/null";
    Mounted = std::system(command.c_str()) == 0;
  }
  ~TMount() {
    if (Mounted) std::system(("umount '" + Point.string() + "'").c_str());
  }
  bool Mounted = false;
  fs::path Point;
  std::string Image;
};

bool CanMount() {
  return ::geteuid() == 0 && fs::exists("/dev/fuse") && std::system("command -v ntfs-3g >/dev/null") == 0;
}

// Files by path relative to the root, escaped as the fixture lists write them.
std::map<std::string, uint64_t> Files(const TNTFS_FILES& engine) {
  std::map<std::string, uint64_t> files;
  for (const TFileEntry* e : engine.Entries)
    if (!e->IsFolder()) files[RelativePath(e)] = e->Size();
  return files;
}

TEST(Mount, MftScanAndFolderScanOfAMountAgree) {
  const TCaseTableGuard caseTable;
  if (!CanMount()) GTEST_SKIP() << "needs root, /dev/fuse and ntfs-3g";
  const TMount mount(NtfsImages + "basic.img");
  ASSERT_TRUE(mount.Mounted);

  auto volume = TNTFS_FILES::CreateForDrive(mount.Point.string());
  volume->Scan();
  ASSERT_FALSE(volume->Failed) << volume->ErrorMessage;
  // A mounted volume's paths are those of the local file system.
  EXPECT_EQ(volume->FullPath(volume->Directories.Find(5)), ToUtf16(mount.Point.string()));
  EXPECT_TRUE(volume->HasLiveFiles);
  auto folder = TNTFS_FILES::CreateForFolder(ToUtf16(mount.Point.string()));
  EXPECT_TRUE(folder->HasLiveFiles);
  folder->Scan();

  // Ordinary files: one name only, not one of NTFS's own files, within 256 levels.
  std::map<uint64_t, int> names;
  for (const TListedName& n : ReadNamesTsv("basic")) ++names[n.Record];
  std::map<std::string, uint64_t> ordinary;
  for (const TListedName& n : ReadNamesTsv("basic"))
    if (!n.Folder && names[n.Record] == 1 && n.Path[0] != '$' && std::count(n.Path.begin(), n.Path.end(), '/') < 256)
      ordinary[n.Path] = n.Size;
  const auto fromMft = Files(*volume), fromFolders = Files(*folder);
  for (const auto& [path, size] : ordinary) {
    ASSERT_TRUE(fromMft.count(path)) << path;
    ASSERT_TRUE(fromFolders.count(path)) << path;
    EXPECT_EQ(fromMft.at(path), size) << path;
    EXPECT_EQ(fromFolders.at(path), size) << path;
  }
  EXPECT_GT(ordinary.size(), 3000u);
}

// ntfs-3g x.img MNT: a drive of type "fuse" whose source is the image. It is an NTFS drive,
// read through its MFT from the image.
TEST(Mount, AnImageMountedByNtfs3gIsAnNtfsDriveReadThroughItsMft) {
  const TCaseTableGuard caseTable;
  if (!CanMount()) GTEST_SKIP() << "needs root, /dev/fuse and ntfs-3g";
  const TMount mount(NtfsImages + "basic.img");
  ASSERT_TRUE(mount.Mounted);
  const std::string point = fs::canonical(mount.Point).string();
  const std::vector<TDrive> drives = ReadDrives();
  const auto drive = std::find_if(drives.begin(), drives.end(), [&](const TDrive& d) { return d.Root == point; });
  ASSERT_NE(drive, drives.end());
  EXPECT_EQ(drive->FileSystem, "NTFS");
  EXPECT_EQ(drive->Kind, TDriveKind::dkFixed);
  EXPECT_EQ(drive->DriveItemValue, DriveValueMft);
  EXPECT_EQ(drive->Device, fs::canonical(mount.Image).string());

  auto volume = TNTFS_FILES::CreateForDrive(drive->Root);
  volume->Scan();
  ASSERT_FALSE(volume->Failed) << volume->ErrorMessage;
  EXPECT_EQ(volume->Kind(), TSourceKind::Volume);
  // NTFS's own files, which no listing of the mount shows, come from the MFT.
  const auto mft = std::find_if(volume->Entries.begin(), volume->Entries.end(),
                                [](const TFileEntry* e) { return e->RecordNumber() == 0 && e->NameView() == u"$MFT"; });
  EXPECT_NE(mft, volume->Entries.end());
}

TEST(Mount, ABindMountedFileIsNoDrive) {
  if (::geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
  const fs::path folder = TempDir() / "binds";
  fs::create_directories(folder / "folder-source");
  fs::create_directories(folder / "folder-mount");
  WriteAll(folder / "file-source", "a");
  WriteAll(folder / "file-mount", "b");
  struct TCase {
    const char* Source;
    const char* Point;
    bool Drive;
  };
  const TCase cases[] = {{"file-source", "file-mount", false}, {"folder-source", "folder-mount", true}};
  for (const TCase& c : cases) {
    const fs::path point = folder / c.Point;
    if (::mount((folder / c.Source).c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0)
      GTEST_SKIP() << "cannot bind-mount here";
    bool listed = false;
    for (const TDrive& d : ReadDrives()) listed = listed || d.Root == point.string();
    const TRun cli = RunShell(std::string(TARVELO_CLI) + " drives");
    ::umount2(point.c_str(), MNT_DETACH);
    EXPECT_EQ(listed, c.Drive) << c.Point;
    EXPECT_EQ(cli.Out.find(point.string() + "\t") != std::string::npos, c.Drive) << cli.Out;
  }
}

}  // namespace
