/*
 * Runs one piece of work at a time on its own thread and hands its reports, as queued calls, to
 * the thread this object lives in. The last call joins the thread, clears Busy and passes on what
 * was thrown. Cancelling only raises a flag and calls the hook, so work that heeds neither runs to
 * its end.
 */
#include "BackgroundJob.h"

#include <QMetaObject>

namespace tarvelo {

TBackgroundJob::TBackgroundJob(QObject* parent) : QObject(parent) {}

TBackgroundJob::~TBackgroundJob() {
  Cancel();
  Join();
}

bool TBackgroundJob::Start(TWork work, TFinished finished) {
  if (Busy) return false;
  Join();
  Busy = true;
  CancelFlag = false;
  ProgressPending = false;
  Thread = std::thread([this, work = std::move(work), finished = std::move(finished)]() mutable {
    std::exception_ptr error;
    try {
      work(*this);
    } catch (...) {
      error = std::current_exception();
    }
    SetCancelHook({});
    // Queued behind every status and progress call posted before it.
    QMetaObject::invokeMethod(
        this,
        [this, error, finished = std::move(finished)] {
          Join();
          // Busy falls before finished runs, so finished may start the next job.
          Busy = false;
          if (finished) finished(error);
        },
        Qt::QueuedConnection);
  });
  return true;
}

void TBackgroundJob::Cancel() {
  CancelFlag = true;
  std::lock_guard<std::mutex> lock(HookLock);
  if (CancelHook) CancelHook();
}

void TBackgroundJob::Wait() { Join(); }

void TBackgroundJob::Join() {
  if (Thread.joinable()) Thread.join();
}

void TBackgroundJob::PostStatus(const QString& text) {
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        if (OnStatus) OnStatus(text);
      },
      Qt::QueuedConnection);
}

void TBackgroundJob::PostProgress(int percent) {
  LatestProgress = percent;
  if (ProgressPending.exchange(true)) return;  // the pending call will show the latest value
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the value is read, so a percent posted meanwhile queues another call
        // instead of being lost.
        ProgressPending = false;
        if (OnProgress) OnProgress(LatestProgress.load());
      },
      Qt::QueuedConnection);
}

// The hook runs with HookLock held: clearing it waits for a Cancel in progress, and a hook must
// not call this method itself.
void TBackgroundJob::SetCancelHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(HookLock);
  CancelHook = std::move(hook);
  if (CancelHook && CancelFlag) CancelHook();
}

}  // namespace tarvelo
