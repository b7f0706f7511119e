#pragma once
// A stub program for tests of what gets started: it writes its working folder and then each
// argument, each followed by a zero byte, to a record file, and exits with a chosen status.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarvelo::test {

inline void WriteRecorder(const std::string& path, const std::string& record, int status = 0) {
  // pwd prints a line break after the folder, which a name may end with too: the x keeps both
  // from command substitution's trimming, then both go. The record appears whole or not at all.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << "#!/bin/sh\n"
         "cwd=$(pwd -P; echo x); cwd=${cwd%x}; cwd=${cwd%?}\n"
         "{ printf '%s\\0' \"$cwd\"; for a; do printf '%s\\0' \"$a\"; done; } > '"
      << record << ".part'\n"
      << "/bin/mv '" << record << ".part' '" << record << "'\n"
      << "exit " << status << "\n";
  ::chmod(path.c_str(), 0755);
}

// What the recorder wrote, the working folder first; waits a while for programs that are
// started through others. Empty when nothing came.
inline std::vector<std::string> ReadRecord(const std::string& record, int waitMs = 5000) {
  for (int waited = 0; waited < waitMs && ::access(record.c_str(), F_OK) != 0; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(record, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  std::vector<std::string> parts;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\0', at);
    parts.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return parts;
}

}  // namespace tarvelo::test
