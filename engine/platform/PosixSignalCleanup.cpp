#include "PosixSignalCleanup.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace tarvelo {

namespace {

constexpr int SlotCount = 16;
constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A slot's state is a generation times 4 plus what the slot holds; each change starts a new
// generation, so that the handler can tell a path it read whole from one that changed under it.
enum : uint32_t { Free = 0, Filling = 1, Live = 2, KindMask = 3, NextGeneration = 4 };

struct TSlot {
  std::atomic<uint32_t> State{Free};
  std::atomic<char> Path[PATH_MAX];
};
static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<char>::is_always_lock_free);

TSlot Kept[SlotCount];
// The files are this process's: a child forked off it and signalled before its exec leaves them.
std::atomic<pid_t> Owner{0};

void RemoveKeptFiles(int signal) {
  for (TSlot& slot : Kept) {
    if (::getpid() != Owner.load(std::memory_order_relaxed)) break;
    const uint32_t before = slot.State.load(std::memory_order_acquire);
    if ((before & KindMask) != Live) continue;
    char path[PATH_MAX];
    size_t i = 0;
    for (; i + 1 < sizeof path && (path[i] = slot.Path[i].load(std::memory_order_relaxed)); ++i) {
    }
    path[i] = 0;
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.State.load(std::memory_order_relaxed) == before) ::unlink(path);
  }
  // SA_RESETHAND gave the signal its default action back; SA_NODEFER lets it through at once.
  ::raise(signal);
}

void InstallHandlers() {
  Owner = ::getpid();
  struct sigaction action {};
  action.sa_handler = RemoveKeptFiles;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (const int s : CleanupSignals) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL)
      ::sigaction(s, &action, nullptr);
  }
}

}  // namespace

int KeepForSignalCleanup(const std::string& path) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < SlotCount; ++i) {
    TSlot& slot = Kept[i];
    uint32_t state = slot.State.load(std::memory_order_relaxed);
    if ((state & KindMask) != Free ||
        !slot.State.compare_exchange_strong(state, state + Filling, std::memory_order_acquire))
      continue;
    for (size_t c = 0; c <= path.size(); ++c) slot.Path[c].store(path.c_str()[c], std::memory_order_relaxed);
    slot.State.store((state & ~KindMask) + NextGeneration + Live, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetForSignalCleanup(int slot) {
  if (slot < 0 || slot >= SlotCount) return;
  const uint32_t state = Kept[slot].State.load(std::memory_order_relaxed);
  Kept[slot].State.store((state & ~KindMask) + NextGeneration + Free, std::memory_order_release);
}

TCleanupSignalsHeld::TCleanupSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int s : CleanupSignals) sigaddset(&held, s);
  ::pthread_sigmask(SIG_BLOCK, &held, &Previous);
}

TCleanupSignalsHeld::~TCleanupSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }

}  // namespace tarvelo
