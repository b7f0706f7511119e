/*
 * Checks how the program decides whether it runs elevated, which device serves as the test of
 * that, and which command restarts it elevated. BuildElevatedCommand turns the current command
 * line into an argument list, and the relaunched process must parse that list back to the same
 * path and switches. Nothing is started here; the tests only compare values.
 */
#include "AdminTest.h"
#include "Relaunch.h"
#include "TestCmdLine.h"

#include <gtest/gtest.h>

using namespace tarvelo;
using tarvelo::test::Line;

namespace {

// A fixed environment instead of the process's own, so that the expected argument list is the same
// on each machine.
QProcessEnvironment Desktop() {
  QProcessEnvironment env;
  env.insert("DISPLAY", ":1");
  env.insert("XAUTHORITY", "/run/user/1000/xauth_abc");
  env.insert("XDG_RUNTIME_DIR", "/run/user/1000");
  env.insert("PATH", "/usr/bin");  // not handed on
  return env;
}

}  // namespace

TEST(Elevation, TrustedRelaunchSwitchAnswersAtOnce) {
  EXPECT_TRUE(IsRunningAsAdmin(Line({"--runningas"}), true, {}));
  EXPECT_TRUE(IsRunningAsAdmin(Line({"--RUNNINGAS=1"}), true, {}));
}

TEST(Elevation, TestDevicePrefersAnMftDrive) {
  const TDriveItem root{"/", "/dev/nvme0n1p2", "ext4", "Local Disk", TDriveKind::dkFixed, 0};
  const TDriveItem net{"/net", "//srv/x", "cifs", "Network Drive", TDriveKind::dkRemote, 0};
  const TDriveItem win{"/mnt/win", "/dev/sdb2", "NTFS", "Windows", TDriveKind::dkFixed, 1};
  // The NTFS drive is chosen although it stands last in the list.
  EXPECT_EQ(AdminTestDevice({root, net, win}), "/dev/sdb2");
  EXPECT_EQ(AdminTestDevice({net, root}), "/dev/nvme0n1p2");
  // A network drive has no local device to try, so the result is empty.
  EXPECT_EQ(AdminTestDevice({net}), "");
  // An image file its owner mounted says nothing about the rights to the disks; alone, its
  // own reading is the test.
  const TDriveItem image{"/mnt/img", "/home/ann/disk.img", "NTFS", "Local Disk", TDriveKind::dkFixed, 1};
  EXPECT_EQ(AdminTestDevice({image, root}), "/dev/nvme0n1p2");
  EXPECT_EQ(AdminTestDevice({image, net}), "/home/ann/disk.img");
}

TEST(Elevation, RelaunchIsAnArgvListWithDisplayVariables) {
  const TCmdLine cmd = Line({"--admin", "/home/ann/My Files; rm -rf ~", "--zoom=2"});
  const auto launch = BuildElevatedCommand(cmd, cmd.GetCmdParam(1), Desktop(), "/usr/bin/pkexec", "/usr/bin/env");
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->Program, "/usr/bin/pkexec");
  // pkexec starts its program with a minimal environment, so env sets the display variables again
  // before it starts the program. The path stays one argument that no shell splits, and "--" keeps
  // it positional. Entries 0 to 3 are env and its three assignments, so mid(4) below starts at the
  // program path.
  EXPECT_EQ(launch->Arguments, QStringList({"/usr/bin/env", "DISPLAY=:1", "XAUTHORITY=/run/user/1000/xauth_abc",
                                            "XDG_RUNTIME_DIR=/run/user/1000", "/opt/tarvelo/tarvelo", "--admin",
                                            "--zoom=2", "--runningas", "--", "/home/ann/My Files; rm -rf ~"}));
  // The relaunched process reads the same path and switches, and trusts it is elevated.
  const TCmdLine relaunched(launch->Arguments.mid(4));
  EXPECT_EQ(relaunched.GetCmdParam(1), "/home/ann/My Files; rm -rf ~");
  EXPECT_EQ(relaunched.GetCmdSwitch("admin"), "1");
  EXPECT_TRUE(IsRunningAsAdmin(relaunched, true, {}));
}

TEST(Elevation, RelaunchWithoutPathHasNoPositional) {
  const auto launch = BuildElevatedCommand(Line({}), "", QProcessEnvironment(), "/usr/bin/pkexec", "/usr/bin/env");
  ASSERT_TRUE(launch);
  // An empty path leaves out the "--" as well, and an empty environment adds no assignments.
  EXPECT_EQ(launch->Arguments, QStringList({"/usr/bin/env", "/opt/tarvelo/tarvelo", "--runningas"}));
}

TEST(Elevation, NoRelaunchWithoutPkexecOrWithAnAmbiguousProgramPath) {
  EXPECT_FALSE(BuildElevatedCommand(Line({}), "/x", Desktop(), "", "/usr/bin/env"));
  // env takes leading arguments that contain "=" as variables, so it would set this path instead
  // of starting it.
  const TCmdLine odd(QStringList{"/opt/a=b/tarvelo"});
  EXPECT_FALSE(BuildElevatedCommand(odd, "/x", Desktop(), "/usr/bin/pkexec", "/usr/bin/env"));
}
