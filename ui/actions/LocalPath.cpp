/*
 * Converts local paths between text and the bytes system calls take, makes them absolute and tests
 * for folders.
 */
#include "LocalPath.h"

#include "TextConv.h"

#include <QDir>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelo {

std::string PathBytes(const QString& path) { return ToUtf8(path.toStdU16String()); }

QString PathText(const std::string& bytes) { return QString::fromStdU16String(ToUtf16(bytes)); }

QString CleanAbsolutePath(const QString& path) {
  // Left empty, or it would turn into the current folder.
  if (path.isEmpty()) return path;
  QString absolute = path;
  if (!path.startsWith(QLatin1Char('/'))) {
    char folder[4096];
    // If this fails, the path is still cleaned but stays relative.
    if (::getcwd(folder, sizeof folder)) absolute = PathText(folder) + QLatin1Char('/') + path;
  }
  return QDir::cleanPath(absolute);
}

bool IsDirectoryPath(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::stat(PathBytes(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tarvelo
