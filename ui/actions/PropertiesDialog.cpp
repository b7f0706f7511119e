/*
 * Builds a read-only properties dialog for one or several items. One pass over the items adds up
 * sizes and counts from the scanned table and asks the disk only for the blocks of files. The rows
 * are then written from these sums, and a single item also gets its times, owner and permissions
 * from a fresh look at the disk. Each row's label carries the field's name, by which its value can
 * be read back.
 */
#include "PropertiesDialog.h"

#include "DateTimeFormat.h"
#include "FileAttributes.h"
#include "ScanEngine.h"
#include "CountText.h"
#include "FormatSize.h"
#include "SizeSum.h"
#include "TextConv.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMimeDatabase>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace tarvelo {

namespace {

QString Text(const std::u16string_view text) { return QString::fromUtf8(ToUtf8(text).c_str()); }

QString EntryName(const TSelectedItem& item) {
  const TFileEntry* e = item.Entry;
  return e->Parent && e->NameGiven() ? Text(e->NameView().ToU16String()) : Text(item.Path);
}

// The order of the tests matters: a link that is also marked as a folder reads as a link.
QString TypeOf(const TSelectedItem& item) {
  const TFileEntry* e = item.Entry;
  if (e->Attributes & AttrReparsePoint) return QStringLiteral("Symbolic link");
  if (e->IsFolder()) return QStringLiteral("Folder");
  // Its size counts at another name of the file (hard links counted once).
  if (e->OtherLinkName) return QStringLiteral("File (hard link, counted at another name)");
  // By the name only: the file's contents are not read for this.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(EntryName(item), QMimeDatabase::MatchExtension);
  return type.comment().isEmpty() ? QStringLiteral("File") : type.comment();
}

QString SizeWithBytes(const TItemDialogs& dialogs, uint64_t bytes) {
  return QStringLiteral("%1 (%2 bytes)").arg(dialogs.SizeText(bytes), FormatCount(bytes));
}

QString UnixTime(const timespec& t) {
  return QDateTime::fromSecsSinceEpoch(t.tv_sec).toLocalTime().toString(QLocale().dateTimeFormat(QLocale::ShortFormat));
}

QString OwnerOf(const struct stat& st) {
  // An id without an account or group entry gives null here; it then shows as "?" beside its
  // number.
  const passwd* user = ::getpwuid(st.st_uid);
  const group* grp = ::getgrgid(st.st_gid);
  return QStringLiteral("%1 (%2), group %3 (%4)")
      .arg(user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("?"))
      .arg(st.st_uid)
      .arg(grp ? QString::fromLocal8Bit(grp->gr_name) : QStringLiteral("?"))
      .arg(st.st_gid);
}

QString PermissionsOf(const struct stat& st) {
  QString text;
  const char* letters = "rwxrwxrwx";
  // The mask moves from the owner's read bit down to the others' execute bit: mode 0754 gives
  // "rwxr-xr--". The octal number after it also keeps the setuid, setgid and sticky bits, as in
  // 4755.
  for (int bit = 0; bit < 9; ++bit) text += (st.st_mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
  return text + QStringLiteral(" (%1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

}  // namespace

// Needs the engine and the size formatter set in dialogs, as both are used without a check.
TPropertiesDialog::TPropertiesDialog(const TSelectedItems& items, const TItemDialogs& dialogs)
    : QDialog(dialogs.Owner), Form(new QFormLayout) {
  setObjectName(QStringLiteral("PropertiesDialog"));
  setWindowModality(Qt::WindowModal);
  QStringList names;
  QString folder;
  GetShellItemNames(items, *dialogs.Engine, names, folder);
  bool oneFolder = true;
  uint64_t size = 0, files = 0, folders = 0, onDisk = 0;
  bool onDiskKnown = true;
  QStringList types;
  for (const TSelectedItem& item : items) {
    const TFileEntry* e = item.Entry;
    // The folder to compare with is that of the last item. A root has no parent and is left out of
    // the comparison.
    if (e->Parent) oneFolder = oneFolder && Text(dialogs.Engine->FullPath(e->Parent)) == folder;
    size = AddSizes(size, e->IsFolder() ? e->TotalSize() : e->Size());
    files += e->IsFolder() ? e->TotalFiles() : 1;
    // A selected folder counts itself here, which a single one takes off again below.
    folders += e->IsFolder() ? e->TotalFolders() + 1 : 0;
    if (!types.contains(TypeOf(item))) types << TypeOf(item);
    struct stat st {};
    // st_blocks is in units of 512 bytes, and lstat measures a link itself instead of its target.
    // One folder or one failed call turns the whole sum into "n/a".
    if (!e->IsFolder() && ::lstat(ToUtf8(item.Path).c_str(), &st) == 0) onDisk += uint64_t(st.st_blocks) * 512;
    else onDiskKnown = false;  // the table holds no sizes on disk, and folders are not walked
  }

  const bool single = items.size() == 1;
  setWindowTitle(single ? QStringLiteral("%1 Properties").arg(names.value(0))
                        : QStringLiteral("Properties of %1 items").arg(items.size()));
  AddRow(QStringLiteral("Name"), single ? names.value(0) : QStringLiteral("%1 items").arg(items.size()));
  AddRow(QStringLiteral("Type"), types.size() == 1 ? types[0] : QStringLiteral("Several types"));
  AddRow(QStringLiteral("Location"), oneFolder ? folder : QStringLiteral("Several folders"));
  AddRow(QStringLiteral("Size"), SizeWithBytes(dialogs, size));
  AddRow(QStringLiteral("Size on disk"), onDiskKnown ? SizeWithBytes(dialogs, onDisk) : QStringLiteral("n/a"));
  // A single item gets here only as a folder, so folders is at least 1 and the subtraction cannot
  // wrap. A folder with 3 subfolders has 4 and shows 3; two such folders show 8.
  if (!single || items[0].Entry->IsFolder())
    AddRow(QStringLiteral("Contains"), CountText(files, "file", "files") + QStringLiteral(", ") +
                                           CountText(single ? folders - 1 : folders, "folder", "folders"));
  if (single) {
    const TSelectedItem& item = items[0];
    AddRow(QStringLiteral("Modified"), FormatModified(item.Entry->Modified));
    struct stat st {};
    // If the item has gone from the disk since the scan, these four rows are left out and the rest
    // still stands.
    if (::lstat(ToUtf8(item.Path).c_str(), &st) == 0) {
      AddRow(QStringLiteral("Accessed"), UnixTime(st.st_atim));
      AddRow(QStringLiteral("Changed"), UnixTime(st.st_ctim));
      AddRow(QStringLiteral("Owner"), OwnerOf(st));
      AddRow(QStringLiteral("Permissions"), PermissionsOf(st));
    }
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // The Close button has the reject role, so this signal is what closes the dialog.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* column = new QVBoxLayout(this);
  column->addLayout(Form);
  column->addWidget(buttons);
  setMinimumWidth(420);
}

void TPropertiesDialog::AddRow(const QString& field, const QString& value) {
  auto* label = new QLabel(value);
  // This name is the key Value searches by, so a field should appear only once in a dialog.
  label->setObjectName(field);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  Form->addRow(field + QLatin1Char(':'), label);
}

QString TPropertiesDialog::Value(const QString& field) const {
  const auto* label = findChild<QLabel*>(field);
  // A row that was not added, such as "Owner" for several items, reads as an empty text.
  return label ? label->text() : QString();
}

}  // namespace tarvelo
