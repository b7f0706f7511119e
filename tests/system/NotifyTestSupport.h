#pragma once
// Temporary trees and an event collector for the change notifier's tests.
#include "ChangeNotifier.h"
#include "TextConv.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tarvelo::test {

namespace fs = std::filesystem;

// A fresh folder below `base`, removed again with everything in it.
class TNotifyTree {
public:
  explicit TNotifyTree(const fs::path& base);
  ~TNotifyTree();
  const fs::path& Path() const { return Dir; }
  // Creates the folders on the way and a file of `size` bytes.
  void File(const std::string& relative, size_t size = 10) const;
  void Folder(const std::string& relative) const;

private:
  fs::path Dir;
};

// The folders below `root`, breadth first, as the window hands them to the notifier.
TWatchFolders ListFolders(const fs::path& root);

// How long a wait for events may last. A lost event makes every later wait of the program run
// out as well: once one has, the others wait briefly, and the program fails in seconds rather
// than in minutes of waits that all end the same way.
struct TWaitBound {
  static constexpr std::chrono::seconds First{20}, AfterOneRanOut{1};
  static inline std::atomic<bool> RanOut{false};
  static std::chrono::seconds Now() { return RanOut ? AfterOneRanOut : First; }
  // Returns `met`; a wait that ran out makes the later ones brief.
  static bool Met(bool met) {
    if (!met) RanOut = true;
    return met;
  }
};

// Wakes on the notifier's signal and gathers its events.
class TCollector {
public:
  TCollector() : Notifier([this] { Woken(); }) {}
  ~TCollector() { Notifier.Stop(); }  // the thread signals through the members below
  TChangeNotifier Notifier;

  // Waits (at most TWaitBound::Now()) until `done` holds for the events gathered so far; on
  // failure, Failure tells what was waited for and what came.
  bool WaitFor(const std::function<bool(const std::vector<TChangeEvent>&)>& done, const std::string& what);
  bool WaitForPath(const std::u16string& path);
  bool WaitStarted();
  std::vector<TChangeEvent> Events;
  std::string Failure;
  int Wakes = 0;
  size_t LargestTakeBytes = 0;  // the path bytes of the most that one TakeEvents gave

private:
  void Woken();
  std::mutex Lock;
  std::condition_variable Signal;
  bool Pending = false;
};

inline std::u16string U(const fs::path& p) { return ToUtf16(p.native()); }

}  // namespace tarvelo::test
