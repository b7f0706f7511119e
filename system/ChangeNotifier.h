#pragma once
// Change notifications for a scanned tree, without any user interface: a reader thread sets up
// the watches (fanotify for file systems that allow it, else inotify per folder within a share
// of the user's watch limit), drains the kernel's queues as soon as they fill and collects the
// events for the owner, whom it wakes once each time the collected queue stops being empty.
// The thread never sees the file table, only the paths it is given.
#include "ChangeEvent.h"
#include "WatchFolders.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvelo {

struct TNotifyOptions {
  bool UseFanotify = true;
  // Most inotify watches to place; 0: half of the user's limit.
  uint64_t WatchBudget = 0;
};

class TChangeNotifier {
 public:
  // `wake` runs on the reader thread, each time an event arrives in an empty queue.
  explicit TChangeNotifier(std::function<void()> wake);
  ~TChangeNotifier();
  TChangeNotifier(const TChangeNotifier&) = delete;
  TChangeNotifier& operator=(const TChangeNotifier&) = delete;

  // Follows `root` (a local path in the file table's text) and its folders, in the order given:
  // the order in which inotify watches are placed. Stops a running setup first.
  void Start(std::u16string root, TWatchFolders folders, TNotifyOptions options = {});
  // Ends the thread, closes the descriptors and drops the events not yet taken.
  void Stop();
  bool Running() const { return Thread.joinable(); }

  // Everything queued so far, in order; the queue is empty afterwards.
  std::vector<TChangeEvent> TakeEvents();
  // Valid once a ChangeStarted event was queued.
  TNotifyStatus Status() const;
  // Queues events as if the kernel had reported them.
  void Inject(std::vector<TChangeEvent> events);
  // Memory the thread keeps per watched folder, once set up (the folder tree and the watch map).
  size_t MemoryBytes() const { return Memory; }

  // Events held at most before they are replaced by one that asks for a check of every folder.
  static constexpr size_t MaxQueued = size_t(1) << 20;

 private:
  void Run(std::u16string root, TWatchFolders folders, TNotifyOptions options);
  void Publish(std::vector<TChangeEvent>& batch);

  std::function<void()> Wake;
  std::u16string RootText;
  std::thread Thread;
  int StopFd = -1;
  std::atomic<bool> Stopping{false};
  std::atomic<size_t> Memory{0};

  mutable std::mutex Lock;
  std::vector<TChangeEvent> Queue;
  TNotifyStatus CurrentStatus;
};

}  // namespace tarvelo
