/*
 * Carries the notifier's batches from its reader thread to Qt signals. The wake callback only
 * posts a queued call, so TakeEvents runs on this object's thread; it appends to Pending, and
 * DeliverSlice emits from the front until the slice's time is used up. The zero-interval timer
 * resumes the rest after the event loop has had a turn.
 */
#include "ChangeNotifications.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace tarvelo {

TChangeNotifications::TChangeNotifications(QObject* parent)
    : QObject(parent),
      Notifier([this] { QMetaObject::invokeMethod(this, &TChangeNotifications::TakeEvents, Qt::QueuedConnection); }),
      SliceTimer(new QTimer(this)) {
  SliceTimer->setSingleShot(true);
  SliceTimer->setInterval(0);
  connect(SliceTimer, &QTimer::timeout, this, &TChangeNotifications::DeliverSlice);
}

// Joins the reader while this object is still whole, since its wake callback posts to it.
TChangeNotifications::~TChangeNotifications() { Notifier.Stop(); }

void TChangeNotifications::Start(const QString& root, TWatchFolders folders, TNotifyOptions options) {
  Stop();
  Notifier.Start(std::u16string(reinterpret_cast<const char16_t*>(root.utf16()), size_t(root.size())),
                 std::move(folders), options);
}

void TChangeNotifications::Stop() {
  Notifier.Stop();
  Pending.clear();
  SliceTimer->stop();
  ++Generation;
}

void TChangeNotifications::TakeEvents() {
  std::vector<TChangeEvent> events = Notifier.TakeEvents();
  Pending.insert(Pending.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
  // An active timer means the next slice is already due; delivering here as well would take away
  // the event loop's turn.
  if (!SliceTimer->isActive()) DeliverSlice();
}

void TChangeNotifications::DeliverSlice() {
  QElapsedTimer slice;
  slice.start();
  const uint64_t generation = Generation;
  while (!Pending.empty() && slice.elapsed() < SliceMilliseconds) {
    // Moved out before a signal is emitted, because a handler that calls Stop clears Pending.
    const TChangeEvent event = std::move(Pending.front());
    Pending.pop_front();
    // Raw UTF-16: names that are not valid UTF-8 on disk carry lone surrogates, kept as they are.
    const QString path(reinterpret_cast<const QChar*>(event.Path.data()), qsizetype(event.Path.size()));
    if (event.Flags & ChangeStarted) emit Started();
    else if (event.Flags & ChangeItemDeleted) emit Delete(event.Flags, path);
    else if (event.Flags & ChangeFolderUpdated) emit UpdateDir(event.Flags, path);
    if (generation != Generation) return;  // a handler stopped the notifications
  }
  if (!Pending.empty()) SliceTimer->start();
}

}  // namespace tarvelo
