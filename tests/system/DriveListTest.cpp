/*
 * Checks the drive list's captions and the note that explains why an NTFS drive is read by listing
 * folders. Mount table text goes through ParseMountTable, BuildDriveList and ToDriveItem to a
 * caption, with a lambda in place of the real block-device lookup, so no such drives need to
 * exist. The notes are checked on drive items built by hand.
 */
#include "DriveList.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace tarvelo;

TEST(DriveList, CaptionsFromTheEngineDrives) {
  const auto drives = BuildDriveList(ParseMountTable("28 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
                                                     "40 28 0:40 / /tmp rw - tmpfs tmpfs rw\n"
                                                     "41 28 8:18 / /mnt/win rw - ntfs3 /dev/sdb2 rw\n"
                                                     "47 28 0:50 / /net/share rw - cifs //server/share rw\n"
                                                     "49 28 0:52 / /net/ssh rw - fuse.sshfs none rw\n"),
                                     [](const std::string&) {
                                       // The answer is the same for each device asked about. The
                                       // root still shows ext4, so the mount table's type wins
                                       // over this "ntfs", while ntfs3 is shown as NTFS.
                                       return TBlockDeviceInfo{false, "ntfs", "Windows"};
                                     });
  // Ordered by mount point, not by table line: /tmp stands second in the input and last here.
  const char* const expected[] = {"[/] Windows (ext4, nvme0n1p2)", "[/mnt/win] Windows (NTFS, sdb2)",
                                  "[/net/share] Network Drive (cifs, //server/share)",
                                  "[/net/ssh] Network Drive (fuse.sshfs)", "[/tmp] RAM Disk (tmpfs)"};
  // Must stop the test on a mismatch, because the loop indexes expected by the size of drives.
  ASSERT_EQ(drives.size(), std::size(expected));
  for (size_t i = 0; i < drives.size(); ++i) {
    const TDriveItem item = ToDriveItem(drives[i]);
    EXPECT_EQ(item.Caption().toStdString(), expected[i]);
    EXPECT_EQ(item.DriveItemValue, drives[i].DriveItemValue);
  }
}

TEST(DriveList, WhyAnNtfsDriveIsReadByListing) {
  const TDriveItem win{"/mnt/win", "/dev/sdb2", "NTFS", "Windows", TDriveKind::dkFixed, DriveValueMft};
  const TDriveItem stick{"/media/stick", "/dev/sdc1", "NTFS", "STICK", TDriveKind::dkRemovable, DriveValueEnumerate};
  const QString tail = QStringLiteral(" (Restart as Administrator reads its MFT)");
  struct Case {
    TDriveItem Drive;
    // The errno of opening the device; 0 gives the general wording without a device name.
    int Error;
    QString Note;
  };
  const Case cases[] = {
      {win, EACCES, "; read by listing folders: no permission to read /dev/sdb2" + tail},
      {win, EPERM, "; read by listing folders: no permission to read /dev/sdb2" + tail},
      {win, ENOENT, "; read by listing folders: /dev/sdb2 could not be opened: No such file or directory" + tail},
      {win, 0, "; read by listing folders: no administrator rights" + tail},
      {stick, EACCES, ""},  // never read through its MFT: nothing to explain
  };
  for (const Case& c : cases) EXPECT_EQ(ListingNote(c.Drive, c.Error), c.Note) << c.Error;
  EXPECT_EQ(ListingNote(std::optional<TDriveItem>()), QString());
}
