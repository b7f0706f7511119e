/*
 * Checks when start-up opens the window and when it relaunches with administrator rights. Start
 * writes the settings, builds the command line and answers DecideStartUp's two questions with
 * lambdas, so no real rights are asked for and no program is started. The decision and the paths
 * handed to the relaunch come back together.
 */
#include "StartUp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo;

namespace {

struct Outcome {
  TStartUp Decision;
  QStringList RelaunchPaths;  // what the relaunch was asked for
};

Outcome Start(const char* ini, QStringList args, bool admin, bool pkexecThere) {
  QTemporaryDir dir;
  const QString file = dir.filePath("tarvelo.ini");
  // Null means no settings file at all, which is not the same as an empty one.
  if (ini) {
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(ini);
  }
  // The first argument is the program itself, so the options start after it.
  args.prepend("/opt/tarvelo/tarvelo");
  Outcome outcome{};
  // The first lambda fails only when called with true and without admin; the second notes the path
  // and reports whether the relaunch worked.
  outcome.Decision = DecideStartUp(
      TCmdLine(args), file, [admin](bool trust) { return admin || !trust; },
      [&](const QString& path) {
        outcome.RelaunchPaths << path;
        return pkexecThere;
      });
  return outcome;
}

}  // namespace

TEST(StartUp, WhenToRelaunch) {
  const char* off = "[frmTarveloMain]\nactRunAsAdmin_Checked=FALSE\n";
  struct Case {
    const char* Ini;
    QStringList Args;
    bool Admin;
    TStartUp Expected;
  };
  // Rights already held win over --admin, which keeps a relaunched program from relaunching again.
  // The switch ignores case, and a later --admin=0 does not undo an earlier --admin=1.
  const Case cases[] = {
      {nullptr, {}, false, TStartUp::OpenWindow},  // no file: the option counts as off
      {nullptr, {"--admin"}, true, TStartUp::OpenWindow},
      {"[frmTarveloMain]\nactRunAsAdmin_Checked=TRUE\n", {}, false, TStartUp::Relaunched},
      {"[frmTarveloMain]\nactRunAsAdmin_Checked=True\n", {}, false, TStartUp::OpenWindow},
      {"[frmTarveloMain]\nactRunAsAdmin_Checked=YES\n", {}, false, TStartUp::OpenWindow},
      {off, {}, false, TStartUp::OpenWindow},
      {off, {"--admin"}, false, TStartUp::Relaunched},
      {off, {"--Admin=1"}, false, TStartUp::Relaunched},
      {off, {"--admin=0"}, false, TStartUp::OpenWindow},
      {off, {"--admin=1", "--admin=0"}, false, TStartUp::Relaunched},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Start(c.Ini, c.Args, c.Admin, true).Decision, c.Expected)
        << (c.Ini ? c.Ini : "(no file)") << c.Args.join(' ').toStdString();
}

TEST(StartUp, RelaunchGetsTheFirstPositionalAndAMissingPkexecKeepsTheProgramRunning) {
  const Outcome relaunched = Start(nullptr, {"--admin", "--zoom", "/home/ann/My Files"}, false, true);
  // One entry: the relaunch was asked for once, options were skipped, and the blank did not split
  // the path.
  EXPECT_EQ(relaunched.RelaunchPaths, QStringList{"/home/ann/My Files"});
  EXPECT_EQ(Start(nullptr, {"--admin"}, false, false).Decision, TStartUp::OpenWindowWithoutRights);
}
