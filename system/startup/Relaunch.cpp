/*
 * Builds and starts the command lines that run the program again, and works out where a further
 * window goes. RestartElevated looks up the tools and the environment; BuildElevatedCommand only
 * assembles the argument list from what it is given and starts nothing.
 */
#include "Relaunch.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tarvelo {

namespace {

QStringList DisplayVariables(const QProcessEnvironment& environment) {
  QStringList assignments;
  for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
    const QString key = QLatin1String(name);
    // A variable that is set but empty is still passed on, as "NAME="; an unset one is left out.
    if (environment.contains(key)) assignments.append(key + QLatin1Char('=') + environment.value(key));
  }
  // X's default authority file lies in the user's home, which the elevated copy does not share.
  const QString defaultAuthority = QDir(environment.value(QStringLiteral("HOME"))).filePath(".Xauthority");
  if (environment.contains(QStringLiteral("DISPLAY")) && !environment.contains(QStringLiteral("XAUTHORITY")) &&
      QFileInfo::exists(defaultAuthority))
    assignments.append(QStringLiteral("XAUTHORITY=") + defaultAuthority);
  return assignments;
}

}  // namespace

std::optional<TLaunchCommand> BuildElevatedCommand(const TCmdLine& cmd, const QString& path,
                                                   const QProcessEnvironment& environment, const QString& pkexecPath,
                                                   const QString& envPath) {
  const QString program = cmd.ProgramPath();
  if (pkexecPath.isEmpty() || envPath.isEmpty() || program.isEmpty() || program.contains(QLatin1Char('=')))
    return std::nullopt;
  TLaunchCommand launch{pkexecPath, {envPath}};
  // env reads leading NAME=value arguments as variables and runs the first one without "=", so the
  // assignments must come before the program.
  launch.Arguments << DisplayVariables(environment) << program << cmd.GetCmdSwitchesQuoted()
                   << QStringLiteral("--runningas");
  if (!path.isEmpty()) launch.Arguments << QStringLiteral("--") << path;
  return launch;
}

bool RestartElevated(const TCmdLine& cmd, const QString& path) {
  // findExecutable gives an empty string when it finds nothing, which BuildElevatedCommand answers
  // with nullopt.
  const QString env = QFileInfo(QStringLiteral("/usr/bin/env")).isExecutable()
                          ? QStringLiteral("/usr/bin/env")
                          : QStandardPaths::findExecutable(QStringLiteral("env"));
  const std::optional<TLaunchCommand> launch =
      BuildElevatedCommand(cmd, path, QProcessEnvironment::systemEnvironment(),
                           QStandardPaths::findExecutable(QStringLiteral("pkexec")), env);
  // True means only that pkexec was started; whether the user then grants the rights is not known
  // here.
  return launch && QProcess::startDetached(launch->Program, launch->Arguments);
}

bool StartNewInstance(const TCmdLine& cmd, const QPoint& framePosition) {
  const QString cascade = QStringLiteral("--%1=%2,%3").arg(CascadeSwitch).arg(framePosition.x()).arg(framePosition.y());
  return !cmd.ProgramPath().isEmpty() && QProcess::startDetached(cmd.ProgramPath(), {cascade});
}

QPoint CascadePosition(const QPoint& from, const QSize& size, const QRect& area) {
  constexpr int Step = 32;
  const QRect stepped(from + QPoint(Step, Step), size);
  // With an area of 1920x1080 at 0,0, an 800x600 window at 1100,460 fits, but stepped to 1132,492
  // it does not, so the corner 0,0 is used. A 1920x1080 window at 0,0 is already at the corner
  // (distance 0, below Step) and goes to 32,32. A window that did not fit before keeps stepping
  // while its corner stays inside.
  const bool pushedOff = !area.contains(stepped) && area.contains(QRect(from, size));
  if (!pushedOff && area.contains(stepped.topLeft())) return stepped.topLeft();
  if ((area.topLeft() - from).manhattanLength() >= Step) return area.topLeft();
  return stepped.topLeft();
}

}  // namespace tarvelo
