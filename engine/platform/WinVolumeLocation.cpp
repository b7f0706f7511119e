// Volumes on Windows: a drive ("\\.\X:", "X:", "X:\") is opened as its raw volume "\\.\X:" and
// its files lie below "X:"; a folder that a volume is mounted at is opened as that volume.
// Image files are not mounted.
#include <cctype>

#include "VolumeLocation.h"
#include "WinText.h"

namespace tarvelo {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The letter of "X:", "X:\" or "\\.\X:", or 0.
char DriveOf(const std::string& path) {
  std::string rest = path;
  if (rest.size() >= 4 && IsSeparator(rest[0]) && IsSeparator(rest[1]) && rest[2] == '.' && IsSeparator(rest[3]))
    rest = rest.substr(4);
  const bool drive = (rest.size() == 2 || (rest.size() == 3 && IsSeparator(rest[2]))) &&
                     std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':';
  return drive ? static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0]))) : 0;
}

}  // namespace

std::optional<TVolumeLocation> LocateVolume(const std::string& path) {
  if (const char letter = DriveOf(path))
    return TVolumeLocation{std::string("\\\\.\\") + letter + ':', std::string(1, letter) + ':'};
  const std::wstring full = ExtendedPath(path);
  const DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return TVolumeLocation{path, {}};
  std::wstring folder = full;
  if (folder.back() != L'\\') folder += L'\\';
  wchar_t volume[MAX_PATH + 1];
  if (!::GetVolumeNameForVolumeMountPointW(folder.c_str(), volume, MAX_PATH + 1)) return std::nullopt;
  std::wstring device = volume;  // "\\?\Volume{...}\": without the last "\" it is the volume itself
  if (!device.empty() && device.back() == L'\\') device.pop_back();
  std::string mountPoint = path;
  while (mountPoint.size() > 1 && IsSeparator(mountPoint.back())) mountPoint.pop_back();
  return TVolumeLocation{Utf8Text(device), mountPoint};
}

}  // namespace tarvelo
