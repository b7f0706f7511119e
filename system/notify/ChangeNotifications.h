#pragma once
// The window's change notification component: the notifier's events delivered on the main
// thread, in slices of about 20 ms so that a storm of deletions never stalls the event loop.
#include "ChangeNotifier.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>

namespace tarvelo {

class TChangeNotifications : public QObject {
  Q_OBJECT
public:
  explicit TChangeNotifications(QObject* parent = nullptr);
  ~TChangeNotifications() override;

  void Start(const QString& root, TWatchFolders folders, TNotifyOptions options = {});
  // Ends the reader thread; events not yet delivered are dropped.
  void Stop();
  bool Active() const { return Notifier.Running(); }
  TNotifyStatus Status() const { return Notifier.Status(); }
  TChangeNotifier& Core() { return Notifier; }

  static constexpr int SliceMilliseconds = 20;

signals:
  // An item was deleted or moved away (flags: ChangeItemDeleted, with ChangeIsFolder for a
  // folder removed).
  void Delete(uint flags, const QString& path);
  // A folder's contents changed (ChangeFolderUpdated, with ChangeAllFolders after lost events).
  void UpdateDir(uint flags, const QString& path);
  // The watches are set up, or could not be: see Status().
  void Started();

private:
  void TakeEvents();
  void DeliverSlice();

  TChangeNotifier Notifier;
  std::deque<TChangeEvent> Pending;
  QTimer* SliceTimer;
  uint64_t Generation = 0;  // counts Stops, so that a delivery outlives no Stop
};

}  // namespace tarvelo
