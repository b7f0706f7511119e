// The file managers' entries, checked by the tools that read them: desktop-file-validate and
// gio launch for the desktop entry, sh run as Nautilus runs scripts, GLib's key-file and shell
// parsers for the Nemo actions; rewriting, removing only our own files, and refusals.
#include <gtest/gtest.h>
#include <glib.h>

#include <cstdlib>
#include <memory>

#include "FileManagerIntegration.h"
#include "FileActionsSupport.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// Paths below the data folder. The tests loop over this list to check writing, rewriting and
// removal, so an entry missing here escapes those checks.
const char* const Files[] = {"applications/tarvelo.desktop", "kio/servicemenus/tarvelo.desktop",
                             "nautilus/scripts/Tarvelo", "nemo/actions/tarvelo.nemo_action",
                             "nemo/actions/tarvelo-background.nemo_action"};

// A GKeyFile must be released by GLib's own function, not by delete. The unique_ptr also frees it
// when an ASSERT leaves the test early.
struct TKeyFileDeleter {
  void operator()(GKeyFile* f) const { g_key_file_free(f); }
};
using TKeyFile = std::unique_ptr<GKeyFile, TKeyFileDeleter>;

// A file that cannot be loaded records a failure but still returns a valid, empty key file. The
// test goes on, and Key then gives "<missing>" instead of meeting a null pointer.
TKeyFile LoadKeyFile(const std::string& path) {
  TKeyFile file(g_key_file_new());
  GError* error = nullptr;
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, &error)) {
    ADD_FAILURE() << path << ": " << error->message;
    g_error_free(error);
  }
  return file;
}

// Returns the value with the key-file escapes undone, as a reader of the format sees it.
// "<missing>" keeps an absent key apart from an empty value in the failure output.
std::string Key(const TKeyFile& file, const char* group, const char* key) {
  gchar* value = g_key_file_get_string(file.get(), group, key, nullptr);
  std::string text = value ? value : "<missing>";
  g_free(value);
  return text;
}

// What a shell-like command line splits into, by GLib's parser (the one Nemo's actions run with).
std::vector<std::string> ShellSplit(const std::string& line) {
  gchar** argv = nullptr;
  std::vector<std::string> words;
  if (g_shell_parse_argv(line.c_str(), nullptr, &argv, nullptr))
    for (gchar** a = argv; *a; ++a) words.push_back(*a);
  // On a parse error argv is still null, which g_strfreev accepts, and the result is an empty
  // list.
  g_strfreev(argv);
  return words;
}

// The permission bits without the file type. A missing file gives 0, which equals none of the
// expected modes.
mode_t Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(FileManagerIntegration, FilesTheirToolsAccept) {
  TTempTree tree;
  const std::string data = tree.Folder("data");
  std::string reason;
  ASSERT_TRUE(UpdateFileManagerEntries(true, "/opt/tarvelo/tarvelo", data, reason)) << reason;
  for (const char* file : Files) EXPECT_NE(ReadAll(data + "/" + file).find("# Written by Tarvelo"), std::string::npos);
  EXPECT_EQ(Mode(data + "/kio/servicemenus/tarvelo.desktop"), 0755u);
  // Nautilus starts its scripts directly, so the file needs its execute bits.
  EXPECT_EQ(Mode(data + "/nautilus/scripts/Tarvelo"), 0755u);
  EXPECT_EQ(Mode(data + "/applications/tarvelo.desktop"), 0644u);
  // Follows the XDG_DATA_HOME that main sets. The calls in these tests pass a data folder of their
  // own instead.
  EXPECT_EQ(UserDataHome(), TestHome() + "/.local/share");

  const TRun validate = RunProgram({"desktop-file-validate", data + "/applications/tarvelo.desktop"});
  EXPECT_EQ(validate.Status, 0) << validate.Output;
  // The validator can print warnings or hints and still exit with 0, so the output must be empty
  // too.
  EXPECT_EQ(validate.Output, "");
  const TKeyFile launcher = LoadKeyFile(data + "/applications/tarvelo.desktop");
  EXPECT_FALSE(g_key_file_has_key(launcher.get(), "Desktop Entry", "MimeType", nullptr))
      << "it must never become the folder opener";
  // The quotes belong to the value: they keep a program path with blanks one word. %f stands for a
  // single file.
  EXPECT_EQ(Key(launcher, "Desktop Entry", "Exec"), "\"/opt/tarvelo/tarvelo\" %f");

  const TKeyFile kde = LoadKeyFile(data + "/kio/servicemenus/tarvelo.desktop");
  EXPECT_EQ(Key(kde, "Desktop Entry", "MimeType"), "inode/directory;");
  EXPECT_EQ(Key(kde, "Desktop Entry", "X-KDE-Priority"), "TopLevel");
  EXPECT_EQ(Key(kde, "Desktop Entry", "Actions"), "scanWithTarvelo;");
  EXPECT_EQ(Key(kde, "Desktop Action scanWithTarvelo", "Name"), "&Tarvelo");
  EXPECT_EQ(Key(kde, "Desktop Action scanWithTarvelo", "Exec"), "\"/opt/tarvelo/tarvelo\" %f");

  const TKeyFile folderAction = LoadKeyFile(data + "/nemo/actions/tarvelo.nemo_action");
  const TKeyFile backgroundAction = LoadKeyFile(data + "/nemo/actions/tarvelo-background.nemo_action");
  // Nemo needs two actions: this one for a single selected folder, the other for the folder's
  // background, where nothing is selected.
  EXPECT_EQ(Key(folderAction, "Nemo Action", "Selection"), "s");
  EXPECT_EQ(Key(folderAction, "Nemo Action", "Extensions"), "dir;");
  EXPECT_EQ(Key(backgroundAction, "Nemo Action", "Selection"), "none");
  // Pointers, because an initializer list copies its elements and a unique_ptr cannot be copied.
  for (const TKeyFile* action : {&folderAction, &backgroundAction}) {
    EXPECT_EQ(Key(*action, "Nemo Action", "Name"), "Tarvelo");
    EXPECT_EQ(Key(*action, "Nemo Action", "Quote"), "single");
  }
}

// A recorder takes the program's place and leaves its arguments in the record file, where the
// second string must be the folder. Each entry is started or expanded as its file manager would do
// it. The record is unlinked between the starts, so that a start that never reaches the recorder
// cannot pass on the previous one's record.
TEST(FileManagerIntegration, EveryEntryHandsTheFolderOverByteForByte) {
  TTempTree tree;
  const std::string data = tree.Folder("data");
  // The program's own path holds what each format must quote. (Not "%": the desktop entry
  // writes it "%%" as its format says, but GLib looks for the program before undoing that.)
  const std::string program = tree.Folder("prog dir") + "/tar$velo \"q\" `x` \\ 'it'";
  const std::string record = tree.Path("record");
  WriteRecorder(program, record);
  const std::string parent = tree.Folder("parent");
  // A byte that is not valid UTF-8, a blank, double quotes and a final newline, which $(...) in a
  // shell script would strip.
  const std::string name = "d\xE9 \"x\"\n";
  const std::string folder = tree.Folder("parent/" + name);
  std::string reason;
  ASSERT_TRUE(UpdateFileManagerEntries(true, program, data, reason)) << reason;

  const TRun validate = RunProgram({"desktop-file-validate", data + "/applications/tarvelo.desktop"});
  EXPECT_EQ(validate.Status, 0) << validate.Output;
  EXPECT_EQ(validate.Output, "");
  // The launcher, started by GLib as a file manager starts it for a folder.
  const TRun launch = RunProgram({"gio", "launch", data + "/applications/tarvelo.desktop", folder});
  ASSERT_EQ(launch.Status, 0) << launch.Output;
  std::vector<std::string> got = ReadRecord(record);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], folder);
  ::unlink(record.c_str());

  // Nautilus runs a script in the folder it shows, with the selected names; on the folder's
  // background without any.
  const std::string script = data + "/nautilus/scripts/Tarvelo";
  // The script gets only the bare name and has the parent as its working folder, so it must join
  // the two into the full path itself.
  EXPECT_EQ(RunProgram({script, name}, parent).Status, 0);
  got = ReadRecord(record);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], folder);
  ::unlink(record.c_str());
  EXPECT_EQ(RunProgram({script}, folder).Status, 0);
  got = ReadRecord(record);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], folder);
  ::unlink(record.c_str());
  // Joined to the folder, a name with a leading dash cannot be taken for a switch. Nothing of this
  // name exists in parent, so the script has to pass it on without looking for it.
  EXPECT_EQ(RunProgram({script, "-leading"}, parent).Status, 0);
  got = ReadRecord(record);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], parent + "/-leading");

  // Nemo puts the single-quoted path in place of the code and splits the line like a shell.
  for (const auto& [file, code] : {std::pair{"tarvelo.nemo_action", "%F"}, {"tarvelo-background.nemo_action", "%P"}}) {
    // Key has already undone the key-file escapes, so what remains is the line that Nemo expands
    // and splits.
    std::string exec = Key(LoadKeyFile(data + "/nemo/actions/" + file), "Nemo Action", "Exec");
    const size_t at = exec.find(code);
    ASSERT_NE(at, std::string::npos) << exec;
    // Both codes are two characters long. Plain single quotes are enough because the folder's name
    // holds none.
    exec.replace(at, 2, "'" + folder + "'");
    EXPECT_EQ(ShellSplit(exec), (std::vector<std::string>{program, folder})) << file;
  }
}

TEST(FileManagerIntegration, RewrittenForAnotherProgramAndRemovedOnlyWhereOurs) {
  TTempTree tree;
  const std::string data = tree.Folder("data");
  std::string reason;
  ASSERT_TRUE(UpdateFileManagerEntries(true, "/old/place/tarvelo", data, reason)) << reason;
  // Writes over the files of the first call, which must leave no trace of the old program path.
  ASSERT_TRUE(UpdateFileManagerEntries(true, "/new/place/tarvelo", data, reason)) << reason;
  for (const char* file : Files) {
    const std::string text = ReadAll(data + "/" + file);
    EXPECT_EQ(text.find("/old/place"), std::string::npos) << file;
    EXPECT_NE(text.find("/new/place/tarvelo"), std::string::npos) << file;
  }
  WriteAll(data + "/applications/other.desktop", "[Desktop Entry]\nName=Other\n");
  WriteAll(data + "/nautilus/scripts/Mine", "#!/bin/sh\n", 0755);
  // The second round finds nothing left to remove and must succeed all the same.
  for (int round = 0; round < 2; ++round)
    EXPECT_TRUE(UpdateFileManagerEntries(false, "/new/place/tarvelo", data, reason)) << reason;
  for (const char* file : Files) EXPECT_FALSE(tree.Exists(std::string("data/") + file)) << file;
  EXPECT_TRUE(tree.Exists("data/applications/other.desktop"));
  EXPECT_TRUE(tree.Exists("data/nautilus/scripts/Mine"));

  // A file of that name that is not ours is neither overwritten nor removed.
  WriteAll(data + "/nemo/actions/tarvelo.nemo_action", "[Nemo Action]\nName=Someone else's\n");
  EXPECT_FALSE(UpdateFileManagerEntries(true, "/new/place/tarvelo", data, reason));
  EXPECT_NE(reason.find("not written by Tarvelo"), std::string::npos) << reason;
  // A foreign file makes writing fail, but removal passes over it and still returns true.
  EXPECT_TRUE(UpdateFileManagerEntries(false, "/new/place/tarvelo", data, reason));
  EXPECT_EQ(ReadAll(data + "/nemo/actions/tarvelo.nemo_action"), "[Nemo Action]\nName=Someone else's\n");
}

TEST(FileManagerIntegration, WhatCannotBeWrittenFails) {
  TTempTree tree;
  const std::string data = tree.Folder("data");
  std::string reason;
  // A line break, a byte that is not valid UTF-8 and a relative path: each is refused with a
  // reason.
  for (const std::string program : {"/opt/line\nbreak/tarvelo", "/opt/caf\xE9/tarvelo", "relative/tarvelo"}) {
    EXPECT_FALSE(UpdateFileManagerEntries(true, program, data, reason)) << program;
    EXPECT_FALSE(reason.empty());
  }
  // The refusal comes before the first write: not even the first entry's folder has been made.
  EXPECT_FALSE(tree.Exists("data/applications"));

  tree.Folder("data/kio/servicemenus/tarvelo.desktop");  // a folder where the file must go
  EXPECT_FALSE(UpdateFileManagerEntries(true, "/opt/tarvelo/tarvelo", data, reason));
  EXPECT_EQ(reason, data + "/kio/servicemenus/tarvelo.desktop is a folder");
  EXPECT_TRUE(UpdateFileManagerEntries(false, "/opt/tarvelo/tarvelo", data, reason)) << "removal passes it over";

  // The data folder may be missing at first; its parents are made.
  EXPECT_TRUE(UpdateFileManagerEntries(true, "/opt/tarvelo/tarvelo", tree.Path("fresh/share"), reason)) << reason;
  EXPECT_TRUE(tree.Exists("fresh/share/nemo/actions/tarvelo.nemo_action"));
}

TEST(FileManagerIntegration, AnElevatedCopyLeavesTheFilesAlone) {
  // The test sets PKEXEC_UID itself, but it cannot give the process root's user id.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can be an elevated copy";
  TTempTree tree;
  const std::string data = tree.Folder("data");
  ::setenv("PKEXEC_UID", "1000", 1);
  std::string reason;
  // The result is kept until PKEXEC_UID is unset again; left set, it would reach the later tests
  // of this process.
  const bool enabled = UpdateFileManagerEntries(true, "/opt/tarvelo/tarvelo", data, reason);
  ::unsetenv("PKEXEC_UID");
  // Leaving the files alone counts as success, so the caller sees no error.
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(tree.Exists("data/applications"));
}
