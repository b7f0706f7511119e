/*
 * Decides from the settings file and the command line whether to relaunch elevated; the rights
 * check and the relaunch itself are passed in as functions.
 */
#include "StartUp.h"

#include "SettingsFile.h"

namespace tarvelo {

TStartUp DecideStartUp(const TCmdLine& cmd, const QString& iniFileName,
                       const std::function<bool(bool)>& isRunningAsAdmin,
                       const std::function<bool(const QString& path)>& restartElevated) {
  bool runAsAdminSetting = false;
  try {
    runAsAdminSetting = ReadRunAsAdminSetting(iniFileName);
  } catch (...) {
    // An unreadable settings file only means no relaunch on its account.
  }
  const bool wanted = runAsAdminSetting || cmd.GetCmdSwitch(QStringLiteral("admin")) == QLatin1String("1");
  // The rights are asked for only when elevation is wanted. An elevated copy that gets the same
  // --admin=1 stops here instead of relaunching again.
  if (!wanted || isRunningAsAdmin(true)) return TStartUp::OpenWindow;
  return restartElevated(cmd.GetCmdParam(1)) ? TStartUp::Relaunched : TStartUp::OpenWindowWithoutRights;
}

}  // namespace tarvelo
