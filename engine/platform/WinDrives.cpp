// The logical drives of a Windows system with their types, file systems and SUBST targets.
#include "Drives.h"
#include "WinText.h"

namespace tarvelo {

namespace {

TWindowsDriveFacts QueryDrive(const std::wstring& root) {
  TWindowsDriveFacts facts;
  facts.Root = Utf8Text(root);
  facts.DriveType = ::GetDriveTypeW(root.c_str());
  wchar_t label[MAX_PATH + 1] = {}, fileSystem[MAX_PATH + 1] = {};
  if (::GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1)) {
    facts.FileSystem = Utf8Text(fileSystem);
    facts.Label = Utf8Text(label);
  }
  // Every target string of the name, so that a SUBST mapping is seen wherever it stands.
  wchar_t device[1024];
  const std::wstring name = root.substr(0, 2);
  const DWORD length = ::QueryDosDeviceW(name.c_str(), device, 1024);
  if (length > 0) facts.DosDevice = Utf8Text(std::wstring_view(device, length));
  return facts;
}

}  // namespace

std::vector<TDrive> ReadDrives() {
  // An empty card reader or floppy drive must not bring up the system's "no disk" box.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  wchar_t roots[4 * 26 + 1];
  const DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(roots)), roots);
  std::vector<TDrive> drives;
  if (length > 0 && length < std::size(roots))
    for (const wchar_t* root = roots; *root; root += wcslen(root) + 1)
      drives.push_back(MakeWindowsDrive(QueryDrive(root)));
  ::SetErrorMode(oldMode);
  return drives;
}

}  // namespace tarvelo
