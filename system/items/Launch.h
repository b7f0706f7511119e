#pragma once
// Starting programs for items: the desktop's opener for a file or folder, a terminal in a
// folder. Arguments are bytes handed over as an argv list (a path from the table reaches the
// same file, and no shell ever reads it), the working folder is set in the child, and the child
// runs detached in a session of its own.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tarvelo {

struct TLaunch {
  std::vector<std::string> Argv;  // Argv[0] is looked up on PATH unless it holds a "/"
  std::string WorkingFolder;      // empty: this process's
};

// How a started program ended.
struct TLaunchEnd {
  int ExitStatus = 0;                         // when it exited
  int Signal = 0;                             // the signal that ended it; 0 when it exited
  std::chrono::steady_clock::duration Ran{};  // from its start to its end
};

// Called once, on a thread of its own, when a started program has ended.
using TLaunchExit = std::function<void(const TLaunchEnd& end)>;

// How long the end of an opener or terminal still tells about the start itself. xdg-open
// without a desktop of its own runs the application it found and waits for it: what it reports
// later (4 when the application is closed by a signal) is the application's end, not a failed
// open.
inline constexpr std::chrono::seconds StartJudgedFor{5};

// Whether an end is a failure to report: a non-zero exit within judgedFor. An end by a signal
// never is (the user or the session ended the program, or what it opened).
bool IsStartFailure(const TLaunchEnd& end, std::chrono::steady_clock::duration judgedFor = StartJudgedFor);

// Starts the program without waiting for it. Returns an empty string, or why it could not be
// started (no such program, no such working folder, ...).
std::string LaunchDetached(const TLaunch& launch, TLaunchExit onExit = {});

// xdg-open PATH in the working folder. Empty Argv when path is not absolute: a path that is not
// on this machine (C:\...) is never handed to a program.
TLaunch OpenerLaunch(const std::string& path, const std::string& workingFolder);

// The terminal emulator to start in a folder: the setting (a program, no arguments), else
// $TERMINAL, else x-terminal-emulator, else the first of a few common ones; the first that is
// found. Empty when there is none.
std::string FindTerminal(const std::string& setting);

// The full path of an executable program: name itself when it holds a "/", else looked up on
// PATH. Empty when there is none.
std::string FindProgram(const std::string& name);

}  // namespace tarvelo
