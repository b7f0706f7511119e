#pragma once
// Tests of what a user without rights meets: root passes over permissions, so the work runs as
// the user nobody in a child process.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tarvelo::test {

// Runs work as the user nobody in a child process when this one is root (root passes over
// permissions), else here. Returns what work returned; skipped when the rights cannot be
// given up.
inline std::string RunWithoutRights(const std::function<std::string()>& work, bool& skipped) {
  skipped = false;
  if (::geteuid() != 0) return work();
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
    const std::string out = work();
    _exit(::write(pipeFds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  skipped = WIFEXITED(status) && WEXITSTATUS(status) == 3;
  return text;
}

}  // namespace tarvelo::test
