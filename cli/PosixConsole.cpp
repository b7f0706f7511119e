/*
 * Console functions for POSIX systems, where arguments and text pass through as plain bytes with
 * no conversion.
 */
#include <unistd.h>

#include "Console.h"

namespace tarvelo::cli {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

bool WriteText(std::FILE* stream, std::string_view utf8) {
  return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

std::string ProgramFolder() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length. On failure
  // the current folder stands in.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string folder(path, static_cast<size_t>(n));
  return folder.substr(0, folder.find_last_of('/'));
}

}  // namespace tarvelo::cli
