/*
 * Tells on a worker thread whether paths still hold the kind of item expected. Check collects
 * requests without a lock, Flush hands them over, and Run examines them outside the lock and posts
 * results for TakeResults. Clear raises Generation, which makes Run discard a batch in hand.
 */
#include "ExistenceCheck.h"

#include <cerrno>
#include <sys/stat.h>

namespace tarvelo {

bool IsGoneFromDisk(const std::string& path, TItemKind kind) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (kind == TItemKind::Link) return false;
  // A changed type counts as gone: a Folder with a plain file at its path gives true != false.
  return (kind == TItemKind::Folder) != S_ISDIR(st.st_mode);
}

// Thread is declared last, so what Run uses exists before it starts.
TExistenceChecker::TExistenceChecker(std::function<void()> wake)
    : Wake(std::move(wake)), Thread(&TExistenceChecker::Run, this) {}

TExistenceChecker::~TExistenceChecker() {
  {
    std::lock_guard guard(Lock);
    Quit = true;
  }
  Work.notify_one();
  Thread.join();
}

void TExistenceChecker::Check(uint64_t tag, std::string path, TItemKind kind) {
  Unsent.push_back({tag, std::move(path), kind});
}

void TExistenceChecker::Flush() {
  if (Unsent.empty()) return;
  {
    std::lock_guard guard(Lock);
    if (Requests.empty()) Requests.swap(Unsent);
    else
      Requests.insert(Requests.end(), std::make_move_iterator(Unsent.begin()), std::make_move_iterator(Unsent.end()));
  }
  Unsent.clear();
  Work.notify_one();
}

std::vector<TExistenceChecker::TResult> TExistenceChecker::TakeResults() {
  std::vector<TResult> results;
  std::lock_guard guard(Lock);
  results.swap(Results);
  return results;
}

void TExistenceChecker::Clear() {
  Unsent.clear();
  std::lock_guard guard(Lock);
  Requests.clear();
  Results.clear();
  ++Generation;
}

bool TExistenceChecker::Idle() const {
  std::lock_guard guard(Lock);
  return Unsent.empty() && Requests.empty() && Results.empty() && !Busy;
}

void TExistenceChecker::Run() {
  std::vector<TRequest> batch;
  std::vector<TResult> done;
  std::unique_lock guard(Lock);
  for (;;) {
    Work.wait(guard, [this] { return Quit || !Requests.empty(); });
    // Tested first: requests still waiting at destruction are dropped.
    if (Quit) return;
    batch.swap(Requests);
    const uint64_t generation = Generation;
    // Keeps Idle false while the batch is in neither list.
    Busy = true;
    guard.unlock();
    done.clear();
    for (const TRequest& r : batch) done.push_back({r.Tag, IsGoneFromDisk(r.Path, r.Kind)});
    batch.clear();
    guard.lock();
    Busy = false;
    if (generation != Generation) continue;  // cleared meanwhile: these answer nobody
    const bool wasEmpty = Results.empty();
    Results.insert(Results.end(), done.begin(), done.end());
    if (wasEmpty && Wake) {
      // Unlocked, so that wake may call TakeResults.
      guard.unlock();
      Wake();
      guard.lock();
    }
  }
}

}  // namespace tarvelo
