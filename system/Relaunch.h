#pragma once
// Starting the program again: elevated through pkexec, or as a plain new instance. Arguments
// always travel as an argv list, never through a shell.
#include "CmdLine.h"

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
                                                   const QProcessEnvironment& environment,
                                                   const QString& pkexecPath, const QString& envPath);

// Starts the elevated copy without waiting for it. False when it could not even be started
// (no pkexec): the caller then carries on without rights.
bool RestartElevated(const TCmdLine& cmd, const QString& path);
// Starts the program again without arguments; false when that failed.
bool StartNewInstance(const TCmdLine& cmd);

}  // namespace tarvelo
