/*
 * Runs a reader thread that sets up one TSession, then sleeps in poll and moves kernel events into
 * a locked queue. Setup tries fanotify marks on whole file systems first and gives the remaining
 * folders inotify watches. Publish fills the queue and TakeEvents swaps it out. Lock guards the
 * queue, its byte count and the status, while Stopping and StopFd end the thread. Start and Stop
 * belong to one owner, as the thread object and StopFd have no lock.
 */
#include "ChangeNotifier.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "FanotifyWatcher.h"
#include "InotifyWatcher.h"
#include "TextConv.h"
#include "WatchDomains.h"
#include "platform/File.h"

namespace tarvelo {

namespace {

// Watches placed between two looks at the kernel's queues and at a request to stop.
constexpr uint32_t SetupStride = 256;

using TPublish = std::function<void(std::vector<TChangeEvent>&)>;

// The watchers of one Start, set up and drained on the reader thread.
class TSession {
public:
  // Root and Folders refer to Run's parameters, so a session must not outlive that call.
  TSession(const std::u16string& root, TWatchFolders& folders) : Root(root), Folders(folders) {}

  TNotifyStatus Setup(const TNotifyOptions& options, const std::atomic<bool>& stopping, const TPublish& publish);
  // Reads what the kernel queued and hands it on after each buffer read: a storm's events never
  // pile up here, only in the owner's queue, which is bounded.
  void Drain(const std::atomic<bool>& stopping, const TPublish& publish) {
    std::vector<TChangeEvent> batch;
    for (bool more = true; more && !stopping;) {
      more = Inotify && Inotify->Drain(batch);
      // The |= does not short-circuit: fanotify is read even when inotify had data, so neither
      // queue waits for the other to run dry.
      more |= Fanotify && Fanotify->Drain(batch);
      // Publish leaves the batch empty, so the next round reuses it without sending events twice.
      publish(batch);
    }
  }
  int InotifyFd() const { return Inotify ? Inotify->Fd() : -1; }
  int FanotifyFd() const { return Fanotify ? Fanotify->Fd() : -1; }
  size_t MemoryBytes() const { return Folders.MemoryBytes() + (Inotify ? Inotify->MemoryBytes() : 0); }

private:
  int MarkFileSystems(const std::string& canonicalRoot, TDomainPlan& plan);
  int AddWatches(const TDomainPlan& plan, uint64_t budget, TNotifyStatus& status, const std::atomic<bool>& stopping,
                 const TPublish& publish);

  const std::u16string& Root;
  TWatchFolders& Folders;
  std::unique_ptr<TFanotifyWatcher> Fanotify;
  std::unique_ptr<TInotifyWatcher> Inotify;
};

TNotifyStatus TSession::Setup(const TNotifyOptions& options, const std::atomic<bool>& stopping,
                              const TPublish& publish) {
  TNotifyStatus status;
  // Counted now, because Folders may be cleared before Setup ends.
  status.Folders = Folders.Size();
  std::unique_ptr<char, decltype(&std::free)> canonical(realpath(ToUtf8(Root).c_str(), nullptr), &std::free);
  if (!canonical) {
    status.Off = true;
    status.Error = SystemErrorText(errno);
    return status;
  }
  TDomainPlan plan = PlanDomains(canonical.get(), Root, Folders, ReadMountTable());
  int error = options.UseFanotify ? MarkFileSystems(canonical.get(), plan) : 0;
  // Folders on marked file systems need no watch. With 1000 folders, 900 of them marked,
  // AddWatches serves the other 100; if it places 80, Covered ends at 980.
  uint64_t followedWhole = 0;
  for (const TWatchDomain& d : plan.Domains)
    if (d.Fanotify) followedWhole += d.FolderCount;
  status.Fanotify = followedWhole > 0;
  if (followedWhole < Folders.Size()) {
    const uint64_t budget = options.WatchBudget ? options.WatchBudget : InotifyWatchBudget();
    if (const int e = AddWatches(plan, budget, status, stopping, publish)) error = e;
  }
  status.Covered += followedWhole;
  status.Inotify = Inotify && Inotify->WatchCount() > 0;
  // Dropping an instance without watches makes InotifyFd give -1, and nothing needs the folder
  // tree any more.
  if (!status.Inotify) Inotify.reset();
  if (!Inotify) Folders.Clear();  // fanotify names folders itself
  // Stopping at the watch limit is reported through WatchLimit and does not turn the notifier off.
  // ENOENT stands in when nothing was covered and no call gave an error.
  if (status.Covered == 0 && !status.WatchLimit) {
    status.Off = true;
    status.Error = SystemErrorText(error ? error : ENOENT);
  }
  return status;
}

// Returns the error of the first file system that could not be followed as a whole.
int TSession::MarkFileSystems(const std::string& canonicalRoot, TDomainPlan& plan) {
  auto fanotify = std::make_unique<TFanotifyWatcher>(TRootPaths(canonicalRoot, Root));
  // Fanotify stays null here, so every folder is left to inotify.
  if (const int e = fanotify->Open()) return e;
  int error = 0;
  bool any = false;
  for (TWatchDomain& d : plan.Domains) {
    if (d.FolderCount == 0) continue;  // a mount below the root that the scan did not enter
    const int e = fanotify->MarkFileSystem(d.MountPoint);
    // AddWatches skips a domain's folders on this flag. A further mount of an already marked file
    // system comes back as EEXIST and so falls to inotify.
    d.Fanotify = e == 0;
    any |= d.Fanotify;
    if (e && !error) error = e;
  }
  if (any) Fanotify = std::move(fanotify);
  return error;
}

// Places inotify watches on the folders not followed as a whole, in the order given. Returns
// the error of the root's watch, or of opening inotify.
int TSession::AddWatches(const TDomainPlan& plan, uint64_t budget, TNotifyStatus& status,
                         const std::atomic<bool>& stopping, const TPublish& publish) {
  Inotify = std::make_unique<TInotifyWatcher>(Folders, Root);
  if (const int e = Inotify->Open()) return e;
  int rootError = 0;
  for (uint32_t i = 0; i < Folders.Size(); ++i) {
    if (plan.Domains[plan.FolderDomain[i]].Fanotify) continue;
    // With a budget of 3, the loop stops at the first folder that still needs a watch once the
    // count is 3; a tree that needs just three does not report the limit.
    if (Inotify->WatchCount() >= budget) {
      status.WatchLimit = true;
      break;
    }
    const int e = Inotify->AddWatch(i, ToUtf8(Folders.Path(Root, i)));
    // ENOSPC is inotify's answer at the user's watch limit, so trying further folders would be
    // pointless. Other errors leave only that folder uncovered.
    if (e == ENOSPC) {
      status.WatchLimit = true;
      break;
    }
    if (e == 0) ++status.Covered;
    else if (i == TWatchFolders::Root) rootError = e;
    // Placing a million watches takes seconds: keep up with the queue meanwhile.
    if (i % SetupStride == SetupStride - 1) {
      if (stopping) break;
      Drain(stopping, publish);
    }
  }
  return rootError;
}

}  // namespace

TChangeNotifier::TChangeNotifier(std::function<void()> wake) : Wake(std::move(wake)) {}

TChangeNotifier::~TChangeNotifier() { Stop(); }

void TChangeNotifier::Start(std::u16string root, TWatchFolders folders, TNotifyOptions options) {
  Stop();
  {
    std::lock_guard guard(Lock);
    CurrentStatus = {};
  }
  // Written while no reader thread runs; the thread later uses it when it replaces an overfull
  // queue.
  RootText = root;
  StopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without a stop descriptor poll could not be woken, so no thread is started. The failure still
  // goes out as ChangeStarted, and here wake runs on the caller's thread.
  if (StopFd < 0) {
    TNotifyStatus failed;
    failed.Off = true;
    failed.Error = SystemErrorText(errno);
    failed.Folders = folders.Size();
    std::vector<TChangeEvent> started{{ChangeStarted, RootText}};
    {
      std::lock_guard guard(Lock);
      CurrentStatus = failed;
    }
    Publish(started);
    return;
  }
  Thread = std::thread(&TChangeNotifier::Run, this, std::move(root), std::move(folders), options);
}

void TChangeNotifier::Run(std::u16string root, TWatchFolders folders, TNotifyOptions options) {
  TSession session(root, folders);
  const TPublish publish = [this](std::vector<TChangeEvent>& batch) { Publish(batch); };
  const TNotifyStatus status = session.Setup(options, Stopping, publish);
  Memory = session.MemoryBytes();
  // Events that came in during the set-up are queued ahead of ChangeStarted.
  session.Drain(Stopping, publish);
  std::vector<TChangeEvent> started{{ChangeStarted, root}};
  {
    // The status is stored before the event is published, so an owner that sees ChangeStarted
    // reads the finished status.
    std::lock_guard guard(Lock);
    CurrentStatus = status;
  }
  Publish(started);
  // The thread ends but stays joinable, so Running() remains true until Stop.
  if (status.Off) return;
  // poll ignores negative descriptors, so a watcher that is not in use needs no special case.
  pollfd fds[3] = {{StopFd, POLLIN, 0}, {session.InotifyFd(), POLLIN, 0}, {session.FanotifyFd(), POLLIN, 0}};
  while (!Stopping) {
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Nobody reads StopFd, so it stays readable: a stop written between the test of Stopping and
    // poll is still seen.
    if (fds[0].revents) return;
    session.Drain(Stopping, publish);
  }
}

// Takes the events out of the batch and leaves it empty. Called from the reader thread, and from
// the caller's thread by Inject and a failed Start.
void TChangeNotifier::Publish(std::vector<TChangeEvent>& batch) {
  if (batch.empty()) return;
  size_t bytes = 0;
  for (const TChangeEvent& e : batch) bytes += QueuedBytesOf(e);
  bool wasEmpty;
  {
    std::lock_guard guard(Lock);
    wasEmpty = Queue.empty();
    // The new batch counts in full before it is added: 31 MiB queued and 2 MiB arriving exceed the
    // 32 MiB bound, so both give way to the request to check every folder.
    if (QueueBytes + bytes > MaxQueuedBytes) {
      auto started = [](const std::vector<TChangeEvent>& events) {
        return std::any_of(events.begin(), events.end(), [](auto& e) { return e.Flags & ChangeStarted; });
      };
      // The report may be in the queue or still in the batch; losing it would leave the owner
      // waiting for the set-up to end.
      ReplaceByCheckOfEveryFolder(started(Queue) || started(batch));
    } else {
      Queue.insert(Queue.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
      QueueBytes += bytes;
    }
  }
  batch.clear();
  // Called after the lock is released, so that wake may itself call TakeEvents. A queue that
  // already held events has had its wake.
  if (wasEmpty && Wake) Wake();
}

// Too much to keep: a check of every folder finds what the events said; the set-up's report
// stays. The queue's memory goes too, not only its events.
void TChangeNotifier::ReplaceByCheckOfEveryFolder(bool keepStarted) {
  std::vector<TChangeEvent>().swap(Queue);
  if (keepStarted) Queue.push_back({ChangeStarted, RootText});
  Queue.push_back({ChangeFolderUpdated | ChangeAllFolders, RootText});
  QueueBytes = 0;
  for (const TChangeEvent& e : Queue) QueueBytes += QueuedBytesOf(e);
}

void TChangeNotifier::Stop() {
  if (Thread.joinable()) {
    // Both signals are needed: the flag ends the loops in Drain and AddWatches, the write wakes a
    // thread asleep in poll.
    Stopping = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(StopFd, &one, sizeof one);
    Thread.join();
    // Reset only after the join, or the old thread could miss the request; the next Start needs it
    // false.
    Stopping = false;
  }
  // Closed after the join, since the thread polls this descriptor to its end.
  if (StopFd >= 0) close(StopFd);
  StopFd = -1;
  std::lock_guard guard(Lock);
  std::vector<TChangeEvent>().swap(Queue);
  QueueBytes = 0;
}

std::vector<TChangeEvent> TChangeNotifier::TakeEvents() {
  std::vector<TChangeEvent> events;
  std::lock_guard guard(Lock);
  // The swap leaves the queue empty, so the next event published wakes the owner again.
  events.swap(Queue);
  QueueBytes = 0;
  return events;
}

size_t TChangeNotifier::QueuedBytes() const {
  std::lock_guard guard(Lock);
  return QueueBytes;
}

TNotifyStatus TChangeNotifier::Status() const {
  std::lock_guard guard(Lock);
  return CurrentStatus;
}

void TChangeNotifier::Inject(std::vector<TChangeEvent> events) { Publish(events); }

}  // namespace tarvelo
