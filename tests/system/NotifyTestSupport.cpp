/*
 * Builds temporary trees, lists their folders in the form the notifier takes, and waits for the
 * notifier's events. The notifier's signal only sets a flag and wakes the waiter; the waiting
 * thread then fetches the events itself. Events pile up across waits, so a later wait can be met
 * by an event that an earlier one gathered.
 */
#include "NotifyTestSupport.h"

#include <cstdlib>
#include <deque>
#include <fstream>

namespace tarvelo::test {

TNotifyTree::TNotifyTree(const fs::path& base) {
  std::string path = (base / "tarvelo-notify-XXXXXX").string();
  if (!mkdtemp(path.data())) throw std::runtime_error("cannot make a folder below " + base.string());
  Dir = path;
}

TNotifyTree::~TNotifyTree() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(Dir, ignored);
}

void TNotifyTree::File(const std::string& relative, size_t size) const {
  const fs::path path = Dir / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path) << std::string(size, 'x');
}

void TNotifyTree::Folder(const std::string& relative) const { fs::create_directories(Dir / relative); }

TWatchFolders ListFolders(const fs::path& root) {
  TWatchFolders folders;
  // Each folder waits with its own index, which its children pass to Add as their parent. Taking
  // from the front lists a parent before its children.
  std::deque<std::pair<fs::path, uint32_t>> pending{{root, TWatchFolders::Root}};
  while (!pending.empty()) {
    // This copies the pair, so path and index outlive the pop.
    auto [path, index] = pending.front();
    pending.pop_front();
    for (const fs::directory_entry& e : fs::directory_iterator(path))
      if (e.is_directory() && !e.is_symlink())
        pending.emplace_back(e.path(), folders.Add(index, ToUtf16(e.path().filename().native())));
  }
  return folders;
}

void TCollector::Woken() {
  {
    std::lock_guard guard(Lock);
    Pending = true;
    ++Wakes;
  }
  Signal.notify_one();
}

bool TCollector::WaitFor(const std::function<bool(const std::vector<TChangeEvent>&)>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    // Fetching comes before waiting: a signal arriving after this line leaves Pending set, and the
    // wait below returns at once instead of missing it.
    for (TChangeEvent& e : Notifier.TakeEvents()) Events.push_back(std::move(e));
    if (done(Events)) return true;
    std::unique_lock guard(Lock);
    // The deadline is fixed on entry, so a stream of unrelated events cannot prolong the wait.
    if (!Signal.wait_until(guard, deadline, [this] { return Pending; })) return false;
    Pending = false;
  }
}

bool TCollector::WaitForPath(const std::u16string& path) {
  return WaitFor([&](const std::vector<TChangeEvent>& events) {
    for (const TChangeEvent& e : events)
      if (e.Path == path) return true;
    return false;
  });
}

bool TCollector::WaitStarted() {
  return WaitFor([](const std::vector<TChangeEvent>& events) {
    for (const TChangeEvent& e : events)
      if (e.Flags & ChangeStarted) return true;
    return false;
  });
}

}  // namespace tarvelo::test
