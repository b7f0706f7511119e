#pragma once
// Scans run through the real window: sources in temporary folders or the NTFS fixtures,
// dialogs answered by the test, and a way to hold the scan's thread mid-scan.
#include "DriveCombo.h"
#include "LocalPath.h"
#include "MftScan.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <memory>

namespace tarvelo {

inline QString NtfsFixture(const char* name) {
  return QStringLiteral(TARVELO_NTFS_FIXTURES_DIR "/") + QLatin1String(name);
}
inline QString SharedFixture(const char* name) {
  return QStringLiteral(TARVELO_SHARED_FIXTURES "/real/museum-mft/") + QLatin1String(name);
}
inline QString UnpackedFixture(const char* name) {
  return QStringLiteral(TARVELO_UNPACKED_FIXTURES "/") + QLatin1String(name);
}

// A file of size bytes (sparse) under folder, with the folders on its way.
inline void MakeFile(const QString& folder, const QString& relative, qint64 size) {
  const QString path = folder + QLatin1Char('/') + relative;
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.resize(size);
}

// An NTFS boot sector (of the basic image), then bytes that decode to nothing.
inline bool WriteDamagedImage(const QString& path) {
  QFile image(NtfsFixture("basic.img"));
  QFile out(path);
  if (!image.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
  out.write(image.read(512));
  out.write(QByteArray(65536, '\x5a'));
  return true;
}

// Waits until the window's scan has finished and its results are handed over.
inline bool WaitForScan(const TWindowProbe& window, int timeoutMs = 30000) {
  return QTest::qWaitFor([&] { return !window.Scanner().ScanRunning(); }, timeoutMs);
}

inline int ItemIndex(const TWindowProbe& window, const QString& caption) {
  return window.Scan().cbDrive->findText(caption);
}

// Selects a drive-box item as the program does (no scan) and clicks Scan.
inline void ClickScan(const TWindowProbe& window, int item) {
  {
    const QSignalBlocker quiet(window.Scan().cbDrive);
    window.Scan().cbDrive->setCurrentIndex(item);
  }
  QTest::mouseClick(window.Scan().btnScan, Qt::LeftButton);
}

// Holds an MFT scan's worker at its first record until released.
class THold {
public:
  std::function<void(TNTFS_FILES&)> Hook() {
    return [state = State](TNTFS_FILES& engine) {
      engine.SourceAs<TMftScan>()->WorkerRecordHook = [state](uint64_t) {
        if (state->Held.exchange(true)) return;
        state->Entered.release();
        state->Release.tryAcquire(1, 20000);  // a failed test must not hang the window's end
      };
    };
  }
  // Waits until the worker is held.
  bool WaitHeld() {
    return QTest::qWaitFor([&] { return State->Entered.tryAcquire(); }, 20000);
  }
  void Release() { State->Release.release(); }

private:
  struct TState {
    std::atomic<bool> Held{false};
    QSemaphore Entered, Release;
  };
  std::shared_ptr<TState> State = std::make_shared<TState>();
};

}  // namespace tarvelo
