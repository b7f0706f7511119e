// The Win32 platform layer under the engine, on a real (or wine's) Windows: folder scans with
// long paths, UTF-16 names and attributes, paths and volumes, file status and safe writing.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "RecordBuilder.h"
#include "SafeWriter.h"
#include "ScanEngine.h"
#include "TextConv.h"
#include "platform/FileStatus.h"
#include "platform/VolumeLocation.h"
#include "platform/WinText.h"

using namespace tarvelo;
using namespace tarvelo::test;
namespace fs = std::filesystem;

namespace {

// Paths in UTF-16 throughout: std::filesystem's narrow strings would use the code page.
fs::path Folder(const std::u16string& name) {
  const fs::path folder = TempDir() / fs::path(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void WriteFile(const fs::path& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, 'x');
}

std::unique_ptr<TNTFS_FILES> ScanFolder(const fs::path& root) {
  auto engine = TNTFS_FILES::CreateForFolder(root.u16string());
  engine->Scan();
  engine->ComputeTotals(false);
  return engine;
}

const TFileEntry* Find(const TNTFS_FILES& engine, const std::u16string& name) {
  for (const TFileEntry* e : engine.Entries)
    if (e->NameGiven() && e->NameView() == name) return e;
  return nullptr;
}

std::string U8(const std::u16string& text) { return ToUtf8(text); }

}  // namespace

TEST(WinFolderScan, LongPathsNamesAndAttributes) {
  const fs::path root = Folder(u"scan-tree");
  // A chain of folders whose full path is far beyond MAX_PATH, a file at its end.
  fs::path deep = root;
  for (int i = 0; i < 8; ++i) deep /= std::u16string(40, char16_t(u'a' + i));
  fs::create_directories(deep);
  ASSERT_GT(deep.u16string().size(), 300u);
  WriteFile(deep / u"bottom.bin", 5000);
  // Names beyond the code page, one with a character outside the basic plane.
  const std::u16string odd = u"\u00dcn\u00efc\u00f8d\u00e9 \u65e5\u672c \U0001F600.txt";
  WriteFile(root / odd, 300);
  WriteFile(root / u"hidden.dat", 7);
  ASSERT_TRUE(::SetFileAttributesW((root / u"hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN));
  WriteFile(root / u"locked.dat", 11);
  ASSERT_TRUE(::SetFileAttributesW((root / u"locked.dat").c_str(), FILE_ATTRIBUTE_READONLY));

  const auto engine = ScanFolder(root);
  ASSERT_FALSE(engine->Failed) << engine->ErrorMessage;
  EXPECT_EQ(engine->UnreadableFolders, 0u);
  const TFileEntry* top = engine->Entries[0];
  EXPECT_EQ(top->TotalFiles(), 4u);
  EXPECT_EQ(top->TotalFolders(), 8u);
  EXPECT_EQ(top->TotalSize(), 5000u + 300 + 7 + 11);

  const TFileEntry* bottom = Find(*engine, u"bottom.bin");
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->Size(), 5000u);
  EXPECT_EQ(engine->FullPath(bottom), (deep / u"bottom.bin").u16string());
  EXPECT_NE(Find(*engine, odd), nullptr);
  EXPECT_EQ(Find(*engine, u"hidden.dat")->Attributes & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Find(*engine, u"locked.dat")->Attributes & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Find(*engine, std::u16string(40, u'a'))->Attributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  ::SetFileAttributesW((root / u"locked.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WinFolderScan, DriveGivenAsLetterAndColonIsItsRoot) {
  // Not the current folder of that drive: "C:" lists C:\ and the root keeps its name.
  auto engine = TNTFS_FILES::CreateForFolder(u"C:");
  engine->Scan();
  const TFileEntry* windows = Find(*engine, u"windows");
  ASSERT_NE(windows, nullptr);
  EXPECT_EQ(windows->Parent, engine->Entries[0]);
  EXPECT_EQ(engine->FullPath(engine->Entries[0]), u"C:\\");
  EXPECT_EQ(engine->FullPath(windows), u"C:\\windows");
}

TEST(WinFolderScan, MissingRootIsAnError) {
  auto engine = TNTFS_FILES::CreateForFolder((TempDir() / u"no-such-folder").u16string());
  engine->Scan();
  EXPECT_TRUE(engine->Failed);
  EXPECT_NE(engine->ErrorMessage.find(WinErrorText(ERROR_FILE_NOT_FOUND)), std::string::npos) << engine->ErrorMessage;
}

TEST(WinPaths, VolumesAndFolders) {
  struct TCase {
    std::string Path, Device, MountPoint;
  };
  const TCase drives[] = {{"d:", "\\\\.\\D:", "D:"},
                          {"D:\\", "\\\\.\\D:", "D:"},
                          {"\\\\.\\e:", "\\\\.\\E:", "E:"},
                          {"//./E:", "\\\\.\\E:", "E:"}};
  for (const TCase& c : drives) {
    const auto location = LocateVolume(c.Path);
    ASSERT_TRUE(location) << c.Path;
    EXPECT_EQ(location->Device, c.Device);
    EXPECT_EQ(location->MountPoint, c.MountPoint);
  }
  // An image file is read as it is; a folder that is not a mount point is none.
  const fs::path image = Folder(u"paths") / u"disk.img";
  WriteFile(image, 512);
  const auto file = LocateVolume(U8(image.u16string()));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Device, U8(image.u16string()));
  EXPECT_TRUE(file->MountPoint.empty());
  EXPECT_FALSE(LocateVolume(U8(image.parent_path().u16string())));

  EXPECT_EQ(ExtendedPath("C:"), L"\\\\?\\C:\\");
  EXPECT_EQ(ExtendedPath("\\\\.\\C:"), L"\\\\.\\C:");
  EXPECT_EQ(ExtendedPath("C:/a/./b/../c"), L"\\\\?\\C:\\a\\c");
  EXPECT_EQ(ExtendedPath("\\\\server\\share\\x"), L"\\\\?\\UNC\\server\\share\\x");
}

TEST(WinPaths, FileStatusAndIdentity) {
  const fs::path folder = Folder(u"status \u00e9");
  const fs::path file = folder / u"f\u00fcr.bin";
  WriteFile(file, 1234);
  const TFileStatus status = StatPath(U8(file.u16string()));
  EXPECT_EQ(status.Kind, TFileKind::RegularFile);
  EXPECT_EQ(status.Size, 1234u);
  // The same file by another spelling of its path.
  std::u16string other = file.u16string();
  for (char16_t& c : other)
    if (c == u'\\') c = u'/';
  EXPECT_TRUE(status.SameFileAs(StatPath(U8(other))));
  EXPECT_EQ(StatPath(U8(folder.u16string())).Kind, TFileKind::Folder);
  const TFileStatus missing = StatPath(U8((folder / u"gone").u16string()));
  EXPECT_FALSE(missing.Exists());
  EXPECT_FALSE(missing.Error.empty());
  EXPECT_EQ(RealPath(U8(other)), U8(file.u16string()));
}

TEST(WinSafeWriter, ReplacesOnlyOnCommitAndLeavesNothingBehind) {
  const fs::path folder = Folder(u"writer \u65e5");
  const fs::path target = folder / u"list \u00e9.txt";
  WriteFile(target, 3);
  {
    TSafeWriter writer(U8(target.u16string()));
    std::fputs("new text", writer.Stream());
    EXPECT_EQ(fs::file_size(target), 3u);  // untouched until the commit
    writer.Commit();
  }
  EXPECT_EQ(fs::file_size(target), 8u);
  {
    TSafeWriter abandoned(U8(target.u16string()));
    std::fputs("lost", abandoned.Stream());
  }
  EXPECT_EQ(fs::file_size(target), 8u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_THROW(TSafeWriter(U8(folder.u16string())), TEngineError);  // a folder is no target
}
