#pragma once
// Change notifications for a scanned tree, without any user interface: a reader thread sets up
// the watches (fanotify for file systems that allow it, else inotify per folder within a share
// of the user's watch limit), drains the kernel's queues as soon as they fill and collects the
// events for the owner, whom it wakes once each time the collected queue stops being empty.
// The thread never sees the file table, only the paths it is given. The collected queue is
// bounded in bytes: an owner that falls behind gets one request to check every folder instead.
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

  // Bytes held at most (see QueuedBytesOf) before the queued events are replaced by one that
  // asks for a check of every folder. Counted in bytes, not events: a storm of deletions with
  // paths of some kilobytes would otherwise hold gigabytes before any bound on a count is met.
  static constexpr size_t MaxQueuedBytes = size_t(32) << 20;
  // What one event counts against that bound: its path, and its place in the queue (which may
  // stand twice as the queue grows) with the path's allocation.
  static size_t QueuedBytesOf(const TChangeEvent& event) {
    return event.Path.size() * sizeof(char16_t) + 2 * sizeof(TChangeEvent) + 16;
  }
  // What the queue holds now, counted so.
  size_t QueuedBytes() const;

private:
  void Run(std::u16string root, TWatchFolders folders, TNotifyOptions options);
  void Publish(std::vector<TChangeEvent>& batch);
  void ReplaceByCheckOfEveryFolder(bool keepStarted);

  std::function<void()> Wake;
  std::u16string RootText;
  std::thread Thread;
  int StopFd = -1;
  std::atomic<bool> Stopping{false};
  std::atomic<size_t> Memory{0};

  mutable std::mutex Lock;
  std::vector<TChangeEvent> Queue;
  size_t QueueBytes = 0;
  TNotifyStatus CurrentStatus;
};

}  // namespace tarvelo
