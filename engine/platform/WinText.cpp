/*
 * Converts between UTF-8 and UTF-16, and builds on that to prepare paths for Win32 calls and to
 * word system errors.
 */
#include "WinText.h"

#include "TextConv.h"

namespace tarvelo {

// Utf8Text reads wchar_t storage as char16_t, which needs equal sizes.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring WideText(std::string_view utf8) {
  std::u16string text;
  AppendUtf16(text, utf8);
  return std::wstring(text.begin(), text.end());
}

std::string Utf8Text(std::wstring_view wide) {
  std::string out;
  AppendUtf8(out, std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
  return out;
}

bool IsDevicePath(std::string_view path) {
  const bool device = path.size() > 4 && (path.substr(0, 4) == "\\\\.\\" || path.substr(0, 4) == "//./");
  const bool volume = path.substr(0, 11) == "\\\\?\\Volume{";
  // A trailing separator names the volume's root folder instead, so "\\.\C:\" is no device.
  return (device || volume) && path.back() != '\\' && path.back() != '/';
}

std::wstring ExtendedPath(std::string_view utf8) {
  std::wstring path = WideText(utf8);
  if (IsDevicePath(utf8)) {
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    return path;
  }
  if (path.size() == 2 && path[1] == L':') path += L'\\';
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  // GetFullPathNameW also turns "/" into "\", which the prefixed form does not do itself.
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  // The first call counts the terminating null, the second does not: "C:\a" gives 5, then 4. A
  // length of needed or more means the path outgrew the buffer in between, and the unprefixed path
  // is returned.
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  // "\\server\share" loses its two leading backslashes and becomes "\\?\UNC\server\share".
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string WinErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The system allocated the buffer, so the text is copied out before LocalFree.
  std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  if (text.empty()) return "error " + std::to_string(error);
  return Utf8Text(text);
}

}  // namespace tarvelo
