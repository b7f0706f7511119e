#pragma once
// A main window on a settings file in a temporary folder, with a fixed drive list and
// administrator test, so that tests do not depend on the machine.
#include "ErrorReporting.h"
#include "TarveloMain.h"
#include "TreeOrder.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace tarvelo {

inline std::vector<TDriveItem> SampleDrives() {
  return {{"/", "/dev/nvme0n1p2", "ext4", "Local Disk", TDriveKind::dkFixed, DriveValueEnumerate},
          {"/mnt/win", "/dev/sdb2", "NTFS", "Windows", TDriveKind::dkFixed, DriveValueMft},
          {"/media/stick", "/dev/sdc1", "NTFS", "STICK", TDriveKind::dkRemovable, DriveValueEnumerate}};
}

// A table as the results of a scan, without running one: totals summed, entries in tree order.
inline void LoadResults(TfrmTarveloMain& window, std::unique_ptr<TNTFS_FILES> engine) {
  engine->ComputeTotals(false);
  SortTreeOrder(engine->Entries);
  window.RootEntry = engine->Entries.empty() ? nullptr : engine->Entries.front();
  window.ScanEngine = std::move(engine);
  window.ResultsReady = true;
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
    context.CanReadVolume = [this](const TDriveItem&) { return Admin; };
    context.DiskSpace = [](const QString&) { return TDiskSpace{}; };
    context.MessageHook = [this](const TMessage& m) {
      Messages.append(m);
      return Answers.isEmpty() ? Answer : Answers.takeFirst();
    };
    return context;
  }

  std::unique_ptr<TfrmTarveloMain> Make(QStringList args = {}) { return Make(Context(std::move(args))); }
  std::unique_ptr<TfrmTarveloMain> Make(TStartupContext context) {
    return std::make_unique<TfrmTarveloMain>(std::move(context));
  }
};

}  // namespace tarvelo
