/*
 * Collects facts about a block device from sysfs and the udev database, both looked up by the
 * device's major and minor numbers. A failed step leaves its facts at their defaults.
 */
#include "BlockDeviceProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tarvelo {

namespace {

QByteArray ReadSmallFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
}

bool IsRemovableDisk(const QString& sysPath) {
  // A partition's folder lies inside its disk's folder, which holds the flag.
  QString disk = sysPath;
  // sysPath must be canonical: the parent of the link in /sys/dev/block is not the disk's folder.
  if (QFileInfo::exists(sysPath + QStringLiteral("/partition")))
    disk = QFileInfo(sysPath).absolutePath();
  return ReadSmallFile(disk + QStringLiteral("/removable")).trimmed() == "1";
}

}  // namespace

QString DecodeUdevText(const QString& text) {
  QByteArray in = text.toUtf8(), out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    bool ok = false;
    // For "\x20" the two digits after "\x" give 32, a space; i += 3 and the loop's own step then
    // pass all four bytes. An incomplete or non-hex escape is copied as it stands.
    const int byte = in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x'
                         ? in.mid(i + 2, 2).toInt(&ok, 16) : 0;
    if (ok) {
      out.append(char(byte));
      i += 3;
    } else {
      out.append(in[i]);
    }
  }
  // Converted only at the end, because one character may span several escapes: "\xc3\xa9" is a
  // single letter.
  return QString::fromUtf8(out);
}

TBlockDeviceInfo ProbeBlockDevice(const QString& devicePath) {
  TBlockDeviceInfo info;
  struct stat st {};
  if (stat(QFile::encodeName(devicePath).constData(), &st) != 0 || !S_ISBLK(st.st_mode)) return info;
  // Major 8 and minor 1 give "8:1", hence /sys/dev/block/8:1 and /run/udev/data/b8:1.
  const QString id = QStringLiteral("%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
  info.Removable = IsRemovableDisk(QFileInfo(QStringLiteral("/sys/dev/block/") + id).canonicalFilePath());
  for (const QByteArray& line : ReadSmallFile(QStringLiteral("/run/udev/data/b") + id).split('\n')) {
    if (line.startsWith("E:ID_FS_TYPE=")) info.FsType = QString::fromUtf8(line.mid(13));
    if (line.startsWith("E:ID_FS_LABEL_ENC=")) info.Label = DecodeUdevText(QString::fromUtf8(line.mid(18)));
  }
  return info;
}

}  // namespace tarvelo
