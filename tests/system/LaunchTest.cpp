// Starting programs: byte arguments reach the program unchanged and unread by any shell, the
// working folder is set, the program runs in its own session, failures to start, exits and
// signals come back, and which ends count as a failed start; the choice of terminal.
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include "FileActionsSupport.h"
#include "Launch.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// PATH set to one folder for a test's lifetime.
class TPath {
public:
  explicit TPath(const std::string& folder) : Saved(std::getenv("PATH")) { ::setenv("PATH", folder.c_str(), 1); }
  ~TPath() { ::setenv("PATH", Saved.c_str(), 1); }

private:
  std::string Saved;
};

// Starts launch and waits for the program to end; how it ended (an exit status of -1 when it
// did not start).
TLaunchEnd LaunchAndWaitForEnd(const TLaunch& launch, std::string& error) {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  TLaunchEnd end;
  error = LaunchDetached(launch, [&](const TLaunchEnd& e) {
    std::lock_guard<std::mutex> guard(lock);
    end = e;
    done = true;
    ended.notify_one();
  });
  if (!error.empty()) return {-1, 0, {}};
  std::unique_lock<std::mutex> guard(lock);
  ended.wait_for(guard, std::chrono::seconds(10), [&] { return done; });
  return end;
}

int LaunchAndWait(const TLaunch& launch, std::string& error) { return LaunchAndWaitForEnd(launch, error).ExitStatus; }

}  // namespace

TEST(Launch, TheOpenerGetsThePathsBytesInItsFolder) {
  TTempTree tree;
  const std::string bin = tree.Folder("bin");
  const std::string record = tree.Path("record");
  WriteRecorder(bin + "/xdg-open", record);
  const TPath path(bin);
  const std::string folder = tree.Folder("caf\xE9 $(touch pwned) `touch pwned2`\nnext");
  for (const std::string name : {"caf\xE9", "line\nbreak", "-leading", "$(touch pwned3); x", "a'b\"c\\"}) {
    const std::string item = tree.File("caf\xE9 $(touch pwned) `touch pwned2`\nnext/" + name);
    std::string error;
    EXPECT_EQ(LaunchAndWait(OpenerLaunch(item, folder), error), 0) << error;
    EXPECT_EQ(ReadRecord(record), (std::vector<std::string>{folder, item}));
    ::unlink(record.c_str());
  }
  for (const auto& e : fs::recursive_directory_iterator(tree.Root))
    EXPECT_NE(e.path().filename().string().substr(0, 5), "pwned") << "a shell read an argument";
}

TEST(Launch, DetachedInASessionOfItsOwn) {
  TTempTree tree;
  const std::string record = tree.Path("record");
  WriteAll(tree.Path("session"),
           "#!/bin/sh\nset -- $(cat /proc/$$/stat)\nprintf '%s %s' \"$1\" \"$6\" > '" + record + "'\n", 0755);
  std::string error;
  EXPECT_EQ(LaunchAndWait({{tree.Path("session")}, {}}, error), 0) << error;
  const std::string text = ReadAll(record);
  const size_t blank = text.find(' ');
  ASSERT_NE(blank, std::string::npos);
  EXPECT_EQ(text.substr(0, blank), text.substr(blank + 1)) << "process and session id";
}

TEST(Launch, FailuresToStartAndExitStatusesComeBack) {
  TTempTree tree;
  const std::string bin = tree.Folder("bin");
  const TPath path(bin);
  std::string error;
  // No xdg-open at all.
  EXPECT_EQ(LaunchAndWait(OpenerLaunch(tree.Root, tree.Root), error), -1);
  EXPECT_EQ(error, "No such file or directory");
  // xdg-open's "the action failed".
  WriteRecorder(bin + "/xdg-open", tree.Path("record"), 4);
  EXPECT_EQ(LaunchAndWait(OpenerLaunch(tree.Root, tree.Root), error), 4);
  // Ended by a signal after it started.
  WriteAll(bin + "/xdg-open", "#!/bin/sh\nkill -TERM $$\nsleep 5\n", 0755);
  const TLaunchEnd killed = LaunchAndWaitForEnd(OpenerLaunch(tree.Root, tree.Root), error);
  EXPECT_EQ(killed.Signal, SIGTERM);
  EXPECT_EQ(killed.ExitStatus, 0);
  EXPECT_FALSE(IsStartFailure(killed));
  // A working folder that is gone.
  EXPECT_EQ(LaunchAndWait(OpenerLaunch(tree.Root, tree.Path("missing")), error), -1);
  EXPECT_EQ(error, "No such file or directory");
  // Paths that are not on this machine never reach a program.
  EXPECT_TRUE(OpenerLaunch("C:\\Users\\x.txt", "C:\\Users").Argv.empty());
  EXPECT_EQ(LaunchDetached(OpenerLaunch("C:\\Users\\x.txt", "")), "no program to start");
}

TEST(Launch, OnlyAnEarlyNonZeroExitIsAFailedStart) {
  using namespace std::chrono_literals;
  struct TCase {
    TLaunchEnd End;
    bool Failure;
  };
  const TCase cases[] = {
      {{0, 0, 100ms}, false},       {{3, 0, 100ms}, true},         // xdg-open found no application
      {{4, 0, 4900ms}, true},                                      // the opener failed while starting
      {{4, 0, 5s}, false},                                         // the application it waited for ended later
      {{4, 0, 10min}, false},       {{0, SIGTERM, 100ms}, false},  // ended by a signal: the user or the session did it
      {{0, SIGKILL, 10min}, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsStartFailure(c.End), c.Failure)
        << c.End.ExitStatus << " " << c.End.Signal << " "
        << std::chrono::duration_cast<std::chrono::milliseconds>(c.End.Ran).count();
  EXPECT_TRUE(IsStartFailure({4, 0, 10min}, 11min));
}

TEST(Launch, TerminalChoiceFollowsTheSettingThenTheEnvironmentThenTheUsualOnes) {
  TTempTree tree;
  const std::string bin = tree.Folder("bin");
  const TPath path(bin);
  const char* savedTerminal = std::getenv("TERMINAL");
  const std::string saved = savedTerminal ? savedTerminal : "";
  ::unsetenv("TERMINAL");
  EXPECT_EQ(FindTerminal(""), "");
  for (const char* program : {"xterm", "konsole", "x-terminal-emulator", "my-term"})
    WriteAll(bin + "/" + program, "#!/bin/sh\n", 0755);
  tree.Folder("bin/kitty");                                // a folder is no program
  WriteAll(bin + "/gnome-terminal", "#!/bin/sh\n", 0644);  // nor a file that may not be run
  EXPECT_EQ(FindTerminal(""), bin + "/x-terminal-emulator");
  ::unlink((bin + "/x-terminal-emulator").c_str());
  EXPECT_EQ(FindTerminal(""), bin + "/konsole");
  ::setenv("TERMINAL", "xterm", 1);
  EXPECT_EQ(FindTerminal(""), bin + "/xterm");
  EXPECT_EQ(FindTerminal("my-term"), bin + "/my-term");
  EXPECT_EQ(FindTerminal("no-such-term"), bin + "/xterm");
  EXPECT_EQ(FindTerminal(bin + "/my-term"), bin + "/my-term");
  if (savedTerminal) ::setenv("TERMINAL", saved.c_str(), 1);
  else ::unsetenv("TERMINAL");
}
