/*
 * Loads the text files that hold an independent reader's findings for each fixture image and
 * checks a scanned table against them. The readers turn lines into structs or a map, and a file
 * that can't be opened gives an empty result instead of an error. Paths are the common key:
 * entries are rendered in the escaped form the lists use, then looked up as plain strings. Run
 * lists are brought to one absolute, merged form so that they can be compared and used to locate a
 * record in an image.
 */
#include "NtfsFixtures.h"

#include <fstream>
#include <set>
#include <sstream>

#include "DateTime.h"
#include "Output.h"
#include "PathWalk.h"
#include "TextConv.h"

namespace tarvelo::test {

namespace {

// A path without a slash, the root "." included, has "." as its parent, so the root counts as its
// own folder.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

size_t Depth(const std::string& path) { return path == "." ? 0 : 1 + std::count(path.begin(), path.end(), '/'); }

}  // namespace

// The path as names.tsv writes it: relative, "/" between names, special characters escaped.
std::string RelativePath(const TFileEntry* entry) {
  std::string path;
  // The first name the walk hands over is dropped. The separator after it is dropped too, because
  // the path is still empty then, so the result has no leading slash.
  bool root = true;
  WalkPath(
      entry, u'/',
      [&](std::u16string_view name) {
        if (root) {
          root = false;
          return;
        }
        cli::AppendEscapedName(path, name);
      },
      [&] {
        if (!path.empty()) path += '/';
      });
  return path.empty() ? "." : path;
}

std::vector<TListedName> ReadNamesTsv(const std::string& image) {
  std::ifstream in(NtfsExpected + image + ".names.tsv");
  std::vector<TListedName> names;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    TListedName n;
    std::string kind;
    std::getline(fields, kind, '\t');
    // The field is parsed with stoull, so a line without a leading number ends the read with an
    // exception.
    n.Record = std::stoull(kind);
    std::getline(fields, kind, '\t');
    n.Folder = kind == "d";
    std::string size;
    std::getline(fields, size, '\t');
    n.Size = std::stoull(size);
    std::getline(fields, n.Modified, '\t');
    std::getline(fields, n.Path);
    names.push_back(n);
  }
  return names;
}

std::map<std::string, std::string> ReadRecordsTxt(const std::string& image) {
  std::ifstream in(NtfsExpected + image + ".records.txt");
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(in, line);) {
    // Only the first '=' splits the line, so a value may contain more of them. A key that occurs
    // twice keeps its last value.
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

std::vector<TMftRun> ReadMftRunsTsv(const std::string& image) {
  std::ifstream in(NtfsExpected + image + ".mftruns.tsv");
  std::vector<TMftRun> runs;
  for (TMftRun run; in >> run.Vcn >> run.Lcn >> run.Length;) runs.push_back(run);
  return runs;
}

std::vector<TMftRun> AbsoluteRuns(const std::vector<TDataRun>& runs, uint64_t clusters) {
  std::vector<TMftRun> out;
  uint64_t vcn = 0, lcn = 0;
  for (const TDataRun& r : runs) {
    // The sum is unsigned and wraps, so a negative relative offset moves back: from cluster 100,
    // an offset of -20 gives 80.
    lcn = r.Relative ? lcn + static_cast<uint64_t>(r.Offset) : static_cast<uint64_t>(r.Offset);
    // Cutting here keeps vcn from passing clusters, so the subtraction can't underflow. With 10
    // clusters, a run of 6 at 16 followed by a relative run of 8 at offset 6 is cut to 4 at 22,
    // which touches the first and merges into one run of 10 at 16.
    const uint64_t length = std::min(r.Length, clusters - vcn);
    if (!out.empty() && out.back().Lcn + out.back().Length == lcn) out.back().Length += length;
    else out.push_back({vcn, lcn, length});
    vcn += length;
    if (vcn == clusters) break;
  }
  return out;
}

// Needs runs in ascending Vcn order without gaps, since the first run ending past the position is
// taken. With 4096-byte clusters and 1024-byte records, record 25 is at position 25600; a run {6,
// 40, 4} starts at 24576, so the result is 163840 + 1024 = 164864. A record beyond the last run
// gives UINT64_MAX.
uint64_t RecordByteOffset(const std::vector<TMftRun>& runs, uint64_t n, uint64_t clusterSize, uint64_t recordSize) {
  const uint64_t position = n * recordSize;
  for (const TMftRun& r : runs)
    if (position < (r.Vcn + r.Length) * clusterSize) return r.Lcn * clusterSize + position - r.Vcn * clusterSize;
  return UINT64_MAX;
}

std::vector<TFixtureCase> ReadCasesTsv(const std::string& image) {
  std::ifstream in(NtfsExpected + image + ".cases.tsv");
  std::vector<TFixtureCase> cases;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    TFixtureCase c;
    std::string record;
    std::getline(fields, c.Case, '\t');
    std::getline(fields, record, '\t');
    std::getline(fields, c.Path);
    c.Record = std::stoull(record);
    cases.push_back(c);
  }
  return cases;
}

std::vector<std::string> CompareWithNames(const TNTFS_FILES& engine, const std::vector<TListedName>& names) {
  std::vector<std::string> differences;
  std::map<std::string, const TListedName*> byPath;
  // (record, folder) -> the names of that record in that folder
  std::map<std::pair<uint64_t, std::string>, std::set<std::string>> groups;
  for (const TListedName& n : names) {
    byPath[n.Path] = &n;
    // Names deeper than the limit stay in byPath but not in groups: a scan that lacks them is not
    // reported as missing them.
    if (Depth(n.Path) <= 256) groups[{n.Record, ParentOf(n.Path)}].insert(n.Path);
  }
  std::set<std::pair<uint64_t, std::string>> found;
  for (const TFileEntry* e : engine.Entries) {
    const std::string path = RelativePath(e);
    auto it = byPath.find(path);
    if (it == byPath.end()) {
      differences.push_back("unexpected " + path);
      continue;
    }
    const TListedName& n = *it->second;
    // The root's modification time is left out of the comparison; its other fields are still
    // checked.
    if (n.Record != e->RecordNumber() || n.Folder != e->IsFolder() || n.Size != e->Size() ||
        (n.Path != "." && n.Modified != FormatIsoUtc(e->Modified)))
      differences.push_back("differs " + path + ": " + std::to_string(e->RecordNumber()) + " " +
                            (e->IsFolder() ? "d " : "f ") + std::to_string(e->Size()) + " " +
                            FormatIsoUtc(e->Modified));
    // The insert fails when this record already had an entry in this folder, even under another of
    // its names.
    if (!found.insert({n.Record, ParentOf(n.Path)}).second) differences.push_back("second name in one folder " + path);
  }
  // Any one name of a record satisfies its folder's group. When none was found, the alphabetically
  // first one stands for the group in the message.
  for (const auto& [key, paths] : groups)
    if (!found.count(key)) differences.push_back("missing " + *paths.begin());
  return differences;
}

}  // namespace tarvelo::test
