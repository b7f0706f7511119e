#include "MountInfo.h"

#include <QFile>
#include <QStringList>

namespace tarvelo {

namespace {

QString Unescape(const QString& field) {
  QByteArray in = field.toUtf8(), out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    const bool octal = in[i] == '\\' && i + 3 < in.size();
    if (octal && in[i + 1] >= '0' && in[i + 1] <= '3' && in[i + 2] >= '0' && in[i + 2] <= '7' &&
        in[i + 3] >= '0' && in[i + 3] <= '7') {
      out.append(char((in[i + 1] - '0') * 64 + (in[i + 2] - '0') * 8 + (in[i + 3] - '0')));
      i += 3;
    } else {
      out.append(in[i]);
    }
  }
  return QString::fromUtf8(out);
}

bool ParseLine(const QString& line, TMountEntry& entry) {
  const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Fixed fields 0-5, optional fields up to the "-" separator, then type, source, options.
  const qsizetype dash = f.indexOf(QStringLiteral("-"), 6);
  if (f.size() < 6 || dash < 0 || dash + 2 >= f.size()) return false;
  const QStringList dev = f[2].split(QLatin1Char(':'));
  bool okId = false, okParent = false, okMajor = false, okMinor = false;
  entry.MountId = f[0].toInt(&okId);
  entry.ParentId = f[1].toInt(&okParent);
  if (dev.size() != 2) return false;
  entry.Major = dev[0].toInt(&okMajor);
  entry.Minor = dev[1].toInt(&okMinor);
  entry.Root = Unescape(f[3]);
  entry.MountPoint = Unescape(f[4]);
  entry.FsType = Unescape(f[dash + 1]);
  entry.Source = Unescape(f[dash + 2]);
  return okId && okParent && okMajor && okMinor;
}

}  // namespace

std::vector<TMountEntry> ParseMountInfo(const QString& text) {
  std::vector<TMountEntry> entries;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    TMountEntry entry;
    if (ParseLine(line, entry)) entries.push_back(entry);
  }
  return entries;
}

std::vector<TMountEntry> ReadMountInfo() {
  QFile file(QStringLiteral("/proc/self/mountinfo"));
  // A proc file reports size 0, so read it as a sequential stream.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ParseMountInfo(QString::fromUtf8(file.readAll()));
}

}  // namespace tarvelo
