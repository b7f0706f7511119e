// Start-up: the stored elevation choice, the elevated relaunch, then the main window.
#include "AdminTest.h"
#include "CmdLine.h"
#include "DisabledIconStyle.h"
#include "ErrorReporting.h"
#include "IconTheme.h"
#include "Relaunch.h"
#include "SettingsFile.h"
#include "TarveloMain.h"

using namespace tarvelo;

int main(int argc, char** argv) {
  const TCmdLine cmd = TCmdLine::FromProcess(argc, argv);
  const QString iniFileName = GetIniFileName();
  bool runAsAdminSetting = false;
  try {
    runAsAdminSetting = ReadRunAsAdminSetting(iniFileName);
  } catch (...) {
    // An unreadable settings file only means no relaunch on its account.
  }

  QString startupNote;
  const bool wanted = runAsAdminSetting || cmd.GetCmdSwitch(QStringLiteral("admin")) == QLatin1String("1");
  if (wanted && !IsRunningAsAdmin(cmd, true)) {
    if (RestartElevated(cmd, cmd.GetCmdParam(1))) return 0;
    // Ending here would leave the user with nothing at all: carry on without the rights.
    startupNote = QStringLiteral("Running without administrator rights: pkexec is not available.");
  }

  TTarveloApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarvelo"));
  QApplication::setStyle(new TDisabledIconStyle);
  EnsureIconTheme();

  TStartupContext context{cmd, iniFileName, ListLogicalDrives(), {}, startupNote};
  TfrmTarveloMain window(std::move(context));
  window.show();
  return app.exec();
}
