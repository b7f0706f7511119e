/*
 * Checks which settings file belongs to a given program path, and how start-up reads the
 * run-as-administrator option from such a file. Both work on temporary folders, so the user's own
 * settings play no part.
 */
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo;

TEST(SettingsFile, LocationBesideTheProgramUnlessInASystemProgramFolder) {
  QTemporaryDir config;
  const QString perUser = config.filePath("Tarvelo/tarvelo.ini");
  struct Case {
    const char* Executable;
    QString Expected;
  };
  // Beside the program only the last extension gives way to .ini: my.tool.exe becomes my.tool.ini.
  // The folder must match a system one exactly, so neither a folder below /usr/bin nor /USR/BIN
  // leads to the per-user file.
  const Case cases[] = {
      {"/usr/bin/tarvelo", perUser},
      {"/usr/local/bin/tarvelo", perUser},
      {"/bin/tarvelo", perUser},
      {"/usr/bin/tarvelo.bin", config.filePath("Tarvelo/tarvelo.ini")},
      {"/usr/bin/tools/tarvelo", "/usr/bin/tools/tarvelo.ini"},  // a sub-folder keeps it beside
      {"/opt/tarvelo/tarvelo", "/opt/tarvelo/tarvelo.ini"},
      {"/home/ann/bin/my.tool.exe", "/home/ann/bin/my.tool.ini"},
      {"/USR/BIN/tarvelo", "/USR/BIN/tarvelo.ini"},  // Linux names are case-sensitive
  };
  for (const Case& c : cases) EXPECT_EQ(GetIniFileName(c.Executable, config.path()), c.Expected) << c.Executable;
  // The test never makes this folder, so GetIniFileName did, and the settings can be written there
  // straight away.
  EXPECT_TRUE(QDir(config.filePath("Tarvelo")).exists());
}

TEST(SettingsFile, StartUpReadsRunAsAdminOnlyAsExactTrue) {
  QTemporaryDir dir;
  const QString file = dir.filePath("tarvelo.ini");
  // Must come before the cases, which create the file.
  EXPECT_FALSE(ReadRunAsAdminSetting(file)) << "no file counts as off";
  struct Case {
    const char* Text;
    bool Expected;
  };
  const Case cases[] = {
      {"[frmTarveloMain]\nactRunAsAdmin_Checked=TRUE\n", true},
      {"[frmTarveloMain]\nactRunAsAdmin_Checked=True\n", false},
      {"[frmTarveloMain]\nactRunAsAdmin_Checked=YES\n", false},
      {"[frmTarveloMain]\nactRunAsAdmin_Checked=FALSE\n", false},
      {"[frmTarveloMain]\nactRunAsAdmin_Checked=\n", false},
      {"[frmTarveloMain]\nFormVersion=0\n", false},  // no key counts as off
      {"[other]\nactRunAsAdmin_Checked=TRUE\n", false},
  };
  for (const Case& c : cases) {
    // Truncating leaves nothing of a longer earlier case behind the new text.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.Text);
    // Closing writes out the buffered text before the setting is read by name.
    out.close();
    EXPECT_EQ(ReadRunAsAdminSetting(file), c.Expected) << c.Text;
  }
  // A settings "file" that cannot be read is an error, not a missing file.
  EXPECT_FALSE(ReadRunAsAdminSetting(dir.path()));
}
