#pragma once
// Text at the Win32 boundary: the engine's UTF-8 (with escaped bytes, TextConv.h) to and from
// the system's UTF-16, paths in the form that passes MAX_PATH, and the system's error texts.
#include <windows.h>

#include <string>
#include <string_view>

namespace tarvelo {

std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

// An absolute path with the "\\?\" prefix (UNC paths as "\\?\UNC\server\share"), so that
// paths beyond MAX_PATH open; device paths ("\\.\X:") and prefixed paths stay as they are. A
// drive given as "X:" is its root folder, not the current folder on that drive.
std::wstring ExtendedPath(std::string_view utf8);
// "\\.\X:", "\\.\PhysicalDrive0", "\\?\Volume{...}" (a volume's own name, without a last "\").
bool IsDevicePath(std::string_view utf8);

// The system's text for a Win32 error code, without the trailing line break.
std::string WinErrorText(DWORD error);

}  // namespace tarvelo
