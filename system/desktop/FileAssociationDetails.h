#pragma once
// Small file-type icons by extension, filled lazily while the views paint. Icons[i] always
// belongs to Extensions[i]: an extension without a type icon gets the generic file icon.
#include <QIcon>
#include <QList>
#include <QStringList>

namespace tarvelo {

class TFileAssociationDetails {
public:
  // Upper case (letters a to z only); appended unless blank or already known.
  void AddExtension(const QString& text);
  // Fetches the icons of the extensions added since the last call. Works from the name alone
  // (MIME database, then the icon theme); never touches the disk.
  void LoadNewIcons();
  // The icon index for a file name: looks the extension up, adding and loading it when new;
  // -1 for a name without extension.
  int IconIndexFor(const QString& fileName);

  const QStringList& Extensions() const { return ExtensionList; }
  const QList<QIcon>& Icons() const { return IconList; }
  // The icon of symbolic links: the theme's, else the style's; fetched once.
  const QIcon& LinkIcon();

  // The text from the last "." on, when that dot follows the last path separator; upper case.
  static QString ExtensionOf(const QString& fileName);
  static QString UpperAscii(const QString& text);

private:
  QStringList ExtensionList;
  QList<QIcon> IconList;
  QIcon Link;
  QIcon Generic;  // for extensions without a type icon
};

}  // namespace tarvelo
