#include "BlockDeviceProbe.h"
#include "DriveList.h"

#include <gtest/gtest.h>
#include <map>

using namespace tarvelo;

namespace {

// A desktop with a Linux root, three NTFS volumes mounted by the three drivers, a bind
// mount of a folder of one of them, a USB stick, network shares and the usual pseudo mounts.
const char* const SampleMountInfo =
    "22 28 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:5 - proc proc rw\n"
    "23 28 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:6 - sysfs sysfs rw\n"
    "24 28 0:5 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=8000000k\n"
    "26 28 0:24 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,size=1600000k\n"
    "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw\n"
    "40 28 0:40 / /tmp rw,nosuid,nodev shared:20 - tmpfs tmpfs rw\n"
    "41 28 8:18 / /mnt/win rw,relatime shared:30 - ntfs3 /dev/sdb2 rw,uid=1000,iocharset=utf8\n"
    "42 28 8:19 / /mnt/data\\040disk rw,relatime shared:31 - fuseblk /dev/sdb3 rw,user_id=0,allow_other\n"
    "43 28 8:20 / /mnt/old rw,relatime shared:32 - ntfs /dev/sdb4 ro\n"
    "44 28 8:18 /Users/ann /home/ann/winhome rw,relatime shared:30 - ntfs3 /dev/sdb2 rw\n"
    "45 28 8:33 / /media/ann/STICK rw,nosuid,nodev shared:40 - ntfs3 /dev/sdc1 rw\n"
    "46 28 8:34 / /media/ann/CAMERA rw,nosuid,nodev shared:41 - fuseblk /dev/sdc2 rw\n"
    "47 28 0:50 / /net/share rw,relatime shared:50 - cifs //server/share rw,vers=3.1.1\n"
    "48 28 0:51 / /net/nfs rw,relatime shared:51 - nfs4 server:/export rw\n"
    "49 28 0:52 / /net/ssh rw,nosuid,nodev shared:52 - fuse.sshfs ann@host:/ rw\n"
    "50 26 0:53 / /run/user/1000 rw,nosuid,nodev shared:53 - tmpfs tmpfs rw\n"
    "51 50 0:54 / /run/user/1000/gvfs rw,nosuid,nodev shared:54 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "52 28 11:0 / /media/ann/DVD ro,nosuid,nodev shared:55 - iso9660 /dev/sr0 ro\n"
    "53 28 0:60 / /mnt/win rw,relatime shared:60 - ext4 /dev/sdd1 rw\n"  // mounted over /mnt/win
    "this line is not a mount entry\n"
    "54 28 8:18 / /mnt/again rw,relatime shared:30 - ntfs3 /dev/sdb2 rw\n";

TBlockDeviceInfo FakeProbe(const QString& device) {
  static const std::map<QString, TBlockDeviceInfo> devices = {
      {"/dev/sdb3", {false, "ntfs", "Data"}},
      {"/dev/sdc1", {true, "ntfs", "STICK"}},
      {"/dev/sdc2", {true, "exfat", "CAMERA"}},
      {"/dev/sdb2", {false, "ntfs", "Windows"}},
  };
  const auto it = devices.find(device);
  return it == devices.end() ? TBlockDeviceInfo() : it->second;
}

}  // namespace

TEST(MountInfo, ParsesFieldsAndEscapes) {
  const std::vector<TMountPoint> mounts = ParseMountTable(SampleMountInfo);
  ASSERT_EQ(mounts.size(), 21u);  // the malformed line is skipped
  const TMountPoint& data = mounts[8];
  EXPECT_EQ(data.MountId, 42);
  EXPECT_EQ(data.ParentId, 28);
  EXPECT_EQ(data.Major, 8);
  EXPECT_EQ(data.Minor, 19);
  EXPECT_EQ(data.Root, "/");
  EXPECT_EQ(data.MountPoint, "/mnt/data disk");
  EXPECT_EQ(data.FsType, "fuseblk");
  EXPECT_EQ(data.Source, "/dev/sdb3");
  EXPECT_EQ(mounts[10].Root, "/Users/ann");
  EXPECT_EQ(mounts[0].FsType, "proc");  // no optional fields before the separator
}

TEST(DriveList, KindsValuesAndOrder) {
  const std::vector<TDriveItem> drives = BuildDriveList(ParseMountTable(SampleMountInfo), FakeProbe);
  struct Expected {
    const char* MountPoint;
    TDriveKind Kind;
    const char* FileSystem;
    int Value;
    const char* Caption;
  };
  using K = TDriveKind;
  const Expected expected[] = {
      {"/", K::dkFixed, "ext4", 0, "[/] Local Disk (ext4, nvme0n1p2)"},
      {"/home/ann/winhome", K::dkFixed, "NTFS", 0, "[/home/ann/winhome] Windows (NTFS, sdb2)"},
      {"/media/ann/CAMERA", K::dkRemovable, "exfat", 0, "[/media/ann/CAMERA] CAMERA (exfat, sdc2)"},
      {"/media/ann/DVD", K::dkCDROM, "iso9660", 0, "[/media/ann/DVD] CD Drive (iso9660, sr0)"},
      {"/media/ann/STICK", K::dkRemovable, "NTFS", 0, "[/media/ann/STICK] STICK (NTFS, sdc1)"},
      {"/mnt/again", K::dkFixed, "NTFS", 1, "[/mnt/again] Windows (NTFS, sdb2)"},
      {"/mnt/data disk", K::dkFixed, "NTFS", 1, "[/mnt/data disk] Data (NTFS, sdb3)"},
      {"/mnt/old", K::dkFixed, "NTFS", 1, "[/mnt/old] Local Disk (NTFS, sdb4)"},
      {"/mnt/win", K::dkFixed, "ext4", 0, "[/mnt/win] Local Disk (ext4, sdd1)"},
      {"/net/nfs", K::dkRemote, "nfs4", 0, "[/net/nfs] Network Drive (nfs4, server:/export)"},
      {"/net/share", K::dkRemote, "cifs", 0, "[/net/share] Network Drive (cifs, //server/share)"},
      {"/net/ssh", K::dkRemote, "fuse.sshfs", 0, "[/net/ssh] Network Drive (fuse.sshfs, ann@host:/)"},
      {"/tmp", K::dkRamDisk, "tmpfs", 0, "[/tmp] RAM Disk (tmpfs)"},
  };
  ASSERT_EQ(drives.size(), std::size(expected));
  for (size_t i = 0; i < drives.size(); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(drives[i].MountPoint, e.MountPoint) << i;
    EXPECT_EQ(drives[i].Kind, e.Kind) << e.MountPoint;
    EXPECT_EQ(drives[i].FileSystem, e.FileSystem) << e.MountPoint;
    EXPECT_EQ(drives[i].DriveItemValue, e.Value) << e.MountPoint;
    EXPECT_EQ(drives[i].Caption().toStdString(), e.Caption);
  }
}

TEST(DriveList, FuseblkWithoutUdevFactsCountsAsNtfs) {
  const auto drives = BuildDriveList(
      ParseMountTable("42 28 8:19 / /mnt/d rw - fuseblk /dev/sdx9 rw,user_id=0\n"), nullptr);
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].FileSystem, "NTFS");
  EXPECT_EQ(drives[0].DriveItemValue, 1);
}

TEST(DriveList, EmptyTableGivesNoDrives) {
  EXPECT_TRUE(BuildDriveList(ParseMountTable(""), FakeProbe).empty());
}

TEST(BlockDeviceProbe, DecodesUdevEscapesAndIgnoresNonDevices) {
  EXPECT_EQ(DecodeUdevText("My\\x20Disk\\x2fA"), "My Disk/A");
  EXPECT_EQ(DecodeUdevText("Plain\\xZZ"), "Plain\\xZZ");
  const TBlockDeviceInfo none = ProbeBlockDevice("/etc/hostname");
  EXPECT_FALSE(none.Removable);
  EXPECT_TRUE(none.FsType.isEmpty());
}
