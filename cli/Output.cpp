#include "Output.h"

#include <cmath>
#include <vector>

#include "DateTime.h"
#include "PathWalk.h"
#include "SizeFormat.h"
#include "TextConv.h"

namespace tarvelo::cli {

namespace {

void AppendEscapedName(std::string& out, std::u16string_view name) {
  thread_local std::string utf8;
  utf8.clear();
  AppendUtf8(utf8, name);
  for (char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// Digits with "," between thousands; value already rounded to `decimals`.
std::string GroupedNumber(double value, int decimals, bool grouped) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::round(value * scale);  // halves away from zero
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", scaled);
  std::string text = digits;
  while (text.size() <= static_cast<size_t>(decimals)) text.insert(text.begin(), '0');
  std::string whole = text.substr(0, text.size() - decimals);
  const std::string fraction = text.substr(text.size() - decimals);
  if (grouped)
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ",");
  return decimals ? whole + "." + fraction : whole;
}

void WriteLine(std::FILE* out, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), out);
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace

void AppendEscapedPath(std::string& out, const TNTFS_FILES& engine, const TFileEntry* entry) {
  WalkPath(entry, engine.PathSeparator,
           [&](std::u16string_view name) { AppendEscapedName(out, name); },
           [&] { AppendUtf8(out, std::u16string_view(&engine.PathSeparator, 1)); });
}

std::string FormatSizeText(uint64_t bytes, TDisplayUnit unit) {
  const TSizeParts parts = SplitSize(bytes, unit);
  if (parts.PlainZero) return "0";
  return GroupedNumber(parts.Value, parts.Decimals, parts.Grouped) + parts.Suffix;
}

void WriteScan(std::FILE* out, const TNTFS_FILES& engine, const TOptions& options) {
  struct TLevel {
    const TFileEntry* Entry;
    uint64_t Shown;
    bool Hidden;
  };
  std::vector<TLevel> path;
  std::string line;
  for (const TFileEntry* e : engine.Entries) {
    while (!path.empty() && path.back().Entry != e->Parent) path.pop_back();
    const int depth = static_cast<int>(path.size());
    bool hidden = options.Depth >= 0 && depth > options.Depth;
    if (!path.empty()) {
      TLevel& parent = path.back();
      hidden = hidden || parent.Hidden || (options.Top && ++parent.Shown > options.Top);
    }
    path.push_back({e, 0, hidden});
    if (hidden) continue;
    line.clear();
    if (options.Format == TFormat::Tsv) {
      line += std::to_string(depth) + '\t' + (e->IsFolder() ? 'd' : 'f') + '\t' +
              std::to_string(e->Size()) + '\t' + std::to_string(e->TotalSize) + '\t' +
              std::to_string(e->TotalFiles) + '\t' + std::to_string(e->TotalFolders) + '\t' +
              FormatIsoUtc(e->Modified) + '\t' + Hex(e->Attributes) + '\t';
      AppendEscapedPath(line, engine, e);
    } else {
      char head[96];
      std::snprintf(head, sizeof head, "%14s %12s %10s  %*s",
                    FormatSizeText(e->TotalSize, options.Units).c_str(),
                    e->IsFolder() ? GroupedNumber(e->TotalFiles, 0, true).c_str() : "",
                    e->IsFolder() ? GroupedNumber(e->TotalFolders, 0, true).c_str() : "",
                    2 * depth, "");
      line = head;
      if (depth == 0) AppendEscapedPath(line, engine, e);
      else if (e->Name) AppendEscapedName(line, std::u16string_view(e->Name, e->NameLength));
      if (e->IsFolder() && depth > 0) AppendUtf8(line, std::u16string_view(&engine.PathSeparator, 1));
    }
    line += '\n';
    WriteLine(out, line);
  }
}

void WriteFiles(std::FILE* out, const TNTFS_FILES& engine, const TEntryList& files,
                const TOptions& options) {
  std::string line;
  for (const TFileEntry* e : files) {
    line.clear();
    if (options.Format == TFormat::Tsv) {
      line += std::to_string(e->Size()) + '\t' + FormatIsoUtc(e->Modified) + '\t' +
              Hex(e->Attributes) + '\t';
    } else {
      char head[32];
      std::snprintf(head, sizeof head, "%14s  ", FormatSizeText(e->Size(), options.Units).c_str());
      line = head;
    }
    AppendEscapedPath(line, engine, e);
    line += '\n';
    WriteLine(out, line);
  }
}

}  // namespace tarvelo::cli
