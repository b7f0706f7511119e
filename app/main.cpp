// Start-up: the stored elevation choice, the elevated relaunch, then the main window.
#include "AdminTest.h"
#include "DisabledIconStyle.h"
#include "ErrorReporting.h"
#include "IconTheme.h"
#include "ProcessMemory.h"
#include "Relaunch.h"
#include "SettingsFile.h"
#include "StartUp.h"
#include "TarveloMain.h"
#include "TextConv.h"
#include "Upcase.h"

#include <QFileInfo>

using namespace tarvelo;

int main(int argc, char** argv) {
  ReturnLargeBuffersWhenFreed();
  const TCmdLine cmd = TCmdLine::FromProcess(argc, argv);
  const QString iniFileName = GetIniFileName();
  const TStartUp decision = DecideStartUp(
      cmd, iniFileName, [&](bool trust) { return IsRunningAsAdmin(cmd, trust); },
      [&](const QString& path) { return RestartElevated(cmd, path); });
  if (decision == TStartUp::Relaunched) return 0;

  // The case table of every name comparison: upcase.dat beside the program, else the default.
  InitUpcaseTable(ToUtf8(QFileInfo(cmd.ProgramPath()).absolutePath().toStdU16String()));
  TTarveloApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarvelo"));
  QApplication::setStyle(new TDisabledIconStyle);
  EnsureIconTheme();

  TStartupContext context;
  context.CmdLine = cmd;
  context.IniFileName = iniFileName;
  context.Drives = ListLogicalDrives();
  context.ReadDrives = ListLogicalDrives;
  // Ending without the relaunch would leave the user with nothing at all.
  if (decision == TStartUp::OpenWindowWithoutRights)
    context.StartupNote = QStringLiteral("pkexec is missing: no administrator rights");
  TfrmTarveloMain window(std::move(context));
  window.show();
  return app.exec();
}
