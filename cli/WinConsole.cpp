/*
 * Puts UTF-8 on both sides of the Windows command line: arguments arrive converted from the wide
 * command line, and text leaves through the console's wide call, or as unchanged bytes when the
 * stream is redirected. ConsoleOf makes that choice for every function that writes or asks about a
 * terminal. CommandLineArguments also sets up the streams, so it has to run before any output.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>

#include "Console.h"
#include "platform/WinText.h"

namespace tarvelo::cli {

namespace {

// GetConsoleMode succeeds only for a real console, so a file, a pipe or a closed stream gives
// null.
HANDLE ConsoleOf(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

UINT StartCodePage = 0;

void RestoreCodePage() { ::SetConsoleOutputCP(StartCodePage); }

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  // Bytes written straight to a console (an export) read as UTF-8 there, and the progress
  // line's erase sequence works; the console's code page is given back at exit.
  if (ConsoleOf(stdout) || ConsoleOf(stderr)) {
    // Saved before the change, because the exit handler takes no argument and reads it from here.
    StartCodePage = ::GetConsoleOutputCP();
    if (::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreCodePage);
  }
  if (const HANDLE console = ConsoleOf(stderr)) {
    DWORD mode = 0;
    if (::GetConsoleMode(console, &mode)) ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide && i < count; ++i) arguments.push_back(Utf8Text(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

bool WriteText(std::FILE* stream, std::string_view utf8) {
  const HANDLE console = ConsoleOf(stream);
  if (!console) return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  // WriteConsoleW bypasses the stream's buffer; bytes still waiting there would otherwise appear
  // after this text.
  std::fflush(stream);
  const std::wstring text = WideText(utf8);
  for (size_t done = 0; done < text.size();) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 16384));
    // A surrogate pair must not be split between two calls: if unit 16383 is a high surrogate,
    // this chunk takes 16383 units and the pair opens the next.
    if (done + chunk < text.size() && IS_HIGH_SURROGATE(text[done + chunk - 1])) --chunk;
    if (!::WriteConsoleW(console, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return ".";
    // A cut-off path returns the full buffer size, so only a smaller n is complete; otherwise 260
    // units become 520 and so on.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Utf8Text(path.substr(0, path.find_last_of(L"\\/")));
}

}  // namespace tarvelo::cli
