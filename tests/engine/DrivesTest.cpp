// The drive list core: mount-table entries and Windows drive facts to drive items.
#include <gtest/gtest.h>

#include <map>

#include "NtfsFixtures.h"
#include "platform/Drives.h"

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

// Stands in for the real device probe, so the expected list doesn't depend on the machine. A
// device not in the map, such as /dev/sdb4 or /dev/sr0, gets a default TBlockDeviceInfo; the drive
// then has to be described from its mount entry alone, which is how /mnt/old comes out as "Local
// Disk" and the DVD as "CD Drive".
TBlockDeviceInfo FakeProbe(const std::string& device) {
  static const std::map<std::string, TBlockDeviceInfo> devices = {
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
  // The sample has 22 lines, one of them malformed. This has to be an ASSERT, since the fixed
  // indexes 0, 8 and 10 below would read past the end of a shorter vector.
  ASSERT_EQ(mounts.size(), 21u);  // the malformed line is skipped
  const TMountPoint& data = mounts[8];
  EXPECT_EQ(data.MountId, 42);
  EXPECT_EQ(data.ParentId, 28);
  EXPECT_EQ(data.Major, 8);
  EXPECT_EQ(data.Minor, 19);
  EXPECT_EQ(data.Root, "/");
  // The mount table writes a space in a path as the octal escape \040, because spaces separate its
  // fields. The parser must turn it back, or the root would name a folder that doesn't exist.
  EXPECT_EQ(data.MountPoint, "/mnt/data disk");
  EXPECT_EQ(data.FsType, "fuseblk");
  EXPECT_EQ(data.Source, "/dev/sdb3");
  // For a bind mount this field holds the folder inside the volume rather than "/", which is what
  // lets the list tell an alias from a whole volume.
  EXPECT_EQ(mounts[10].Root, "/Users/ann");
  EXPECT_EQ(mounts[0].FsType, "proc");  // no optional fields before the separator
}

// Runs the sample through the parser and the list builder together. The expected rows stand in
// order of their root path, not in mount order, and are compared by position.
TEST(Drives, MountTableKindsValuesAndOrder) {
  const std::vector<TDrive> drives = BuildDriveList(ParseMountTable(SampleMountInfo), FakeProbe);
  struct Expected {
    const char* Root;
    TDriveKind Kind;
    const char* FileSystem;
    int Value;
    const char* DisplayName;
  };
  using K = TDriveKind;
  // Value 1 goes to fixed NTFS drives whose mount shows the whole volume. The winhome row is NTFS
  // but shows only /Users/ann, and STICK is NTFS but removable, so both have 0. The mount types
  // ntfs3, ntfs and fuseblk all come out as "NTFS", except where the probe names another file
  // system, as for CAMERA. /mnt/win has the ext4 facts of the later entry, which covers the ntfs3
  // one.
  const Expected expected[] = {
      {"/", K::dkFixed, "ext4", 0, "Local Disk"},
      {"/home/ann/winhome", K::dkFixed, "NTFS", 0, "Windows"},  // a bind mount: an alias
      {"/media/ann/CAMERA", K::dkRemovable, "exfat", 0, "CAMERA"},
      {"/media/ann/DVD", K::dkCDROM, "iso9660", 0, "CD Drive"},
      {"/media/ann/STICK", K::dkRemovable, "NTFS", 0, "STICK"},
      {"/mnt/again", K::dkFixed, "NTFS", 1, "Windows"},
      {"/mnt/data disk", K::dkFixed, "NTFS", 1, "Data"},
      {"/mnt/old", K::dkFixed, "NTFS", 1, "Local Disk"},
      {"/mnt/win", K::dkFixed, "ext4", 0, "Local Disk"},
      {"/net/nfs", K::dkRemote, "nfs4", 0, "Network Drive"},
      {"/net/share", K::dkRemote, "cifs", 0, "Network Drive"},
      {"/net/ssh", K::dkRemote, "fuse.sshfs", 0, "Network Drive"},
      {"/tmp", K::dkRamDisk, "tmpfs", 0, "RAM Disk"},
  };
  // 21 parsed mounts lose one to the second mount on /mnt/win and seven to /proc, /sys, /dev,
  // /run, the cgroup mount and the two under /run/user, which leaves 13. The tmpfs on /tmp stays,
  // so the type alone doesn't decide what is dropped.
  ASSERT_EQ(drives.size(), std::size(expected));
  for (size_t i = 0; i < drives.size(); ++i) {
    const Expected& e = expected[i];
    // Labelled by index because the root itself may be what differs; the checks after it are
    // labelled by the expected root.
    EXPECT_EQ(drives[i].Root, e.Root) << i;
    EXPECT_EQ(drives[i].Kind, e.Kind) << e.Root;
    EXPECT_EQ(drives[i].FileSystem, e.FileSystem) << e.Root;
    EXPECT_EQ(drives[i].DriveItemValue, e.Value) << e.Root;
    EXPECT_EQ(drives[i].DisplayName, e.DisplayName) << e.Root;
  }
  EXPECT_EQ(drives[6].Device, "/dev/sdb3");
}

TEST(Drives, FuseblkWithoutUdevFactsCountsAsNtfs) {
  // The entry has no optional field before the " - " separator, so the parser must look for the
  // separator rather than count columns. A null probe is allowed and leaves fuseblk to be taken as
  // NTFS.
  const auto drives =
      BuildDriveList(ParseMountTable("42 28 8:19 / /mnt/d rw - fuseblk /dev/sdx9 rw,user_id=0\n"), nullptr);
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].FileSystem, "NTFS");
  EXPECT_EQ(drives[0].DriveItemValue, 1);
  EXPECT_TRUE(BuildDriveList(ParseMountTable(""), FakeProbe).empty());
}

// ntfs-3g mounts an image file as "fuse" with the image as source: an NTFS image is a fixed
// NTFS drive read through its MFT; any other image, or a FUSE file system of another kind, is not.
TEST(Drives, ImagesMountedThroughFuse) {
  const auto drives =
      BuildDriveList(ParseMountTable("60 28 0:44 / /mnt/img rw - fuse /home/ann/disk.img rw,user_id=1000\n"
                                     "61 28 0:45 / /mnt/other rw - fuse /home/ann/other.img rw,user_id=1000\n"
                                     "62 28 0:46 / /mnt/ssh rw - fuse.sshfs /srv rw\n"),
                     [](const std::string& source) {
                       // The last field marks the source as an image file. Both images set it, so
                       // the file system name is what separates the NTFS one from the other.
                       if (source == "/home/ann/disk.img") return TBlockDeviceInfo{false, "ntfs", "", true};
                       if (source == "/home/ann/other.img") return TBlockDeviceInfo{false, "", "", true};
                       // Reached if any other source is probed. /srv looks like a local path, but
                       // its mount type is fuse.sshfs and not plain "fuse", so it must be
                       // classified without a probe.
                       ADD_FAILURE() << "probed " << source;
                       return TBlockDeviceInfo();
                     });
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].Root, "/mnt/img");
  EXPECT_EQ(drives[0].Device, "/home/ann/disk.img");
  EXPECT_EQ(drives[0].FileSystem, "NTFS");
  EXPECT_EQ(drives[0].Kind, TDriveKind::dkFixed);
  EXPECT_EQ(drives[0].DriveItemValue, DriveValueMft);
  // The probe found no file system name here, so the drive keeps the type from its mount entry.
  EXPECT_EQ(drives[1].FileSystem, "fuse");
  EXPECT_EQ(drives[1].DriveItemValue, DriveValueEnumerate);
  EXPECT_EQ(drives[2].FileSystem, "fuse.sshfs");
  EXPECT_EQ(drives[2].DriveItemValue, DriveValueEnumerate);
}

// \x20 becomes a space and \x2f a slash. An escape without two hex digits, such as \xZZ or the
// cut-off \x4 at the end, is kept as it stands instead of being dropped or read past the end.
TEST(Drives, UdevEscapes) {
  EXPECT_EQ(DecodeUdevText("My\\x20Disk\\x2fA"), "My Disk/A");
  EXPECT_EQ(DecodeUdevText("Plain\\xZZ\\x4"), "Plain\\xZZ\\x4");
}

TEST(Drives, WindowsDriveFactsToItems) {
  struct TCase {
    TWindowsDriveFacts Facts;
    TDriveKind Kind;
    int Value;
    const char* DisplayName;
  };
  using K = TDriveKind;
  const TCase cases[] = {
      {{"C:\\", 3, "NTFS", "System", "\\Device\\HarddiskVolume3"}, K::dkFixed, 1, "System"},
      {{"D:\\", 3, "FAT32", "", "\\Device\\HarddiskVolume4"}, K::dkFixed, 0, "Local Disk"},
      {{"E:\\", 2, "NTFS", "STICK", "\\Device\\HarddiskVolume7"}, K::dkRemovable, 0, "STICK"},
      {{"F:\\", 3, "ntfs", "", ""}, K::dkFixed, 0, "Local Disk"},                      // the name is case-sensitive
      {{"G:\\", 3, "NTFS", "", "\\??\\C:\\Users\\ann"}, K::dkFixed, 0, "Local Disk"},  // SUBST
      {{"H:\\", 3, "", "", ""}, K::dkFixed, 0, "Local Disk"},                          // volume information unreadable
      {{"I:\\", 4, "NTFS", "share", ""}, K::dkRemote, 0, "share"},
      {{"J:\\", 5, "CDFS", "", ""}, K::dkCDROM, 0, "CD Drive"},
      {{"K:\\", 6, "", "", ""}, K::dkRamDisk, 0, "RAM Disk"},
      {{"L:\\", 1, "", "", ""}, K::dkNoRootDir, 0, "Drive"},
      {{"M:\\", 9, "NTFS", "", ""}, K::dkUnknown, 0, "Drive"},
  };
  for (const TCase& c : cases) {
    const TDrive drive = MakeWindowsDrive(c.Facts);
    EXPECT_EQ(drive.Root, c.Facts.Root);
    EXPECT_EQ(drive.Kind, c.Kind) << c.Facts.Root;
    EXPECT_EQ(drive.DriveItemValue, c.Value) << c.Facts.Root;
    EXPECT_EQ(drive.DisplayName, c.DisplayName) << c.Facts.Root;
    // The file system name is passed on unchanged, so "ntfs" stays in lower case here, unlike the
    // mount-table path, which settles on "NTFS".
    EXPECT_EQ(drive.FileSystem, c.Facts.FileSystem);
  }
}

// Reads the machine's real drives, so it checks only what holds on any system: the form of the
// roots and the presence of the system's own root.
TEST(Drives, ThisSystemsDrives) {
  const std::vector<TDrive> drives = ReadDrives();
#ifdef _WIN32
  // Every system has a drive C:; wine's maps the prefix's drive_c.
  ASSERT_FALSE(drives.empty());
  bool haveC = false;
  for (const TDrive& d : drives) {
    // Stops the test on a root of another length before substr(1) below, which would throw on an
    // empty string.
    ASSERT_EQ(d.Root.size(), 3u) << d.Root;
    EXPECT_EQ(d.Root.substr(1), ":\\");
    haveC = haveC || d.Root == "C:\\";
  }
  EXPECT_TRUE(haveC);
#else
  bool haveRoot = false;
  for (const TDrive& d : drives) haveRoot = haveRoot || d.Root == "/";
  EXPECT_TRUE(haveRoot);
  // A regular file is an image: NTFS when it starts with an NTFS boot sector.
  const TBlockDeviceInfo text = ProbeBlockDevice("/etc/hostname");
  // ImageFile says that the path is a regular file, not that a file system was found in it; the
  // empty FsType carries that second answer.
  EXPECT_TRUE(text.ImageFile);
  EXPECT_TRUE(text.FsType.empty());
  const TBlockDeviceInfo image = ProbeBlockDevice(test::NtfsImages + "basic.img");
  EXPECT_TRUE(image.ImageFile);
  EXPECT_EQ(image.FsType, "ntfs");
  // A directory is not a regular file, so it must not be taken for an image.
  EXPECT_FALSE(ProbeBlockDevice("/etc").ImageFile);
#endif
}
