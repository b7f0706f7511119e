/*
 * Finds programs and starts them as detached children through posix_spawnp. A launch description
 * is checked, turned into spawn settings and an argv array, and started; a detached thread then
 * waits for the child and passes its end to the callback, which can judge it with IsStartFailure.
 * An opener launch for an unusable path has an empty argv, which LaunchDetached turns into an
 * error text. The terminal search tries its candidates in order through the same PATH lookup that
 * finds a single program.
 */
#include "Launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/OsError.h"

extern char** environ;

namespace tarvelo {

namespace {

// posix_spawn's settings, released on every path out.
struct TSpawnSettings {
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attributes;
  TSpawnSettings() {
    posix_spawn_file_actions_init(&Actions);
    posix_spawnattr_init(&Attributes);
  }
  ~TSpawnSettings() {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attributes);
  }
};

}  // namespace

std::string LaunchDetached(const TLaunch& launch, TLaunchExit onExit) {
  if (launch.Argv.empty() || launch.Argv[0].empty()) return "no program to start";
  TSpawnSettings settings;
  // The child changes folder before it executes the program, so a relative Argv[0] that holds a
  // "/" is resolved from WorkingFolder.
  if (!launch.WorkingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&settings.Actions, launch.WorkingFolder.c_str());
  // Only the standard streams travel to the child.
  posix_spawn_file_actions_addclosefrom_np(&settings.Actions, 3);
  // A session of its own: the program outlives this one and gets none of its terminal's signals.
  sigset_t none, defaults;
  // Blocked and ignored signals survive an exec, so the mask is emptied and these signals get
  // their default action back.
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&settings.Attributes, &none);
  posix_spawnattr_setsigdefault(&settings.Attributes, &defaults);
  posix_spawnattr_setflags(&settings.Attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  // The pointers borrow the strings of launch.Argv, which stay alive until the spawn call returns.
  for (const std::string& arg : launch.Argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto started = std::chrono::steady_clock::now();
  const int error = ::posix_spawnp(&pid, argv[0], &settings.Actions, &settings.Attributes, argv.data(), environ);
  if (error != 0) return TOsError(error).Text();

  // The child is waited for on a thread of its own, which also reaps it.
  std::thread([pid, started, onExit = std::move(onExit)] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return;
    TLaunchEnd end;
    // An exit with 3 gives ExitStatus 3 and Signal 0; an end by SIGTERM gives 0 and 15.
    end.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    end.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.Ran = std::chrono::steady_clock::now() - started;
    if (onExit) onExit(end);
  }).detach();
  return {};
}

bool IsStartFailure(const TLaunchEnd& end, std::chrono::steady_clock::duration judgedFor) {
  // With 5 seconds, status 4 after 2 seconds is a failure, but after exactly 5 it is not.
  return end.Signal == 0 && end.ExitStatus != 0 && end.Ran < judgedFor;
}

TLaunch OpenerLaunch(const std::string& path, const std::string& workingFolder) {
  if (path.empty() || path[0] != '/') return {};
  return {{"xdg-open", path}, workingFolder};
}

namespace {

bool IsProgram(const std::string& path) {
  struct stat st {};
  // Folders usually pass the X_OK test too, hence the check for a regular file.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsProgram(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const size_t colon = rest.find(':');
    // An empty entry stands for the current folder.
    const std::string_view folder = colon == 0 || rest.empty() ? std::string_view(".") : rest.substr(0, colon);
    std::string candidate(folder);
    candidate.append("/").append(name);
    if (IsProgram(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

std::string FindTerminal(const std::string& setting) {
  const char* fromEnvironment = std::getenv("TERMINAL");
  const std::string choices[] = {setting,
                                 fromEnvironment ? fromEnvironment : "",
                                 "x-terminal-emulator",
                                 "gnome-terminal",
                                 "konsole",
                                 "xfce4-terminal",
                                 "mate-terminal",
                                 "lxterminal",
                                 "tilix",
                                 "kitty",
                                 "alacritty",
                                 "xterm"};
  // An empty setting or an unset TERMINAL is passed over, because FindProgram finds nothing for an
  // empty name.
  for (const std::string& choice : choices)
    if (std::string found = FindProgram(choice); !found.empty()) return found;
  return {};
}

}  // namespace tarvelo
