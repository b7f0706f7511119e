#include "NcduExport.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "DateTime.h"
#include "TextConv.h"
#include "TreeOrder.h"

namespace tarvelo {

namespace {
constexpr uint32_t DefaultAllocationUnit = 4096;
constexpr uint32_t AttrReparsePoint = 0x400;
constexpr size_t FlushBytes = size_t(1) << 20;
constexpr size_t PrefetchAhead = 8;

// Files whose record has names in several folders: the table holds one entry per folder, each
// with the record's number. Folder scans and imports number every entry on its own.
class TSharedRecords {
 public:
  explicit TSharedRecords(const TNTFS_FILES& engine) {
    if (engine.IsFolderScan || engine.IsImport) return;
    uint64_t last = 0, files = 0;
    for (const TFileEntry* e : engine.Entries)
      if (!e->IsFolder()) last = std::max(last, e->RecordNumber), ++files;
    if (last / 64 > files + 1024) {  // record numbers far apart
      Sorted(engine);
      return;
    }
    // Record numbers of an MFT lie below its record count: a bit each for those seen once,
    // and for those seen again.
    std::vector<uint64_t> seen(last / 64 + 1);
    Twice.assign(last / 64 + 1, 0);
    for (const TFileEntry* e : engine.Entries) {
      if (e->IsFolder()) continue;
      const uint64_t n = e->RecordNumber, bit = uint64_t(1) << (n % 64);
      if (seen[n / 64] & bit) {
        Twice[n / 64] |= bit;
        uint32_t& names = Names[n];
        names = names ? names + 1 : 2;
      }
      seen[n / 64] |= bit;
    }
  }
  // The number of names of a shared record; 0 for any other.
  uint32_t NamesOf(const TFileEntry* e) const {
    if (e->IsFolder() || Names.empty() || !IsShared(e->RecordNumber)) return 0;
    return Names.find(e->RecordNumber)->second;
  }

 private:
  bool IsShared(uint64_t n) const {
    return Twice.empty() ? Names.count(n) != 0
                         : n / 64 < Twice.size() && (Twice[n / 64] >> (n % 64) & 1);
  }
  void Sorted(const TNTFS_FILES& engine) {
    std::vector<uint64_t> numbers;
    for (const TFileEntry* e : engine.Entries)
      if (!e->IsFolder()) numbers.push_back(e->RecordNumber);
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0, j; i < numbers.size(); i = j) {
      for (j = i + 1; j < numbers.size() && numbers[j] == numbers[i];) ++j;
      if (j - i > 1) Names[numbers[i]] = static_cast<uint32_t>(j - i);
    }
  }

  std::vector<uint64_t> Twice;  // bitmap of the shared records, when numbers are dense
  std::unordered_map<uint64_t, uint32_t> Names;
};

// The export's bytes, gathered in a buffer that always has room for the next entry.
class TNcduWriter {
 public:
  TNcduWriter(const TNTFS_FILES& engine, const TSharedRecords& shared, std::FILE* out)
      : Engine(engine), Shared(shared), Out(out), Buffer(new char[BufferBytes]), At(Buffer.get()) {}

  void Header(const TNcduExportInfo& info) {
    Put("[1,2,{\"progname\":\"tarvelo\",\"progver\":\"");
    At = Escaped(At, info.ProgramVersion.substr(0, 64));
    Put("\",\"timestamp\":");
    Number(info.Timestamp);
    Put("},\n");
  }
  void Item(const TFileEntry* e) {
    if (e->IsFolder()) *At++ = '[';
    Put("{\"name\":\"");
    Name(e);
    *At++ = '"';
    if (const uint64_t size = e->Size()) Field(",\"asize\":", size);
    if (const uint64_t disk = EstimatedDiskSize(Engine, e)) Field(",\"dsize\":", disk);
    if (const int64_t seconds = DateTimeToUnixSeconds(e->Modified); seconds >= 0)
      Field(",\"mtime\":", seconds);
    if (const uint32_t names = Shared.NamesOf(e)) {
      Field(",\"ino\":", e->RecordNumber);
      Put(",\"hlnkc\":true");
      Field(",\"nlink\":", names);
    }
    if (e->Flags & FlagUnreadable) Put(",\"read_error\":true");
    if (e->Attributes & AttrReparsePoint) Put(",\"notreg\":true");
    *At++ = '}';
  }
  void Put(std::string_view text) {
    std::memcpy(At, text.data(), text.size());
    At += text.size();
  }
  // Writes out what has gathered once it is a good piece; false when writing failed.
  bool MaybeFlush() { return At - Buffer.get() < static_cast<ptrdiff_t>(FlushBytes) || Flush(); }
  bool Flush() {
    const size_t size = At - Buffer.get();
    At = Buffer.get();
    return std::fwrite(Buffer.get(), 1, size, Out) == size;
  }

 private:
  // Room after FlushBytes for one more entry: its longest name with every unit escaped, and
  // its fields.
  static constexpr size_t MaxEntryBytes = 6 * 0xFFFF + 256;
  static constexpr size_t BufferBytes = FlushBytes + MaxEntryBytes;

  template <class T>
  void Number(T value) {
    At = std::to_chars(At, At + 24, value).ptr;
  }
  template <class T>
  void Field(std::string_view key, T value) {
    Put(key);
    Number(value);
  }
  // The name's bytes; quote, backslash and control characters (all ASCII, so rare and easy to
  // find in the UTF-8) escaped as JSON asks, every other byte as it is.
  void Name(const TFileEntry* e) {
    if (!e->Name) return;
    char* start = At;
    char* end = WriteUtf8(start, std::u16string_view(e->Name, e->NameLength));
    if (std::find_if(start, end, NeedsEscape) == end) {
      At = end;
      return;
    }
    Scratch.assign(start, end);
    At = Escaped(start, Scratch);
  }
  static bool NeedsEscape(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
  }
  static char* Escaped(char* out, std::string_view bytes) {
    static constexpr char Hex[] = "0123456789abcdef";
    for (const char c : bytes) {
      if (!NeedsEscape(c)) {
        *out++ = c;
        continue;
      }
      *out++ = '\\';
      switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\b': *out++ = 'b'; break;
        case '\f': *out++ = 'f'; break;
        case '\n': *out++ = 'n'; break;
        case '\r': *out++ = 'r'; break;
        case '\t': *out++ = 't'; break;
        default:
          *out++ = 'u';
          *out++ = '0';
          *out++ = '0';
          *out++ = Hex[static_cast<unsigned char>(c) >> 4];
          *out++ = Hex[c & 15];
      }
    }
    return out;
  }

  const TNTFS_FILES& Engine;
  const TSharedRecords& Shared;
  std::FILE* Out;
  std::unique_ptr<char[]> Buffer;
  char* At;
  std::string Scratch;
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
  // Before the sort, while the entries are still in about the order they lie in memory.
  const TSharedRecords shared(engine);
  SortTreeOrder(engine.Entries);
  if (engine.Entries.empty() || engine.Entries.front()->Parent)
    throw TEngineError("The scan found no root folder: nothing to export");
  TNcduWriter writer(engine, shared, out);
  writer.Header(info);
  // The folders whose arrays are open, the root first. In tree order an entry comes right after
  // the whole subtree of the sibling before it: closing folders until its parent is on top
  // finds its place.
  std::vector<const TFileEntry*> open;
  const TEntryList& entries = engine.Entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Tree order visits the entries far from the order they lie in memory: fetch each one ahead,
    // and its name once the entry is there.
    if (i + 2 * PrefetchAhead < entries.size()) __builtin_prefetch(entries[i + 2 * PrefetchAhead]);
    if (i + PrefetchAhead < entries.size()) __builtin_prefetch(entries[i + PrefetchAhead]->Name);
    const TFileEntry* e = entries[i];
    if (!open.empty()) {
      while (open.back() != e->Parent) {
        writer.Put("]");
        open.pop_back();
        if (open.empty()) throw TEngineError("The table is not one tree: cannot export it");
        if (!writer.MaybeFlush()) return false;
      }
      writer.Put(",\n");
    } else if (e != engine.Entries.front()) {
      throw TEngineError("The table is not one tree: cannot export it");
    }
    writer.Item(e);
    if (e->IsFolder()) open.push_back(e);
    if (!writer.MaybeFlush()) return false;
  }
  for (; !open.empty(); open.pop_back()) {
    writer.Put("]");
    if (!writer.MaybeFlush()) return false;
  }
  writer.Put("]\n");
  return writer.Flush() && std::fflush(out) == 0;
}

}  // namespace tarvelo
