/*
 * Turns a finished plan into a listing that the result of a scan can be compared with. After the
 * header come the root, the system entries and then the plan's segments in their own order, so
 * user entries are not grouped by folder. Names, times and attributes are worked out again from
 * the plan instead of being read from a dump, so the plan has to be complete before the call.
 */
#include "Manifest.h"

#include <cinttypes>
#include <string>
#include <vector>

#include "RecordMaker.h"
#include "SystemRecords.h"

namespace tarvelo::synthetic {

namespace {

// Leaves the line open, because a file's further names are appended before its newline is written.
void Line(std::FILE* out, char kind, uint64_t size, uint64_t modified, uint32_t attributes, const std::string& notes,
          const std::string& path) {
  std::fprintf(out, "%c\t%" PRIu64 "\t%" PRIu64 "\t0x%" PRIx32 "\t%s\t%s", kind, size, modified, attributes,
               notes.empty() ? "-" : notes.c_str(), path.c_str());
}

std::string Join(const std::string& folder, const TName& name) {
  std::string path = folder;
  if (!path.empty()) path += '/';
  AppendUtf8(path, name.Units, name.Length);
  return path;
}

}  // namespace

void WriteManifest(const TPlan& plan, std::FILE* out) {
  std::fprintf(out, "# kind\tsize\tmodified (FILETIME)\tattributes\tnotes\tpath\tfurther names\n");
  const std::vector<TSystemEntry> system = SystemEntries(plan);
  // Climbs from parent to parent until record 5, the root. A parent other than 5 must itself be in
  // the list, since p moves on only when its entry is found.
  auto systemPath = [&](const TSystemEntry& e) {
    std::string path = e.Name;
    for (uint64_t p = e.Parent; p != 5;)
      for (const TSystemEntry& up : system)
        if (up.Record == p) {
          path = std::string(up.Name) + "/" + path;
          p = up.Parent;
          break;
        }
    return path;
  };
  Line(out, 'd', 0, VolumeFormatted, 0x06, "", "");
  std::fputc('\n', out);
  for (const TSystemEntry& e : system) {
    Line(out, e.Folder ? 'd' : 'f', e.Size, VolumeFormatted, e.Attributes, "", systemPath(e));
    std::fputc('\n', out);
  }
  std::vector<std::string> paths(plan.Shape.Folders.size());
  // A parent must have a lower index than its children, so that its path is ready to be extended
  // here. Folder 0, the root, keeps the empty path.
  for (uint32_t f = 1; f < paths.size(); ++f) {
    const TFolder& folder = plan.Shape.Folders[f];
    paths[f] = paths[folder.Parent];
    if (!paths[f].empty()) paths[f] += '/';
    AppendUtf8(paths[f], plan.Shape.NamePool.data() + folder.NameOffset, folder.NameLength);
  }
  TName name;
  for (size_t s = 0; s < plan.Segments.size(); ++s) {
    const TSegment& seg = plan.Segments[s];
    // A count of zero marks a segment that stands for a folder itself, not for a batch of its
    // files.
    if (seg.FileCount == 0) {
      Line(out, 'd', 0, FolderTimesOf(plan, seg.Folder).Modified, FolderAttributesOf(plan, seg.Folder), "",
           paths[seg.Folder]);
      std::fputc('\n', out);
      continue;
    }
    ForEachFile(plan, s, [&](uint32_t o, const TFileChoice& c, uint64_t record, uint64_t) {
      std::string notes;
      if (c.ExtraNames) notes += 'h';
      if (c.AttrList == TAttrList::DataAfter || c.AttrList == TAttrList::DataBefore) notes += 'a';
      if (c.AttrList == TAttrList::NamesAfter) notes += 'x';
      if (c.Symlink) notes += 'l';
      if (c.Compressed) notes += 'c';
      if (c.Sparse) notes += 's';
      plan.FileName(seg.Folder, o, c, name);
      Line(out, 'f', c.Size, FileTimesOf(plan, s, BaseRecordOf(c, record)).Modified, c.Attributes, notes,
           Join(paths[seg.Folder], name));
      for (unsigned k = 0; k < c.ExtraNames; ++k) {
        plan.LinkName(seg.Folder, o, c, k, name);
        std::fputc('\t', out);
        std::fputs(Join(paths[c.Targets[k]], name).c_str(), out);
      }
      std::fputc('\n', out);
    });
  }
}

}  // namespace tarvelo::synthetic
