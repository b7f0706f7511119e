#include "NcduExport.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "DateTime.h"
#include "TextConv.h"
#include "TreeOrder.h"

namespace tarvelo {

namespace {
constexpr uint32_t DefaultAllocationUnit = 4096;
constexpr uint32_t AttrReparsePoint = 0x400;
constexpr size_t FlushBytes = size_t(1) << 20;

// Records with names in several folders: each has one entry per folder, all with its number.
struct TSharedRecord {
  uint64_t Record;
  uint32_t Names;
};

std::vector<TSharedRecord> FindSharedRecords(const TNTFS_FILES& engine) {
  std::vector<TSharedRecord> shared;
  // Folder scans and imports number every entry on its own.
  if (engine.IsFolderScan || engine.IsImport) return shared;
  std::vector<uint64_t> numbers;
  numbers.reserve(engine.Entries.size());
  for (const TFileEntry* e : engine.Entries)
    if (!e->IsFolder()) numbers.push_back(e->RecordNumber);
  std::sort(numbers.begin(), numbers.end());
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i + 1;
    while (j < numbers.size() && numbers[j] == numbers[i]) ++j;
    if (j - i > 1) shared.push_back({numbers[i], static_cast<uint32_t>(j - i)});
    i = j;
  }
  return shared;
}

class TNcduWriter {
 public:
  TNcduWriter(const TNTFS_FILES& engine, std::FILE* out) : Engine(engine), Out(out) {
    Buffer.reserve(FlushBytes + 4096);
  }

  void Header(const TNcduExportInfo& info) {
    Buffer += "[1,2,{\"progname\":\"tarvelo\",\"progver\":";
    String(info.ProgramVersion);
    Buffer += ",\"timestamp\":";
    Number(info.Timestamp);
    Buffer += "},\n";
  }
  void Item(const TFileEntry* e, const std::vector<TSharedRecord>& shared) {
    if (e->IsFolder()) Buffer += '[';
    Buffer += "{\"name\":";
    Name.clear();
    if (e->Name) AppendUtf8(Name, std::u16string_view(e->Name, e->NameLength));
    String(Name);
    if (const uint64_t size = e->Size()) Field(",\"asize\":", size);
    if (const uint64_t disk = EstimatedDiskSize(Engine, e)) Field(",\"dsize\":", disk);
    if (const int64_t seconds = DateTimeToUnixSeconds(e->Modified); seconds >= 0)
      Field(",\"mtime\":", seconds);
    if (!shared.empty() && !e->IsFolder()) {
      auto it = std::lower_bound(shared.begin(), shared.end(), e->RecordNumber,
                                 [](const TSharedRecord& s, uint64_t n) { return s.Record < n; });
      if (it != shared.end() && it->Record == e->RecordNumber) {
        Field(",\"ino\":", e->RecordNumber);
        Buffer += ",\"hlnkc\":true";
        Field(",\"nlink\":", it->Names);
      }
    }
    if (e->Flags & FlagUnreadable) Buffer += ",\"read_error\":true";
    if (e->Attributes & AttrReparsePoint) Buffer += ",\"notreg\":true";
    Buffer += '}';
  }
  void Put(char c) { Buffer += c; }
  void Put(const char* text) { Buffer += text; }
  bool MaybeFlush() { return Buffer.size() < FlushBytes || Flush(); }
  bool Flush() {
    const bool ok = std::fwrite(Buffer.data(), 1, Buffer.size(), Out) == Buffer.size();
    Buffer.clear();
    return ok;
  }

 private:
  template <class T>
  void Number(T value) {
    char text[24];
    Buffer.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
  template <class T>
  void Field(const char* key, T value) {
    Buffer += key;
    Number(value);
  }
  // A JSON string of the bytes: quote, backslash and control characters escaped, every other
  // byte as it is.
  void String(std::string_view bytes) {
    static constexpr char Hex[] = "0123456789abcdef";
    Buffer += '"';
    for (const char c : bytes) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 0x20 && c != '"' && c != '\\') {
        Buffer += c;
        continue;
      }
      Buffer += '\\';
      switch (c) {
        case '"': Buffer += '"'; break;
        case '\\': Buffer += '\\'; break;
        case '\b': Buffer += 'b'; break;
        case '\f': Buffer += 'f'; break;
        case '\n': Buffer += 'n'; break;
        case '\r': Buffer += 'r'; break;
        case '\t': Buffer += 't'; break;
        default:
          Buffer += "u00";
          Buffer += Hex[u >> 4];
          Buffer += Hex[u & 15];
      }
    }
    Buffer += '"';
  }

  const TNTFS_FILES& Engine;
  std::FILE* Out;
  std::string Buffer;
  std::string Name;
};
}  // namespace

uint64_t EstimatedDiskSize(const TNTFS_FILES& engine, const TFileEntry* e) {
  if (e->IsFolder() || (e->Flags & FlagResidentData)) return 0;
  const uint64_t unit = engine.AllocationUnit ? engine.AllocationUnit : DefaultAllocationUnit;
  const uint64_t size = e->Size();
  const uint64_t units = size / unit + (size % unit != 0);
  return units > UINT64_MAX / unit ? size : units * unit;
}

bool WriteNcduExport(TNTFS_FILES& engine, std::FILE* out, const TNcduExportInfo& info) {
  SortTreeOrder(engine.Entries);
  if (engine.Entries.empty() || engine.Entries.front()->Parent)
    throw TEngineError("The scan found no root folder: nothing to export");
  const std::vector<TSharedRecord> shared = FindSharedRecords(engine);
  TNcduWriter writer(engine, out);
  writer.Header(info);
  // The folders whose arrays are open, the root first. In tree order an entry comes right after
  // the whole subtree of the sibling before it: closing folders until its parent is on top
  // finds its place.
  std::vector<const TFileEntry*> open;
  for (const TFileEntry* e : engine.Entries) {
    if (!open.empty()) {
      while (open.back() != e->Parent) {
        writer.Put(']');
        open.pop_back();
        if (open.empty()) throw TEngineError("The table is not one tree: cannot export it");
      }
      writer.Put(",\n");
    } else if (e != engine.Entries.front()) {
      throw TEngineError("The table is not one tree: cannot export it");
    }
    writer.Item(e, shared);
    if (e->IsFolder()) open.push_back(e);
    if (!writer.MaybeFlush()) return false;
  }
  for (size_t i = 0; i < open.size(); ++i) writer.Put(']');
  writer.Put("]\n");
  return writer.Flush() && std::fflush(out) == 0;
}

}  // namespace tarvelo
