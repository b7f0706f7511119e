/*
 * Prints the file statistics as lines, either tab-separated with exact numbers or in padded
 * columns with grouped ones. The rows are written in the order in which the statistics hold them;
 * nothing is sorted or summed here. Only WriteTypes needs the file table, to spell out the path of
 * each row's largest file.
 */
#include "StatsOutput.h"

#include "Console.h"
#include "Output.h"

namespace tarvelo::cli {

namespace {

// text, then blanks up to width bytes (at least one).
void AppendPadded(std::string& line, const std::string& text, size_t width) {
  line += text;
  // The blank after an overlong text keeps it apart from the next column, which then shifts to the
  // right.
  line.append(text.size() < width ? width - text.size() : 1, ' ');
}

}  // namespace

void WriteTypes(std::FILE* out, const TFileTable& table, const TFileStatistics& statistics, const TOptions& options) {
  std::string line;
  uint64_t written = 0;
  for (const TTypeRow& row : statistics.Types) {
    // With Top at 2 the third row finds written at 2 and ends the loop. A Top of 0 stops the test
    // before it counts, so all rows are printed.
    if (options.Top && written++ == options.Top) break;
    line.clear();
    std::string extension;
    AppendEscapedName(extension, row.Extension);
    if (options.Format == TFormat::Tsv) {
      line = extension + '\t' + CategoryKey(row.Category) + '\t' + std::to_string(row.Files) + '\t' +
             std::to_string(row.Size) + '\t';
    } else {
      AppendPadded(line, row.Extension.empty() ? std::string("(none)") : extension, 17);
      AppendPadded(line, CategoryKey(row.Category), 12);
      char figures[64];
      std::snprintf(figures, sizeof figures, "%12s %14s  ", GroupedInteger(row.Files).c_str(),
                    FormatSizeText(row.Size, options.Units).c_str());
      line += figures;
    }
    // Without a largest file the path stays empty, but the tab before it is already written, so
    // tab-separated rows keep their five columns.
    if (row.Largest) AppendEscapedPath(line, table, row.Largest);
    line += '\n';
    WriteText(out, line);
  }
}

void WriteAges(std::FILE* out, const TFileStatistics& statistics, const TOptions& options) {
  std::string line;
  for (const auto* rows : {&statistics.Years, &statistics.Months}) {
    for (const TAgeRow& row : *rows) {
      if (options.Format == TFormat::Tsv) {
        line = PeriodText(row) + '\t' + std::to_string(row.Files) + '\t' + std::to_string(row.Size) + '\n';
      } else {
        char text[96];
        std::snprintf(text, sizeof text, "%-8s %12s %14s\n", PeriodText(row).c_str(), GroupedInteger(row.Files).c_str(),
                      FormatSizeText(row.Size, options.Units).c_str());
        line = text;
      }
      WriteText(out, line);
    }
  }
}

}  // namespace tarvelo::cli
