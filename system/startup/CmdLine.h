#pragma once
// The program's command line. Linux paths start with "/", so a switch is written with two
// dashes ("--admin", "--admin=0"); every other argument is positional. A lone "--" ends the
// switches, so a folder whose name starts with "--" can still be passed after it.
#include <QString>
#include <QStringList>

namespace tarvelo {

class TCmdLine {
public:
  TCmdLine() = default;
  // args[0] is the program's own path; the rest are the arguments as the process got them.
  explicit TCmdLine(QStringList args);
  // This process's command line, with parameter 0 replaced by the executable's real path.
  static TCmdLine FromProcess(int argc, char** argv);

  // The program's own full path (parameter 0).
  QString ProgramPath() const;
  // The n-th positional parameter (counted from 1), or an empty string.
  QString GetCmdParam(int n) const;
  // The value of the first switch of that name (whole name, ignoring case): the text after
  // "=", or "1" when there is none; the default when no switch matches.
  QString GetCmdSwitch(const QString& name, const QString& defaultValue = {}) const;
  // Every switch as it was written, in order, one argument each, for handing on to a
  // relaunch. (Each stays one argv element: nothing here is ever joined into a shell line.)
  QStringList GetCmdSwitchesQuoted() const;

private:
  struct TSwitch {
    QString Text, Name, Value;
  };
  QString Program;
  QStringList Positionals;
  QList<TSwitch> Switches;
};

}  // namespace tarvelo
