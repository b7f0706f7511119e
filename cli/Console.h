#pragma once
// The command line and the standard streams as the system gives them. Arguments and output are
// UTF-8 on both systems; on Windows the arguments are read as UTF-16 (GetCommandLineW), and
// text for a console window goes to it as UTF-16 (WriteConsoleW), while pipes and files get the
// UTF-8 bytes unchanged.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::cli {

// The arguments, argv[0] included, in UTF-8. On Windows also puts standard output into binary
// mode, so that a line feed stays one byte, and a console into UTF-8 for bytes written to it.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Standard error or output is a terminal (console window).
bool IsTerminal(std::FILE* stream);
// Writes UTF-8 text; false when it could not be written.
bool WriteText(std::FILE* stream, std::string_view utf8);
// The folder that holds the program.
std::string ProgramFolder();

}  // namespace tarvelo::cli
