// The test program's start: HOME and the XDG folders in a temporary folder before anything
// reads them (GLib keeps what it read first), and the helpers of FileActionsSupport.h.
#include <gtest/gtest.h>
#include <spawn.h>

#include <cstdlib>

#include "FileActionsSupport.h"

extern char** environ;

namespace tarvelo::test {

namespace {
std::string Home;
}

const std::string& TestHome() { return Home; }

TRun RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                const std::vector<std::string>& environment) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> envp, args;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int out[2];
  TRun run;
  if (::pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (error == 0) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.Output.append(buffer, size_t(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ::close(out[0]);
  return run;
}

}  // namespace tarvelo::test

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "tarvelo-home-XXXXXX").string();
  if (!::mkdtemp(home.data())) return 1;
  ::chmod(home.c_str(), 0755);  // the tests that give up root's rights read below it
  tarvelo::test::Home = home;
  // No ~/.local/share: the trash and the file managers' entries make what they need.
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  ::unsetenv("PKEXEC_UID");
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  tarvelo::test::RemoveAt(AT_FDCWD, home.c_str());
  return result;
}
