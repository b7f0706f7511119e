#pragma once
// Starting programs for items: the desktop's opener for a file or folder, a terminal in a
// folder. Arguments are bytes handed over as an argv list (a path from the table reaches the
// same file, and no shell ever reads it), the working folder is set in the child, and the child
// runs detached in a session of its own.
#include <functional>
#include <string>
#include <vector>

namespace tarvelo {

struct TLaunch {
  std::vector<std::string> Argv;  // Argv[0] is looked up on PATH unless it holds a "/"
  std::string WorkingFolder;      // empty: this process's
};

// Called once, on a thread of its own, when a started program has ended: its exit status, or
// 128 + the signal that ended it.
using TLaunchExit = std::function<void(int status)>;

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
