/*
 * Formats scan tables, file lists and drives as lines of text, and supplies the escaping and
 * number formatting that the other printers share. Each writer builds a whole line in a reused
 * string and sends it out with one WriteText call. Names pass through AppendEscapedName on the
 * way, directly or by way of AppendEscapedPath, so their control characters cannot disturb the
 * columns or the terminal. WriteScan alone depends on the order of the entries.
 */
#include "Output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Console.h"
#include "DateTime.h"
#include "PathWalk.h"
#include "SizeFormat.h"
#include "TextConv.h"
#include "platform/Paths.h"

namespace tarvelo::cli {

namespace {

void AppendHexByte(std::string& out, unsigned char byte) {
  static const char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

// U+0080 to U+009F, which some terminals take for controls (U+009B starts a sequence as ESC [).
bool IsC1Control(std::string_view utf8, size_t i) {
  // UTF-8 encodes this range as C2 followed by 80 to 9F. C2 A0 and above are printable characters
  // and must pass unchanged. The size test keeps the read of the second byte inside the text.
  if (static_cast<unsigned char>(utf8[i]) != 0xC2 || i + 1 == utf8.size()) return false;
  const auto next = static_cast<unsigned char>(utf8[i + 1]);
  return next >= 0x80 && next <= 0x9F;
}

}  // namespace

void AppendEscapedName(std::string& out, std::u16string_view name, char16_t separator) {
  // Kept between calls to reuse its memory, hence the clear. Escaping works on bytes: the parts of
  // a multi-byte character are all 0x80 or above, so they cannot be mistaken for a backslash or a
  // tab.
  thread_local std::string utf8;
  utf8.clear();
  AppendUtf8(utf8, name);
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '\\': out += separator == u'\\' ? "\\" : "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          AppendHexByte(out, c);
        } else if (IsC1Control(utf8, i)) {
          AppendHexByte(out, c);
          // The increment consumes the second byte of the pair, which the loop would otherwise
          // write again in raw form.
          AppendHexByte(out, static_cast<unsigned char>(utf8[++i]));
        } else {
          out += static_cast<char>(c);
        }
    }
  }
}

std::string GroupedInteger(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5. The test on i avoids a leading comma in 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

namespace {

// Digits with "," between thousands and `decimals` digits after the point, rounded half away
// from zero.
std::string GroupedNumber(double value, int decimals, bool grouped) {
  char digits[64];
  // Scales the value to a whole number and puts the point back in afterwards. std::round comes
  // first because "%.0f" would usually round a tie to the even digit. Leading zeros guarantee a
  // digit before the point: 0.04 with two decimals becomes "4", is padded to "004" and ends as
  // "0.04".
  std::snprintf(digits, sizeof digits, "%.0f", std::round(value * std::pow(10.0, decimals)));
  const std::string all = std::string(std::max<int>(0, decimals + 1 - int(std::strlen(digits))), '0') + digits;
  const size_t whole = all.size() - decimals;
  std::string text;
  for (size_t i = 0; i < whole; ++i) {
    if (grouped && i > 0 && (whole - i) % 3 == 0) text += ',';
    text += all[i];
  }
  if (decimals) text.append(".").append(all, whole, std::string::npos);
  return text;
}

void WriteLine(std::FILE* out, const std::string& line) { WriteText(out, line); }

// A folder, or an entry that holds others although its own record never said it was a folder
// (the placeholder of a root whose record is not in use).
bool ShownAsFolder(const TFileEntry* e) { return e->IsFolder() || e->TotalFiles() + e->TotalFolders() > 0; }

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace

void AppendEscapedPath(std::string& out, const TFileTable& table, const TFileEntry* entry) {
  // The root's name may be a path itself ("/mnt/win", "D:\\Data"): its separators stay single.
  bool root = true;
  WalkPath(
      entry, table.PathSeparator,
      [&](std::u16string_view name) {
        // Only the first name passes the separator on. In later names a backslash belongs to the
        // name and is doubled, even where the path separator is a backslash.
        AppendEscapedName(out, name, root ? table.PathSeparator : 0);
        root = false;
      },
      [&] { AppendUtf8(out, std::u16string_view(&table.PathSeparator, 1)); });
}

std::string FormatSizeText(uint64_t bytes, TDisplayUnit unit) {
  const TSizeParts parts = SplitSize(bytes, unit);
  if (parts.PlainZero) return "0";
  // Whole bytes from the integer itself: a double has no room for the last digits of 2^63 - 1.
  if (parts.Decimals == 0) return (parts.Grouped ? GroupedInteger(bytes) : std::to_string(bytes)) + parts.Suffix;
  return GroupedNumber(parts.Value, parts.Decimals, parts.Grouped) + parts.Suffix;
}

void WriteScan(std::FILE* out, const TFileTable& table, const TOptions& options) {
  struct TLevel {
    const TFileEntry* Entry;
    uint64_t Shown;  // children met so far
  };
  // The shown ancestors of the current entry, outermost first. Entries whose Parent is not on top
  // are popped off, so the size left is the depth, and an entry whose parent is not found empties
  // the stack and prints as a root.
  std::vector<TLevel> path;
  std::string line;
  std::u16string name;  // a one-byte name widened for the escapes
  const TEntryList& entries = table.Entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TFileEntry* e = entries[i];
    while (!path.empty() && path.back().Entry != e->Parent) path.pop_back();
    const int depth = static_cast<int>(path.size());
    bool hidden = options.Depth >= 0 && depth > options.Depth;
    // Counts the entry against its parent while testing it: with Top at 2, the third child raises
    // Shown to 3 and is hidden.
    if (!path.empty()) hidden = hidden || (options.Top && ++path.back().Shown > options.Top);
    // A hidden folder is not pushed, so its descendants must be jumped over: visited one by one,
    // they would find no parent on the stack and print at depth 0. With 3 files and 1 folder below
    // index 10, i becomes 14 and the loop goes on at 15. This needs totals that match the entries
    // actually in the list.
    if (hidden) {
      // In tree order a folder's whole subtree follows it: skip it in one step.
      if (ShownAsFolder(e)) i += e->TotalFiles() + e->TotalFolders();
      continue;
    }
    path.push_back({e, 0});
    line.clear();
    const bool folder = ShownAsFolder(e);
    if (options.Format == TFormat::Tsv) {
      line += std::to_string(depth) + '\t' + (folder ? 'd' : 'f') + '\t' + std::to_string(e->Size()) + '\t' +
              std::to_string(e->TotalSize()) + '\t' + std::to_string(e->TotalFiles()) + '\t' +
              std::to_string(e->TotalFolders()) + '\t' + FormatIsoUtc(e->Modified) + '\t' + Hex(e->Attributes) + '\t';
      AppendEscapedPath(line, table, e);
    } else {
      char head[96];
      std::snprintf(head, sizeof head, "%14s %12s %10s  %*s", FormatSizeText(e->TotalSize(), options.Units).c_str(),
                    folder ? GroupedInteger(e->TotalFiles()).c_str() : "",
                    folder ? GroupedInteger(e->TotalFolders()).c_str() : "", 2 * depth, "");
      line = head;
      if (depth == 0) AppendEscapedPath(line, table, e);
      else if (e->NameGiven()) AppendEscapedName(line, e->NameView().In(name));
      if (folder && depth > 0) AppendUtf8(line, std::u16string_view(&table.PathSeparator, 1));
    }
    line += '\n';
    WriteLine(out, line);
  }
}

// Writes every entry it receives, in the order given; options.Max is not applied here.
void WriteFiles(std::FILE* out, const TFileTable& table, const TEntryList& files, const TOptions& options) {
  std::string line;
  for (const TFileEntry* e : files) {
    line.clear();
    if (options.Format == TFormat::Tsv) {
      line += std::to_string(e->Size()) + '\t' + FormatIsoUtc(e->Modified) + '\t' + Hex(e->Attributes) + '\t';
    } else {
      char head[32];
      std::snprintf(head, sizeof head, "%14s  ", FormatSizeText(e->Size(), options.Units).c_str());
      line = head;
    }
    AppendEscapedPath(line, table, e);
    line += '\n';
    WriteLine(out, line);
  }
}

void WriteDrives(std::FILE* out, const std::vector<TDrive>& drives) {
  std::string line;
  for (const TDrive& d : drives) {
    line.clear();
    AppendEscapedName(line, ToUtf16(d.Root), LocalPathSeparator);
    line.append("\t").append(DriveKindName(d.Kind)).append("\t");
    AppendEscapedName(line, ToUtf16(d.FileSystem));
    line.append(d.DriveItemValue == DriveValueMft ? "\tmft\t" : "\tlisting\t");
    AppendEscapedName(line, ToUtf16(d.DisplayName));
    line += '\n';
    WriteLine(out, line);
  }
}

}  // namespace tarvelo::cli
