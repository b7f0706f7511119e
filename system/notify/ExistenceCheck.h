#pragma once
// Whether items are still on disk, told on a thread of its own so that a storm of deletions
// costs the window's thread no system call per event. Check, Flush, TakeResults, Clear and Idle
// are for one owner thread. A folder needs a directory at its path, a
// file anything but a directory, a link anything at all; only a missing path (ENOENT, ENOTDIR)
// counts as gone: an item behind a folder that may not be searched stays.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvelo {

enum class TItemKind : uint8_t { File, Folder, Link };

bool IsGoneFromDisk(const std::string& path, TItemKind kind);

class TExistenceChecker {
public:
  struct TResult {
    uint64_t Tag;
    bool Gone;
  };

  // `wake` runs on the checker's thread, each time results arrive in an empty result list.
  explicit TExistenceChecker(std::function<void()> wake);
  ~TExistenceChecker();
  TExistenceChecker(const TExistenceChecker&) = delete;
  TExistenceChecker& operator=(const TExistenceChecker&) = delete;

  // Checks are made in the order they are asked for; tag is the caller's. They wait for the next
  // Flush, so that a storm's checks cost one wake-up of the thread a batch, not one each.
  void Check(uint64_t tag, std::string path, TItemKind kind);
  void Flush();
  std::vector<TResult> TakeResults();
  // Drops the checks not made yet and the results not taken: none of them is reported.
  void Clear();
  // Nothing waits to be sent, checked or taken.
  bool Idle() const;

private:
  struct TRequest {
    uint64_t Tag;
    std::string Path;
    TItemKind Kind;
  };
  void Run();

  std::function<void()> Wake;
  std::vector<TRequest> Unsent;  // the owner's, until Flush
  mutable std::mutex Lock;
  std::condition_variable Work;
  std::vector<TRequest> Requests;
  std::vector<TResult> Results;
  uint64_t Generation = 0;  // counts Clears
  bool Busy = false;
  bool Quit = false;
  std::thread Thread;
};

}  // namespace tarvelo
