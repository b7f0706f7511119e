/*
 * Builds temporary trees for the change notifier's tests and gathers the events it reports. The
 * notifier's signal runs Woken, which sets Pending under Lock; WaitFor takes the events out,
 * appends them to Events and asks the caller's condition, sleeping on Pending between rounds.
 * WaitForPath and WaitStarted are conditions handed to that loop.
 */
#include "NotifyTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>

namespace tarvelo::test {

TNotifyTree::TNotifyTree(const fs::path& base) {
  // mkdtemp writes the folder's real name over the six X's, so it needs a string of its own that
  // it may change.
  std::string path = (base / "tarvelo-notify-XXXXXX").string();
  if (!mkdtemp(path.data())) throw std::runtime_error("cannot make a folder below " + base.string());
  Dir = path;
}

TNotifyTree::~TNotifyTree() {
  // The overload with an error code does not throw, as a destructor must not.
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
  // Each folder waits here with the index Add gave it, which its subfolders then name as their
  // parent.
  std::deque<std::pair<fs::path, uint32_t>> pending{{root, TWatchFolders::Root}};
  while (!pending.empty()) {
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

bool TCollector::WaitFor(const std::function<bool(const std::vector<TChangeEvent>&)>& done, const std::string& what) {
  const std::chrono::seconds bound = TWaitBound::Now();
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    size_t bytes = 0;
    // Events are taken before the first sleep, so what came before this call counts, as do the
    // events that earlier waits gathered.
    for (TChangeEvent& e : Notifier.TakeEvents()) {
      bytes += e.Path.size() * sizeof(char16_t);
      Events.push_back(std::move(e));
    }
    LargestTakeBytes = std::max(LargestTakeBytes, bytes);
    if (done(Events)) return true;
    std::unique_lock guard(Lock);
    // A wake between TakeEvents and this line has already set Pending, so the wait returns at once
    // instead of missing it.
    if (!TWaitBound::Met(Signal.wait_until(guard, deadline, [this] { return Pending; }))) break;
    Pending = false;
  }
  Failure = "no " + what + " within " + std::to_string(bound.count()) + " s (an event was lost?); " +
            std::to_string(Events.size()) + " events came:\n";
  for (size_t i = 0; i < Events.size() && i < 50; ++i)
    Failure += std::to_string(Events[i].Flags) + " " + ToUtf8(Events[i].Path).substr(0, 300) + "\n";
  return false;
}

bool TCollector::WaitForPath(const std::u16string& path) {
  return WaitFor(
      [&](const std::vector<TChangeEvent>& events) {
        for (const TChangeEvent& e : events)
          if (e.Path == path) return true;
        return false;
      },
      "event for " + ToUtf8(path));
}

bool TCollector::WaitStarted() {
  return WaitFor(
      [](const std::vector<TChangeEvent>& events) {
        for (const TChangeEvent& e : events)
          if (e.Flags & ChangeStarted) return true;
        return false;
      },
      "report that the watches are set up");
}

}  // namespace tarvelo::test
