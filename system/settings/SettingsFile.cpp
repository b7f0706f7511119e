#include "SettingsFile.h"

#include "IniStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvelo {

QString GetSettingsFolder(const QString& configHome) {
  const QString folder = QDir(configHome).filePath(QStringLiteral("Tarvelo"));
  QDir().mkpath(folder);
  return folder;
}

QString GetIniFileName(const QString& executablePath, const QString& configHome) {
  const QFileInfo exe(executablePath);
  const QString name = exe.completeBaseName() + QStringLiteral(".ini");
  const QString folder = QDir::cleanPath(exe.absolutePath());
  static const QStringList systemFolders = {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin"),
                                            QStringLiteral("/bin")};
  if (systemFolders.contains(folder)) return QDir(GetSettingsFolder(configHome)).filePath(name);
  return QDir(folder).filePath(name);
}

QString GetIniFileName() {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return GetIniFileName(exe, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

bool ReadRunAsAdminSetting(const QString& iniFileName) {
  TIniStore store;
  if (!store.LoadFromFile(iniFileName) && QFileInfo::exists(iniFileName)) return false;
  return store.ReadString(SettingsSection, QStringLiteral("actRunAsAdmin_Checked"), QStringLiteral("FALSE")) ==
         QLatin1String("TRUE");
}

}  // namespace tarvelo
