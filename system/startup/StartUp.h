#pragma once
// The decision that start-up takes before any window exists: relaunch elevated and end, or
// go on to the main window.
#include "CmdLine.h"

#include <QString>
#include <functional>

namespace tarvelo {

enum class TStartUp {
  OpenWindow,               // rights not wanted, or already there
  Relaunched,               // the elevated copy was started: this process ends
  OpenWindowWithoutRights,  // wanted, but the relaunch could not even start
};

// Elevation is wanted when the stored "Always Run as Administrator" choice is on (exactly
// TRUE; no file or key is off) or the switch --admin is given with the value 1.
TStartUp DecideStartUp(const TCmdLine& cmd, const QString& iniFileName,
                       const std::function<bool(bool)>& isRunningAsAdmin,
                       const std::function<bool(const QString& path)>& restartElevated);

}  // namespace tarvelo
