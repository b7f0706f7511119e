#pragma once
// Temporary trees of real files for the tests of launching, deleting and the file managers'
// entries; HOME and the XDG folders point into a temporary folder for the whole program (GLib
// reads them once), see FileActionsMain.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRecorder.h"
#include "RemoveAt.h"
#include "WithoutRights.h"

namespace tarvelo::test {

namespace fs = std::filesystem;

// The folder that HOME points to.
const std::string& TestHome();

class TTempTree {
public:
  // Below the test home, so that the trash of these files is the home trash.
  TTempTree() {
    std::string path = TestHome() + "/tree-XXXXXX";
    Root = ::mkdtemp(path.data());
    ::chmod(Root.c_str(), 0755);
  }
  ~TTempTree() { RemoveAt(AT_FDCWD, Root.c_str()); }
  TTempTree(const TTempTree&) = delete;
  TTempTree& operator=(const TTempTree&) = delete;

  std::string Path(const std::string& relative) const { return Root + "/" + relative; }
  std::string Folder(const std::string& relative) const {
    fs::create_directories(Path(relative));
    return Path(relative);
  }
  std::string File(const std::string& relative, const std::string& content = "x") const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << content;
    return Path(relative);
  }
  std::string Link(const std::string& relative, const std::string& target) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    fs::create_symlink(target, Path(relative));
    return Path(relative);
  }
  bool Exists(const std::string& relative) const {
    struct stat st {};
    return ::lstat(Path(relative).c_str(), &st) == 0;
  }

  std::string Root;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteAll(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  ::chmod(path.c_str(), mode);
}

// Runs argv with the given working folder and environment additions; its exit status and
// standard output.
struct TRun {
  int Status = -1;
  std::string Output;
};
TRun RunProgram(const std::vector<std::string>& argv, const std::string& folder = {},
                const std::vector<std::string>& environment = {});

}  // namespace tarvelo::test
