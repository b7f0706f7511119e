/*
 * Sorts an extension into one of the treemap's tile categories by asking Qt's MIME database for
 * its type. The tests run one after another and the first that fits wins, so their order decides
 * the result; whatever fits none is Other.
 */
#include "MimeCategory.h"

#include <QMimeDatabase>

namespace tarvelo {

TTileCategory MimeCategory(const std::u16string& extension) {
  static const QMimeDatabase database;  // thread-safe, as its documentation says
  // The database matches whole file names, so the extension is put behind a made-up one: "png" is
  // looked up as "x.png". MatchExtension goes by the name alone, so no such file has to exist.
  const QMimeType type = database.mimeTypeForFile(QStringLiteral("x.") + QString::fromStdU16String(extension),
                                                  QMimeDatabase::MatchExtension);
  if (!type.isValid() || type.isDefault()) return TTileCategory::Other;
  const QString name = type.name();
  const auto is = [&](const char* ancestor) { return type.inherits(QString::fromLatin1(ancestor)); };
  if (name.startsWith(QLatin1String("image/"))) return TTileCategory::Images;
  if (name.startsWith(QLatin1String("video/"))) return TTileCategory::Video;
  if (name.startsWith(QLatin1String("audio/"))) return TTileCategory::Audio;
  if (is("application/x-cd-image") || is("application/x-raw-disk-image") || name.contains(QLatin1String("disk-image")))
    return TTileCategory::DiskImages;
  if (is("application/x-executable") || is("application/x-sharedlib") || is("application/x-object") ||
      is("application/x-msdownload") || name.contains(QLatin1String("executable")))
    return TTileCategory::Executables;
  if (is("application/zip") || is("application/x-archive") || is("application/x-compressed-tar") ||
      name.contains(QLatin1String("compressed")) || name.contains(QLatin1String("archive")))
    return TTileCategory::Archives;
  // Must stand before the documents' test for "text/": text/x-csrc is source code, while
  // text/plain falls through to Documents.
  if (name.startsWith(QLatin1String("text/x-")) || is("application/x-shellscript") || is("application/javascript"))
    return TTileCategory::SourceCode;
  if (is("application/pdf") || name.contains(QLatin1String("document")) ||
      name.contains(QLatin1String("opendocument")) || name.contains(QLatin1String("msword")) ||
      name.contains(QLatin1String("spreadsheet")) || name.contains(QLatin1String("presentation")) ||
      name.startsWith(QLatin1String("text/")))
    return TTileCategory::Documents;
  return TTileCategory::Other;
}

}  // namespace tarvelo
