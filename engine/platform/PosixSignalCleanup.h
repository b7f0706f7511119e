#pragma once
// Temporary files that the process removes when SIGINT, SIGTERM or SIGHUP ends it: the handler
// unlinks them and raises the signal again with its default action. It is installed for each
// of these signals that has the default action when the first file is kept (a signal the
// process ignores, as under nohup, stays ignored). Everything the handler reads is in fixed
// slots, so that it neither allocates nor takes a lock.
#include <csignal>
#include <string>

namespace tarvelo {

// The slot that keeps path, or -1 when none is free (the file is then not removed on a signal).
int KeepForSignalCleanup(const std::string& path);
void ForgetForSignalCleanup(int slot);

// Holds back the three signals in this thread while a file is created and kept, or renamed or
// removed and forgotten, so that the handler never sees one without the other.
class TCleanupSignalsHeld {
public:
  TCleanupSignalsHeld();
  ~TCleanupSignalsHeld();
  TCleanupSignalsHeld(const TCleanupSignalsHeld&) = delete;
  TCleanupSignalsHeld& operator=(const TCleanupSignalsHeld&) = delete;

private:
  sigset_t Previous;
};

}  // namespace tarvelo
