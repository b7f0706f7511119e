#pragma once
// Where the settings file lives, and the one key that start-up reads before any window exists.
#include <QString>

namespace tarvelo {

inline const QString SettingsSection = QStringLiteral("frmTarveloMain");

// The executable's name with ".ini" as extension, beside the executable, except when the
// executable sits in a system program folder (/usr/bin, /usr/local/bin, /bin), which users
// cannot write: then in <configHome>/Tarvelo/, which is created.
QString GetIniFileName(const QString& executablePath, const QString& configHome);
// The same for this process: its executable and $XDG_CONFIG_HOME (else ~/.config).
QString GetIniFileName();
// <configHome>/Tarvelo, created with its missing parents.
QString GetSettingsFolder(const QString& configHome);

// The stored "Always Run as Administrator" choice as start-up reads it: only the exact text
// TRUE counts as on (so a hand-written YES turns the option on in the window but does not make
// start-up relaunch). A missing file or key counts as off: a desktop program that asks for a
// password at every start before the user ever chose so is not what Linux users expect.
bool ReadRunAsAdminSetting(const QString& iniFileName);

}  // namespace tarvelo
