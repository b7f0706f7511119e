#include "CmdLine.h"

#include "TextConv.h"

#include <QFileInfo>

namespace tarvelo {

TCmdLine::TCmdLine(QStringList args) {
  if (!args.isEmpty()) Program = args.takeFirst();
  bool switchesEnded = false;
  for (const QString& arg : args) {
    if (!switchesEnded && arg == QLatin1String("--")) {
      switchesEnded = true;
    } else if (!switchesEnded && arg.startsWith(QLatin1String("--"))) {
      const QString body = arg.mid(2);
      const qsizetype eq = body.indexOf(QLatin1Char('='));
      if (eq < 0) Switches.append({arg, body, QStringLiteral("1")});
      else Switches.append({arg, body.left(eq), body.mid(eq + 1)});
    } else {
      Positionals.append(arg);
    }
  }
}

TCmdLine TCmdLine::FromProcess(int argc, char** argv) {
  QStringList args;
  // Names are bytes: decoded losslessly, so that a non-UTF-8 path reaches the same folder.
  for (int i = 0; i < argc; ++i) args.append(QString::fromStdU16String(ToUtf16(argv[i])));
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  if (!exe.isEmpty()) {
    if (args.isEmpty()) args.append(exe);
    else args[0] = exe;
  }
  return TCmdLine(args);
}

QString TCmdLine::ProgramPath() const { return Program; }

QString TCmdLine::GetCmdParam(int n) const {
  return n >= 1 && n <= Positionals.size() ? Positionals[n - 1] : QString();
}

QString TCmdLine::GetCmdSwitch(const QString& name, const QString& defaultValue) const {
  for (const TSwitch& s : Switches)
    if (s.Name.compare(name, Qt::CaseInsensitive) == 0) return s.Value;
  return defaultValue;
}

QStringList TCmdLine::GetCmdSwitchesQuoted() const {
  QStringList texts;
  for (const TSwitch& s : Switches) texts.append(s.Text);
  return texts;
}

}  // namespace tarvelo
