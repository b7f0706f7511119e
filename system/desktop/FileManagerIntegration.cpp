/*
 * Builds the text of five menu files and writes or removes them below the data folder.
 * UpdateFileManagerEntries drives it all: when enabling, it has every text built and the program's
 * path checked before the first write. Each format needs its own quoting of that path, done by the
 * small helpers at the top. The marker line decides which existing files may be replaced or
 * removed.
 */
#include "FileManagerIntegration.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "EngineError.h"
#include "SafeWriter.h"
#include "platform/OsError.h"

namespace tarvelo {

namespace {

// Used by index when the files are built and walked as a whole when they are removed, so a path
// taken out of here would leave its file behind on disk.
const char* const IntegrationPaths[] = {"applications/tarvelo.desktop", "kio/servicemenus/tarvelo.desktop",
                                        "nautilus/scripts/Tarvelo", "nemo/actions/tarvelo.nemo_action",
                                        "nemo/actions/tarvelo-background.nemo_action"};

// Written into every file and searched for by IsOurs: with another wording, files written earlier
// would no longer be recognised.
const std::string Marker =
    "# Written by Tarvelo for its \"File manager context menu\" option, removed when that is turned off.";

// One argument of a desktop entry's Exec key: quoted, with the quoting's and then the string
// value's escapes; "%" is doubled, since a lone one starts a field code.
std::string DesktopExecArgument(const std::string& text) {
  // Two layers, undone by the reader in reverse: "/a$b" is first quoted as "/a\$b", then its
  // backslash doubled to "/a\\$b". A backslash in the path ends up as four.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) value += c == '\\' ? "\\\\" : c == '%' ? "%%" : std::string(1, c);
  return value;
}

// A word for sh and GLib's shell parser: single-quoted.
std::string ShellWord(const std::string& text) {
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  std::string word = "'";
  for (char c : text) word += c == '\'' ? "'\\''" : std::string(1, c);
  return word + "'";
}

// A GKeyFile string value: backslashes doubled (nothing else here needs an escape).
std::string KeyFileValue(const std::string& text) {
  std::string value;
  for (char c : text) value += c == '\\' ? "\\\\" : std::string(1, c);
  return value;
}

// The path is quoted for the shell first and escaped for the key file second. The field code stays
// outside the quoted word, so that Nemo can still replace it.
std::string NemoAction(const std::string& program, const char* selection, const char* extensions, const char* code) {
  return Marker + "\n[Nemo Action]\nName=Tarvelo\nComment=Scan this folder with Tarvelo\n" +
         "Exec=" + KeyFileValue(ShellWord(program)) + " " + code + "\nIcon-Name=drive-harddisk\n" +
         "Selection=" + selection + "\nExtensions=" + extensions + "\nQuote=single\n";
}

// Lets callers set the reason and return false in one statement.
bool Fail(std::string& reason, std::string text) {
  reason = std::move(text);
  return false;
}

// Whether the regular file at path carries our marker line.
bool IsOurs(const std::string& path) {
  // O_NOFOLLOW makes a symbolic link fail to open, so a link never counts as ours, whatever it
  // points to.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // Only the first 4096 bytes are searched, so the marker has to stay near the top; it is the
  // first line, or the second after "#!/bin/sh".
  std::string head(4096, '\0');
  const ssize_t got = ::read(fd, head.data(), head.size());
  ::close(fd);
  // A failed read leaves nothing to search, and the file counts as foreign.
  head.resize(got > 0 ? size_t(got) : 0);
  return head.find(Marker + "\n") != std::string::npos;
}

// Makes each folder of an absolute path from the top down: for "/a/b" first "/a", then, when no
// further slash is found, "/a/b" itself. Existing folders are passed over.
bool MakeFolders(const std::string& path, std::string& reason) {
  for (size_t slash = 1; slash != std::string::npos;) {
    slash = path.find('/', slash + 1);
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      return Fail(reason, "Could not make the folder " + folder + ": " + TOsError::Last().Text());
  }
  return true;
}

// Writes text to path through a temporary file in the same folder, renamed over it.
bool WriteWhole(const std::string& path, const std::string& text, unsigned mode, std::string& reason) {
  struct stat st {};
  // lstat looks at the name itself, so a link there is refused rather than written through.
  // Nothing at that name is the normal first case.
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(reason, path + " is a folder");
    if (!S_ISREG(st.st_mode) || !IsOurs(path)) return Fail(reason, path + " exists and was not written by Tarvelo");
  }
  if (!MakeFolders(path.substr(0, path.rfind('/')), reason)) return false;
  try {
    TSafeWriter writer(path);
    std::fwrite(text.data(), 1, text.size(), writer.Stream());
    // The mode is set before Commit, so the file does not appear under its name without it.
    if (const TOsError error = writer.SetPermissions(mode))
      return Fail(reason, "Could not write " + path + ": " + error.Text());
    writer.Commit();
  } catch (const TEngineError& e) {
    return Fail(reason, e.what());
  }
  return true;
}

// True means that none of our files is left at path: a missing name, a folder, a link or a file
// without the marker is left alone and is no failure.
bool RemoveOurs(const std::string& path, std::string& reason) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !IsOurs(path)) return true;
  // ENOENT: something else removed it since the check, which is just as good.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  return Fail(reason, "Could not remove " + path + ": " + TOsError::Last().Text());
}

}  // namespace

// Checks the path before building any text, because a line break in it would end the Exec line and
// start another one.
std::vector<TIntegrationFile> FileManagerIntegrationFiles(const std::string& program, std::string& reason) {
  if (program.empty() || program[0] != '/') {
    reason = "the program's path is not absolute: " + program;
    return {};
  }
  // Unsigned, so that the bytes of UTF-8 letters, 0x80 and up, do not compare as negative and pass
  // for control characters.
  for (unsigned char c : program)
    if (c < 0x20 || c == 0x7F) {
      reason =
          "the program's path holds a control character (such as a line break), which "
          "the file managers' files cannot hold";
      return {};
    }
  if (!g_utf8_validate(program.data(), static_cast<gssize>(program.size()), nullptr)) {
    reason = "the program's path is not UTF-8, which the file managers' files cannot hold";
    return {};
  }
  // The desktop entry and the KDE menu share the Exec quoting, and the script takes the shell's;
  // NemoAction gets the plain path, since it quotes for itself.
  const std::string exec = DesktopExecArgument(program);
  const std::string shell = ShellWord(program);
  return {
      {IntegrationPaths[0],
       Marker +
           "\n[Desktop Entry]\nType=Application\nName=Tarvelo\nGenericName=Disk Space Analyser\n"
           "Comment=See which folders and files take the space\nExec=" +
           exec +
           " %f\n"
           "Icon=drive-harddisk\nTerminal=false\nCategories=System;Filesystem;\n",
       0644},
      {IntegrationPaths[1],
       Marker +
           "\n[Desktop Entry]\nType=Service\nMimeType=inode/directory;\nActions=scanWithTarvelo;\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\nX-KDE-Priority=TopLevel\n\n"
           "[Desktop Action scanWithTarvelo]\nName=&Tarvelo\nIcon=drive-harddisk\nExec=" +
           exec + " %f\n",
       0755},
      {IntegrationPaths[2],
       "#!/bin/sh\n" + Marker +
           "\n"
           "# Nautilus runs scripts in the folder it shows, the selected items' names as arguments;\n"
           "# without any (the folder's background) the folder itself is scanned.\n"
           "folder=${1:-$PWD}\ncase $folder in\n  /*) ;;\n  *) folder=$PWD/$folder ;;\nesac\n"
           "exec " +
           shell + " \"$folder\"\n",
       0755},
      {IntegrationPaths[3], NemoAction(program, "s", "dir;", "%F"), 0644},
      {IntegrationPaths[4], NemoAction(program, "none", "any;", "%P"), 0644},
  };
}

// The program's path matters only when enabling. Enabling again rewrites the marked files, so a
// changed path is taken over.
bool UpdateFileManagerEntries(bool enable, const std::string& program, const std::string& dataHome,
                              std::string& reason) {
  // Reported as success, although nothing was touched.
  if (IsElevatedCopy()) return true;
  if (dataHome.empty() || dataHome[0] != '/') return Fail(reason, "no data folder (HOME is not set)");
  if (!enable) {
    for (const char* relative : IntegrationPaths)
      if (!RemoveOurs(dataHome + "/" + relative, reason)) return false;
    return true;
  }
  const std::vector<TIntegrationFile> files = FileManagerIntegrationFiles(program, reason);
  // An empty list means a refused path, with the reason already set.
  if (files.empty()) return false;
  for (const TIntegrationFile& file : files)
    if (!WriteWhole(dataHome + "/" + file.RelativePath, file.Text, file.Mode, reason)) return false;
  return true;
}

std::string UserDataHome() {
  // A relative or empty value is treated as not set. An empty result makes
  // UpdateFileManagerEntries fail with its reason.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) + "/.local/share" : std::string();
}

// Both are needed: root logged in directly has no PKEXEC_UID and manages its own entries.
bool IsElevatedCopy() { return ::geteuid() == 0 && std::getenv("PKEXEC_UID"); }

std::string RunningProgramPath() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the length comes from its result.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

}  // namespace tarvelo
