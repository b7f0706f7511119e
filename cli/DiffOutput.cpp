/*
 * Prints the comparison of two scans, one line for each TChangeLine and in the order given. A
 * single loop looks the item up by index in comparison.Items, builds its line in a reused string
 * and hands it to WriteText. Names and paths go through the escaping functions of Output.h, so a
 * tab or line feed in a name cannot split a column or a line.
 */
#include "DiffOutput.h"

#include <string>

#include "ChildIndex.h"
#include "Console.h"
#include "Output.h"
#include "TextConv.h"

namespace tarvelo::cli {

namespace {

// Growth carries a plus sign in the text form only: 2048 more bytes are "2048" in tab-separated
// output, 2048 fewer are "-2048".
std::string ChangeText(const TCompareItem& item, TDisplayUnit unit, bool tsv) {
  const uint64_t magnitude = item.ChangeMagnitude();
  if (magnitude == 0) return "0";
  const std::string digits = tsv ? std::to_string(magnitude) : FormatSizeText(magnitude, unit);
  return (item.Shrinks() ? "-" : tsv ? "" : "+") + digits;
}

void AppendSeparator(std::string& out, const TFileTable& table) {
  AppendUtf8(out, std::u16string_view(&table.PathSeparator, 1));
}

// The new path of the nearest item that has one, then the old names of the gone items below.
void AppendItemPath(std::string& out, const TTableComparison& comparison, const TFileTable& newTable, uint32_t item) {
  // Filled on the way up, so the deepest name comes first and the loop below reads it backwards:
  // with c gone inside b, also gone, under /a, it holds c, b and the path ends as /a/b/c. The
  // climb stops only at an item with a New entry, so the topmost item must have one.
  std::vector<const TFileEntry*> gone;
  while (!comparison.Items[item].New) {
    gone.push_back(comparison.Items[item].Old);
    item = comparison.Items[item].Parent;
  }
  AppendEscapedPath(out, newTable, comparison.Items[item].New);
  std::u16string name;
  for (size_t i = gone.size(); i-- > 0;) {
    AppendSeparator(out, newTable);
    AppendEscapedName(out, gone[i]->NameView().In(name));
  }
}

}  // namespace

void WriteDiff(std::FILE* out, const TTableComparison& comparison, const TFileTable& oldTable,
               const TFileTable& newTable, const std::vector<TChangeLine>& lines, const TOptions& options) {
  const bool tsv = options.Format == TFormat::Tsv;
  std::string line;
  std::u16string name;
  for (const TChangeLine& l : lines) {
    const TCompareItem& item = comparison.Items[l.Item];
    line.clear();
    if (tsv) {
      line += ChangeText(item, options.Units, true) + '\t' + std::to_string(item.OldSize()) + '\t' +
              std::to_string(item.NewSize()) + '\t' + ChangeStateName(item.State) + '\t';
      AppendItemPath(line, comparison, newTable, l.Item);
    } else {
      char head[128];
      std::snprintf(head, sizeof head, "%15s %14s %14s  %-6s  %*s", ChangeText(item, options.Units, false).c_str(),
                    FormatSizeText(item.OldSize(), options.Units).c_str(),
                    FormatSizeText(item.NewSize(), options.Units).c_str(), ChangeStateName(item.State), 2 * l.Depth,
                    "");
      line = head;
      if (l.Depth == 0) {
        AppendItemPath(line, comparison, newTable, l.Item);
      } else {
        AppendEscapedName(line, item.Shown()->NameView().In(name));
        if (HoldsEntries(item.Shown())) AppendSeparator(line, newTable);
      }
      if (item.State == TChangeState::Moved) {
        line += "  (was ";
        AppendEscapedPath(line, oldTable, item.Old);
        line += ')';
      }
    }
    line += '\n';
    WriteText(out, line);
  }
}

}  // namespace tarvelo::cli
