/*
 * Maps file names to icon indexes through two parallel lists, one of extensions and one of icons.
 * IconIndexFor cuts out the extension, and for a new one appends it and then loads its icon. Both
 * lists only grow, so an index once handed out stays valid.
 */
#include "FileAssociationDetails.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>

namespace tarvelo {

QString TFileAssociationDetails::UpperAscii(const QString& text) {
  QString upper = text;
  for (QChar& c : upper)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return upper;
}

QString TFileAssociationDetails::ExtensionOf(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype separator = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
  // "a.tar.gz" gives ".GZ" and ".profile" gives ".PROFILE"; "/a.b/c" gives nothing, as its dot
  // comes before the last separator. Without either, both are -1 and the result is empty.
  return dot > separator ? UpperAscii(fileName.mid(dot)) : QString();
}

void TFileAssociationDetails::AddExtension(const QString& text) {
  const QString upper = UpperAscii(text);
  if (upper.trimmed().isEmpty() || ExtensionList.contains(upper, Qt::CaseInsensitive)) return;
  ExtensionList.append(upper);
}

void TFileAssociationDetails::LoadNewIcons() {
  static const QMimeDatabase mimeTypes;
  // Fetched once: each fetch of the style's icon holds pixmaps of its own, and without an
  // icon theme every extension gets it.
  if (Generic.isNull())
    Generic =
        QIcon::fromTheme(QStringLiteral("text-x-generic"), QApplication::style()->standardIcon(QStyle::SP_FileIcon));
  // Starting at the icon count and appending exactly one icon per extension keeps the two lists in
  // step.
  for (qsizetype i = IconList.size(); i < ExtensionList.size(); ++i) {
    // ".PNG" is looked up as "x.png".
    const QMimeType type =
        mimeTypes.mimeTypeForFile(QLatin1Char('x') + ExtensionList[i].toLower(), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    IconList.append(icon.isNull() ? Generic : icon);
  }
}

const QIcon& TFileAssociationDetails::LinkIcon() {
  if (Link.isNull())
    Link =
        QIcon::fromTheme(QStringLiteral("inode-symlink"), QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon));
  return Link;
}

int TFileAssociationDetails::IconIndexFor(const QString& fileName) {
  const QString extension = ExtensionOf(fileName);
  if (extension.isEmpty()) return -1;
  qsizetype index = ExtensionList.indexOf(extension);
  if (index < 0) {
    AddExtension(extension);
    LoadNewIcons();
    index = ExtensionList.indexOf(extension);
  }
  // An extension added through AddExtension but not yet loaded has no icon, hence -1.
  return index < IconList.size() ? int(index) : -1;
}

}  // namespace tarvelo
