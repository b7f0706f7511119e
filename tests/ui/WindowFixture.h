#pragma once
// A main window on a settings file in a temporary folder, with a fixed drive list and
// administrator test, so that tests do not depend on the machine.
#include "ErrorReporting.h"
#include "TreeOrder.h"
#include "WindowProbe.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace tarvelo {

inline std::vector<TDriveItem> SampleDrives() {
  return {{"/", "/dev/nvme0n1p2", "ext4", "Local Disk", TDriveKind::dkFixed, DriveValueEnumerate},
          {"/mnt/win", "/dev/sdb2", "NTFS", "Windows", TDriveKind::dkFixed, DriveValueMft},
          {"/media/stick", "/dev/sdc1", "NTFS", "STICK", TDriveKind::dkRemovable, DriveValueEnumerate}};
}

// A table handed over as the results of a scan, without running one: totals summed, entries in
// tree order, the folder model built and sorted by size.
inline void LoadResults(const TWindowProbe& window, std::unique_ptr<TNTFS_FILES> engine) {
  TScanResult result;
  engine->ComputeTotals(false);
  SortTreeOrder(engine->Entries);
  result.Root = engine->Directories.Find(5);
  result.Folders = std::make_unique<TFolderModel>();
  result.Folders->Build(engine->Entries, result.Root);
  result.Folders->Sort(2, true);
  result.Engine = std::move(engine);
  window.Scanner().HandOver(result, false);
}

class TWindowFixture {
public:
  QTemporaryDir Folder;
  bool Admin = false;
  QStringList Errors;                                    // messages the window showed to the user
  QList<TMessage> Messages;                              // the message boxes it showed
  QList<QMessageBox::StandardButton> Answers;            // the buttons the next ones get, in order
  QMessageBox::StandardButton Answer = QMessageBox::No;  // the button each other one gets

  TWindowFixture() {
    SetErrorPresenter([this](QWidget*, const QString& message) { Errors.append(message); });
  }
  ~TWindowFixture() { SetErrorPresenter({}); }

  QString IniFileName() const { return Folder.filePath(QStringLiteral("tarvelo.ini")); }

  void WriteIni(const QByteArray& text) const {
    QFile file(IniFileName());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
  }

  QString ReadIni() const {
    QFile file(IniFileName());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
  }

  // The start-up context of a window on this fixture's settings file; tests change it
  // before Make (dialogs, disk space, drives).
  TStartupContext Context(QStringList args = {}) {
    args.prepend(QStringLiteral("/opt/tarvelo/tarvelo"));
    TStartupContext context;
    context.CmdLine = TCmdLine(args);
    context.IniFileName = IniFileName();
    context.Drives = SampleDrives();
    context.IsRunningAsAdmin = [this](bool) { return Admin; };
    context.Scan.CanReadVolume = [this](const TDriveItem&) { return Admin; };
    context.Scan.DiskSpace = [](const QString&) { return TDiskSpace{}; };
    context.MessageHook = [this](const TMessage& m) {
      Messages.append(m);
      return Answers.isEmpty() ? Answer : Answers.takeFirst();
    };
    return context;
  }

  TTestWindow Make(QStringList args = {}) { return Make(Context(std::move(args))); }
  TTestWindow Make(TStartupContext context) {
    return TTestWindow(std::make_unique<TfrmTarveloMain>(std::move(context)));
  }
};

}  // namespace tarvelo
