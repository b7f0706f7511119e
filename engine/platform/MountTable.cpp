/*
 * Turns the text of /proc/self/mountinfo into mount entries, keeping the order of its lines, on
 * which BuildDriveList relies to find the topmost mount. Each line is split at blanks first and
 * its text fields are unescaped afterwards, so an escaped blank cannot break a path in two. The
 * entries own their strings and do not depend on the text.
 */
#include "MountTable.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#ifndef _WIN32
#include <sys/sysmacros.h>
#endif

namespace tarvelo {

namespace {

std::string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A first digit of at most 3 keeps the value within one byte (\377 is 255). \040 gives 0 * 64
    // + 4 * 8 + 0 = 32, a blank.
    const bool octal = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
                       field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7';
    if (octal) {
      out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool ParseInt(const std::string& text, int& value) {
  char* end = nullptr;
  value = static_cast<int>(std::strtol(text.c_str(), &end, 10));
  // Trailing characters make the number invalid, so "8x" is refused.
  return !text.empty() && end && *end == 0;
}

bool ParseLine(std::string_view line, TMountPoint& m) {
  std::vector<std::string> f;
  std::istringstream fields{std::string(line)};
  for (std::string field; fields >> field;) f.push_back(field);
  // Fixed fields 0-5, optional fields up to the "-" separator, then type, source, options.
  size_t dash = 6;
  while (dash < f.size() && f[dash] != "-") ++dash;
  // Type and source must follow the separator; options may be absent. With one optional field dash
  // is 7, the type f[8] and the source f[9].
  if (f.size() < 6 || dash + 2 >= f.size()) return false;
  const size_t colon = f[2].find(':');
  if (colon == std::string::npos) return false;
  m.Root = Unescape(f[3]);
  m.MountPoint = Unescape(f[4]);
  m.FsType = Unescape(f[dash + 1]);
  m.Source = Unescape(f[dash + 2]);
  if (!ParseInt(f[0], m.MountId) || !ParseInt(f[1], m.ParentId) || !ParseInt(f[2].substr(0, colon), m.Major) ||
      !ParseInt(f[2].substr(colon + 1), m.Minor))
    return false;
#ifndef _WIN32
  // Packed like st_dev, so it can be compared with a file's device.
  m.Device = makedev(unsigned(m.Major), unsigned(m.Minor));
#endif
  return true;
}

}  // namespace

std::vector<TMountPoint> ParseMountTable(std::string_view text) {
  std::vector<TMountPoint> mounts;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    TMountPoint m;
    // A failed parse may leave m partly filled, so m is new for each line.
    if (ParseLine(text.substr(0, end), m)) mounts.push_back(std::move(m));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return mounts;
}

std::vector<TMountPoint> ReadMountTable() {
  // A proc file reports size 0: read it as a stream.
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  // If the file did not open, nothing is inserted and the result is an empty table.
  text << in.rdbuf();
  return ParseMountTable(text.str());
}

}  // namespace tarvelo
