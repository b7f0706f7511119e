// Folders listed with FindFirstFileExW (basic information, large fetch). An open folder is its
// path in the extended form, so that paths of any length open; reparse points that stand for
// another name (junctions, mount points, symbolic links) are recorded, never entered. Names,
// attributes, sizes and times all come from the listing itself.
#include <windows.h>

#include "Folder.h"
#include "WinText.h"

namespace tarvelo {

namespace {

constexpr DWORD MicrosoftTag = 0x80000000, NameSurrogateTag = 0x20000000;

struct TOpenFolder {
  std::wstring Path;  // ends in "\"
};

const TOpenFolder* FolderOf(const TFolderHandle& handle) {
  return reinterpret_cast<const TOpenFolder*>(handle.NativeHandle());
}

// A reparse point whose tag says it stands for another name. No reparse point has the tag 0:
// a listing that leaves the tag out (wine's does) may be showing a link, and a link followed
// could lead into a loop, so such a reparse point is not entered either.
bool IsLinkToElsewhere(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (tag == 0 || (tag & (MicrosoftTag | NameSurrogateTag)) == (MicrosoftTag | NameSurrogateTag));
}

TFolderHandle Open(std::wstring path, bool followLink, TOsError& error) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = TOsError::Last();
    return {};
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = TOsError(ERROR_DIRECTORY);
    return {};
  }
  if (!followLink && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW d;
    const HANDLE find = ::FindFirstFileW(path.c_str(), &d);
    const DWORD tag = find == INVALID_HANDLE_VALUE ? 0 : d.dwReserved0;
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
    if (IsLinkToElsewhere(attributes, tag)) {
      error = TOsError(ERROR_CANT_ACCESS_FILE);
      return {};
    }
  }
  if (path.back() != L'\\') path += L'\\';
  error = TOsError();
  return TFolderHandle::Adopt(reinterpret_cast<intptr_t>(new TOpenFolder{std::move(path)}));
}

}  // namespace

void TFolderHandle::Close() {
  if (Native != Invalid) delete reinterpret_cast<TOpenFolder*>(Native);
  Native = Invalid;
}

TFolderHandle OpenFolder(const std::string& path, TOsError& error) { return Open(ExtendedPath(path), true, error); }

TFolderHandle OpenSubfolder(const TFolderHandle& parent, const char* name, TOsError& error) {
  if (!parent.IsOpen()) {
    error = TOsError(ERROR_INVALID_HANDLE);
    return {};
  }
  return Open(FolderOf(parent)->Path + WideText(name), false, error);
}

TOsError ListFolder(const TFolderHandle& folder, TListingSink& sink) {
  if (!folder.IsOpen()) return TOsError(ERROR_INVALID_HANDLE);
  const std::wstring pattern = FolderOf(folder)->Path + L'*';
  WIN32_FIND_DATAW d;
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? TOsError()
                                                                         : TOsError(static_cast<int>(error));
  }
  std::string name;
  do {
    const wchar_t* n = d.cFileName;
    if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
    name = Utf8Text(n);
    TListingEntry e;
    e.Name = name;
    e.Attributes = d.dwFileAttributes;
    e.IsFolder = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.IsLink = IsLinkToElsewhere(d.dwFileAttributes, d.dwReserved0);
    e.Size = (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    e.DiskSize = e.Size;  // the listing gives no allocation size
    e.FileTime = (uint64_t(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
    sink.Add(e);
  } while (::FindNextFileW(find, &d));
  const DWORD error = ::GetLastError();
  ::FindClose(find);
  return error == ERROR_NO_MORE_FILES ? TOsError() : TOsError(static_cast<int>(error));
}

// No descriptor limit: an open folder is a path in memory.
unsigned FolderHandleBudget() { return 512; }

}  // namespace tarvelo
