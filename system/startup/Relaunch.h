#pragma once
// Starting the program again: elevated through pkexec, or as a plain new instance. Arguments
// always travel as an argv list, never through a shell.
#include "CmdLine.h"

#include <QPoint>
#include <QRect>
#include <QProcessEnvironment>
#include <optional>

namespace tarvelo {

struct TLaunchCommand {
  QString Program;
  QStringList Arguments;
};

// pkexec clears the environment, so the display variables are handed on through env:
//   pkexec /usr/bin/env DISPLAY=... XAUTHORITY=... <program> <switches> --runningas [-- <path>]
// Nothing when pkexec or env is missing, or when the program path holds "=" (env would take
// it for a variable).
std::optional<TLaunchCommand> BuildElevatedCommand(const TCmdLine& cmd, const QString& path,
                                                   const QProcessEnvironment& environment, const QString& pkexecPath,
                                                   const QString& envPath);

// Starts the elevated copy without waiting for it. False when it could not even be started
// (no pkexec): the caller then carries on without rights.
bool RestartElevated(const TCmdLine& cmd, const QString& path);
// The switch that tells a new instance where the window it was opened from lies
// ("--cascade-from=X,Y"): it opens its own window offset from there instead of on top of it.
inline const QString CascadeSwitch = QStringLiteral("cascade-from");

// Starts the program again with only the cascade switch for the window at framePosition; false
// when that failed.
bool StartNewInstance(const TCmdLine& cmd, const QPoint& framePosition);

// Where the window (of frame size) of an instance opened from the window at from goes on the
// screen's free area: a step right of and below it; back to the area's corner when the step
// pushes a window that fitted off the area, or leaves its corner outside the area; but never
// onto the other window's place (a window as large as the area then stays stepped, partly
// off the area, rather than hide the other one).
QPoint CascadePosition(const QPoint& from, const QSize& size, const QRect& area);

}  // namespace tarvelo
