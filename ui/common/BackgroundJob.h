#pragma once
// A long job (a scan, a file-list build, an MFT dump) on a thread of its own, so that the
// window stays live even when the job is stuck in the kernel, without pumping events in the
// middle of other handlers. The job reports to the GUI thread by queued calls: status texts in
// order, progress coalesced to at most one pending call (the latest value wins), and the end
// once the work has returned. Nothing is delivered after the job object is gone.
#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvelo {

class TBackgroundJob : public QObject {
  Q_OBJECT
public:
  using TWork = std::function<void(TBackgroundJob& job)>;
  // Runs on the GUI thread with what the work threw (null when it returned normally).
  using TFinished = std::function<void(std::exception_ptr error)>;

  explicit TBackgroundJob(QObject* parent = nullptr);
  // Cancels and waits for the work to return.
  ~TBackgroundJob() override;

  // Starts work on a new thread; refused (false) while a job is running.
  bool Start(TWork work, TFinished finished);
  // From Start until the finished call has run.
  bool Running() const { return Busy; }
  // Sets Cancelled and calls the cancel hook, if any. From any thread.
  void Cancel();
  bool Cancelled() const { return CancelFlag.load(); }
  // Waits until the work has returned (its finished call may still be queued).
  void Wait();

  // What the work calls on its own thread.
  void PostStatus(const QString& text);
  void PostProgress(int percent);
  // Called by Cancel, on Cancel's thread; at once when the job is already cancelled. The work
  // sets it to stop what it runs (an engine's scan) and clears it before that goes away.
  void SetCancelHook(std::function<void()> hook);

  // The GUI side's receivers.
  std::function<void(const QString&)> OnStatus;
  std::function<void(int)> OnProgress;

private:
  void Join();

  std::thread Thread;
  bool Busy = false;
  std::atomic<bool> CancelFlag{false};
  std::atomic<int> LatestProgress{0};
  std::atomic<bool> ProgressPending{false};
  std::mutex HookLock;
  std::function<void()> CancelHook;
};

}  // namespace tarvelo
