#include "NcduExport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "DateTime.h"
#include "FileAttributes.h"
#include "JsonText.h"
#include "TextConv.h"
#include "TreeOrder.h"

namespace tarvelo {

namespace {
constexpr uint32_t DefaultAllocationUnit = 4096;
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
      : Engine(engine), Shared(shared), Out(out), Buffer(new char[BufferBytes]()), At(Buffer.get()) {}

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

  // Decimal digits, two at a time from the end (the lengths are not known ahead).
  void Number(int64_t value) {
    if (value < 0) *At++ = '-';
    Number(value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  }
  void Number(uint64_t value) {
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // Written to end at the middle of digits, then copied 20 bytes at once: there is room.
    char digits[40];
    char* const last = digits + 20;
    char* p = last;
    for (; value > UINT32_MAX; value /= 100) std::memcpy(p -= 2, Pairs + 2 * (value % 100), 2);
    auto small = static_cast<uint32_t>(value);  // most sizes and every time: 32-bit steps
    for (; small >= 100; small /= 100) std::memcpy(p -= 2, Pairs + 2 * (small % 100), 2);
    if (small >= 10) std::memcpy(p -= 2, Pairs + 2 * small, 2);
    else *--p = static_cast<char>('0' + small);
    std::memcpy(At, p, 20);
    At += last - p;
  }
  void Number(uint32_t value) { Number(static_cast<uint64_t>(value)); }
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
    if (!HasJsonEscape(reinterpret_cast<const uint8_t*>(start), end - start)) {
      At = end;
      return;
    }
    Scratch.assign(start, end);
    At = Escaped(start, Scratch);
  }
  static char* Escaped(char* out, std::string_view bytes) {
    static constexpr char Hex[] = "0123456789abcdef";
    for (const char c : bytes) {
      if (!NeedsJsonEscape(static_cast<uint8_t>(c))) {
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
