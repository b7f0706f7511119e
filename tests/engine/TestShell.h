#pragma once
// What the tests that run programs and look at files have in common.
#include <filesystem>
#include <string>

namespace tarvelo::test {

struct TRun {
  int Status;  // the exit status, -1 when the command did not exit
  std::string Out;
};

// Runs a shell command line as it stands and collects its standard output.
TRun RunShell(const std::string& commandLine);
// p in single quotes, for a shell command line.
std::string Quote(const std::filesystem::path& p);
std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tarvelo::test
