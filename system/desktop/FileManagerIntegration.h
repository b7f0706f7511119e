#pragma once
// The file managers' menu entries that scan a folder with this program: in the menus of
// folders, of a folder's background and, since drives are mounted folders, of drives. Files
// under the user's data folder: a launcher desktop entry, a KDE service menu, a Nautilus script
// and two Nemo actions, each passing the folder as one absolute argument after the quoted
// program. Every file carries a marker line; turning the entries off removes only marked files.
#include <string>
#include <vector>

namespace tarvelo {

struct TIntegrationFile {
  std::string RelativePath;  // below the data folder
  std::string Text;
  unsigned Mode;
};

// The files for program (an absolute path). Empty, with the reason, when a format cannot hold
// the path (a control character such as a newline, bytes that are not UTF-8).
std::vector<TIntegrationFile> FileManagerIntegrationFiles(const std::string& program, std::string& reason);

// Writes every file, each whole (a temporary file renamed over it), or removes the marked ones,
// under dataHome. A file of that name that is not ours, or a folder in its place, is an error.
// False with the reason at the first failure; what was done before it stays.
bool UpdateFileManagerEntries(bool enable, const std::string& program, const std::string& dataHome,
                              std::string& reason);

// $XDG_DATA_HOME when it is absolute, else $HOME/.local/share.
std::string UserDataHome();
// A copy elevated by pkexec runs as root with the user's environment gone: its data folder
// would be root's, so it leaves the entries alone.
bool IsElevatedCopy();
// The bytes of this process's executable path.
std::string RunningProgramPath();

}  // namespace tarvelo
