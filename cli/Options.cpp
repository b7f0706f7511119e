/*
 * Turns argv into a TOptions, or into an error text and no result. The command word comes first
 * and is looked up before anything else; the loop then sorts the remaining arguments into options,
 * which ApplyOption stores, and sources, which are taken by position. Checks that depend on the
 * command, such as a required output file or a fitting format, wait until the loop has ended,
 * because options and sources may come in any order.
 */
#include "Options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

namespace tarvelo::cli {

// A const at namespace scope is local to its source file by default; the extern declaration in
// Options.h is what makes this one visible to others.
const char* const UsageText =
    "usage: tarvelo-cli scan SOURCE [--depth N] [--top N] [--units dynamic|bytes|kb|mb|gb]"
    " [--format text|tsv]\n"
    "       tarvelo-cli files SOURCE [--search TEXT] [--match name|path] [--max N]"
    " [--format text|tsv]\n"
    "       tarvelo-cli types SOURCE [--top N] [--format text|tsv]\n"
    "       tarvelo-cli ages SOURCE [--format text|tsv]\n"
    "       tarvelo-cli export SOURCE [--format lines|ncdu] [-o FILE]\n"
    "       tarvelo-cli dump-mft VOLUME -o FILE.MFT\n"
    "       tarvelo-cli drives\n"
    "       tarvelo-cli treemap SOURCE -o FILE.png [--width W] [--height H] [--root PATH]\n"
    "       tarvelo-cli diff OLD NEW [--depth N] [--top N] [--min-change SIZE] [--units ...]"
    " [--format text|tsv]\n"
    "SOURCE, OLD and NEW are a folder, an NTFS volume or image, an MFT dump file or an ncdu JSON export;"
    " --source-kind folder|volume|dump|ncdu overrides the detection.\n"
    "scan, files and export also take --one-file-system (no other mount below a folder is entered)"
    " and --exclude PATTERN (repeatable; wildcards on names, or on paths with a /);"
    " --size disk sizes, sums and sorts by the space on disk instead of the length;"
    " --links once counts a file of several names at its first name only.\n";

namespace {

// A decimal integer from min to max, nothing before or after it.
bool ParseInteger(const char* text, long long min, long long max, long long& value) {
  // strtoll reports overflow through errno but never resets it, so an old error would reject a
  // good number. An end equal to text means no digits were found, and a character left at end
  // means trailing text, as in "12x".
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == 0 && value >= min && value <= max;
}

// Bytes, or with K, M, G or T after the number (powers of 1024).
bool ParseSize(const char* text, uint64_t& value) {
  // The unit's place in "KMGT" gives the shift: "2k" finds index 0, shifts by 10 and yields 2048.
  // Other endings stay in the digits and make ParseInteger fail, so "10KB" and "1.5M" are refused.
  std::string digits = text;
  unsigned shift = 0;
  if (!digits.empty()) {
    const char* units = "KMGT";
    if (const char* unit = std::strchr(units, std::toupper(static_cast<unsigned char>(digits.back())))) {
      shift = 10 * unsigned(unit - units + 1);
      digits.pop_back();
    }
  }
  long long n = 0;
  if (!ParseInteger(digits.c_str(), 0, std::numeric_limits<long long>::max(), n)) return false;
  // Tested before shifting, since the shift would silently drop high bits. For T the shift is 40,
  // so 16777215T is the largest size accepted.
  if (shift && uint64_t(n) > (UINT64_MAX >> shift)) return false;
  value = uint64_t(n) << shift;
  return true;
}

template <class T>
bool ParseChoice(const std::string& text, const std::map<std::string, T>& choices, T& value) {
  // The match is exact, case included, and value keeps its old content when nothing matches.
  auto it = choices.find(text);
  if (it == choices.end()) return false;
  value = it->second;
  return true;
}

// Limits each side of the treemap, so that the largest picture that can be asked for has 16384 x
// 16384 pixels, or 1 GiB at four bytes a pixel.
constexpr long long MaxPictureSide = 16384;

bool ApplyOption(TOptions& o, const std::string& name, const char* value, std::string& error) {
  long long n = 0;
  bool ok = true;
  constexpr long long Unlimited = std::numeric_limits<long long>::max();
  // In these number branches the assignment stands behind &&, so it runs only after a successful
  // parse and a bad value leaves the field alone; the comma expression makes the result true
  // whatever number was stored, 0 included. The range passed to ParseInteger must fit the field's
  // type, or the cast would change the number. A repeated option overwrites the earlier value,
  // except --exclude, which collects its patterns.
  if (name == "--depth") ok = ParseInteger(value, -1, std::numeric_limits<int>::max(), n) && ((o.Depth = int(n)), true);
  else if (name == "--top") ok = ParseInteger(value, 0, Unlimited, n) && ((o.Top = uint64_t(n)), true);
  else if (name == "--max") ok = ParseInteger(value, 0, Unlimited, n) && ((o.Max = uint64_t(n)), true);
  else if (name == "--min-change") ok = ParseSize(value, o.MinChange);
  else if (name == "--search") o.Search = value;
  else if (name == "--exclude") o.Scan.Exclude.push_back(value);
  else if (name == "-o" || name == "--output") o.Output = value;
  else if (name == "--width") ok = ParseInteger(value, 1, MaxPictureSide, n) && ((o.Width = int(n)), true);
  else if (name == "--height") ok = ParseInteger(value, 1, MaxPictureSide, n) && ((o.Height = int(n)), true);
  else if (name == "--root") o.Root = value;
  else if (name == "--units")
    ok = ParseChoice<TDisplayUnit>(value,
                                   {{"dynamic", TDisplayUnit::Dynamic},
                                    {"bytes", TDisplayUnit::Bytes},
                                    {"kb", TDisplayUnit::KB},
                                    {"mb", TDisplayUnit::MB},
                                    {"gb", TDisplayUnit::GB}},
                                   o.Units);
  else if (name == "--format")
    ok = ParseChoice<TFormat>(
        value, {{"text", TFormat::Text}, {"tsv", TFormat::Tsv}, {"lines", TFormat::Lines}, {"ncdu", TFormat::Ncdu}},
        o.Format);
  else if (name == "--links") ok = ParseChoice<bool>(value, {{"each", false}, {"once", true}}, o.LinksOnce);
  else if (name == "--size") ok = ParseChoice<bool>(value, {{"apparent", false}, {"disk", true}}, o.SizesOnDisk);
  else if (name == "--match") ok = ParseChoice<bool>(value, {{"name", true}, {"path", false}}, o.MatchName);
  else if (name == "--source-kind")
    ok = ParseChoice<TSourceKind>(value,
                                  {{"folder", TSourceKind::Folder},
                                   {"volume", TSourceKind::Volume},
                                   {"dump", TSourceKind::Dump},
                                   {"ncdu", TSourceKind::Ncdu}},
                                  o.Kind);
  else {
    error = "unknown option " + name;
    return false;
  }
  if (!ok) error = "bad value for " + name + ": " + value;
  return ok;
}

}  // namespace

std::optional<TOptions> ParseOptions(int argc, char** argv, std::string& error) {
  if (argc < 2) {
    error = "missing command";
    return std::nullopt;
  }
  TOptions o;
  const std::string command = argv[1];
  if (!ParseChoice<TCommand>(command,
                             {{"scan", TCommand::Scan},
                              {"files", TCommand::Files},
                              {"export", TCommand::Export},
                              {"dump-mft", TCommand::DumpMft},
                              {"drives", TCommand::Drives},
                              {"treemap", TCommand::Treemap},
                              {"types", TCommand::Types},
                              {"ages", TCommand::Ages},
                              {"diff", TCommand::Diff}},
                             o.Command)) {
    error = "unknown command " + command;
    return std::nullopt;
  }
  // Returns before the checks at the end, so for this command Format stays Default. No option is
  // accepted here, not even a valid one.
  if (o.Command == TCommand::Drives) {
    if (argc == 2) return o;
    error = std::string("unexpected argument ") + argv[2];
    return std::nullopt;
  }
  bool haveSource = false;
  bool haveNewSource = false;  // diff's NEW
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // The one option without a value. It has to be caught before the branch below, which would
    // take the next argument, perhaps the source, as its value.
    if (arg == "--one-file-system") {
      o.Scan.StayOnFileSystem = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // "--depth=3" is split at the equals sign, while "--depth 3" uses up the next argument
      // whatever it looks like, so "--depth -1" works. Short options are not split. The value
      // points into argv rather than into arg, so cutting arg down to the name leaves it intact.
      // "--search=" gives an empty value, not a missing one. A lone "-" never gets here and counts
      // as a source.
      const char* value = nullptr;
      if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
        value = argv[i] + eq + 1;
        arg.resize(eq);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        error = "missing value for " + arg;
        return std::nullopt;
      }
      if (!ApplyOption(o, arg, value, error)) return std::nullopt;
    } else if (!haveSource) {
      o.Source = arg;
      haveSource = true;
    } else if (o.Command == TCommand::Diff && !haveNewSource) {
      o.NewSource = arg;
      haveNewSource = true;
    } else {
      error = "unexpected argument " + arg;
      return std::nullopt;
    }
  }
  if (!haveSource) {
    error = "missing SOURCE";
    return std::nullopt;
  }
  if (o.Command == TCommand::Diff && !haveNewSource) {
    error = "diff needs OLD and NEW";
    return std::nullopt;
  }
  if (o.Command == TCommand::DumpMft && (o.Scan.StayOnFileSystem || !o.Scan.Exclude.empty())) {
    error = "dump-mft copies the whole MFT: --one-file-system and --exclude are for scan, files and export";
    return std::nullopt;
  }
  if (o.Command == TCommand::DumpMft && o.Output.empty()) {
    error = "dump-mft needs -o FILE";
    return std::nullopt;
  }
  if (o.Command == TCommand::Treemap && o.Output.empty()) {
    error = "treemap needs -o FILE.png";
    return std::nullopt;
  }
  const bool exporting = o.Command == TCommand::Export;
  // Default is resolved only now, when it is certain that no --format was given. After this the
  // two flags must agree: export with tsv gives true and false and is refused, and so is scan with
  // ncdu.
  if (o.Format == TFormat::Default) o.Format = exporting ? TFormat::Lines : TFormat::Text;
  const bool listFormat = o.Format == TFormat::Lines || o.Format == TFormat::Ncdu;
  if (exporting != listFormat) {
    error = exporting ? "export writes --format lines or ncdu" : "--format lines and ncdu are for export";
    return std::nullopt;
  }
  return o;
}

}  // namespace tarvelo::cli
