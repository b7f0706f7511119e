#include "NcduExport.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DateTime.h"
#include "EngineError.h"
#include "FileAttributes.h"
#include "JsonText.h"
#include "ListingRules.h"
#include "NameText.h"
#include "TextConv.h"
#include "TreeOrder.h"
#include "platform/Cpu.h"

namespace tarvelo {

namespace {
constexpr uint32_t DefaultAllocationUnit = 4096;
constexpr size_t PrefetchAhead = 8;
constexpr size_t PieceEntries = 16384;
constexpr size_t ParallelFrom = 200000;  // smaller tables are written by one thread
constexpr unsigned MaxThreads = 4;

// Files whose record has names in several folders: a table read from an MFT holds one entry per
// folder, each with the record's number. Folder scans and imports number every entry on its own.
class TSharedRecords {
public:
  TSharedRecords(const TFileTable& table, bool numberedByRecord) {
    if (!numberedByRecord) return;
    uint64_t last = 0, files = 0;
    for (const TFileEntry* e : table.Entries)
      if (!e->IsFolder()) last = std::max(last, e->RecordNumber()), ++files;
    if (last / 64 > files + 1024) {  // record numbers far apart
      Sorted(table);
      return;
    }
    // Record numbers of an MFT lie below its record count: a bit each for those seen once,
    // and for those seen again.
    std::vector<uint64_t> seen(last / 64 + 1);
    Twice.assign(last / 64 + 1, 0);
    for (const TFileEntry* e : table.Entries) {
      if (e->IsFolder()) continue;
      const uint64_t n = e->RecordNumber(), bit = uint64_t(1) << (n % 64);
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
    if (e->IsFolder() || Names.empty() || !IsShared(e->RecordNumber())) return 0;
    return Names.find(e->RecordNumber())->second;
  }

private:
  bool IsShared(uint64_t n) const {
    return Twice.empty() ? Names.count(n) != 0 : n / 64 < Twice.size() && (Twice[n / 64] >> (n % 64) & 1);
  }
  void Sorted(const TFileTable& table) {
    std::vector<uint64_t> numbers;
    for (const TFileEntry* e : table.Entries)
      if (!e->IsFolder()) numbers.push_back(e->RecordNumber());
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0, j; i < numbers.size(); i = j) {
      for (j = i + 1; j < numbers.size() && numbers[j] == numbers[i];) ++j;
      if (j - i > 1) Names[numbers[i]] = static_cast<uint32_t>(j - i);
    }
  }

  std::vector<uint64_t> Twice;  // bitmap of the shared records, when numbers are dense
  std::unordered_map<uint64_t, uint32_t> Names;
};

// A piece of the export: the text of a run of entries in tree order, made on its own so that
// pieces can be made side by side. Its buffer always has room for the next entry.
class TNcduPiece {
public:
  TNcduPiece(const TFileTable& table, const TSharedRecords& shared) : Table(table), Shared(shared) {}

  void Header(const TNcduExportInfo& info) {
    Room(512);  // the version, 64 bytes at most, escaped
    Put("[1,2,{\"progname\":\"tarvelo\",\"progver\":\"");
    At = Escaped(At, info.ProgramVersion.substr(0, 64));
    Put("\",\"timestamp\":");
    Number(info.Timestamp);
    Put("},\n");
  }
  // Entries [begin, end) of the tree order, as they follow those before begin; after the
  // last entry, the brackets that close the export.
  void Entries(const TEntryList& entries, size_t begin, size_t end);
  std::string_view Text() const { return {Buffer.get(), size_t(At - Buffer.get())}; }
  void Clear() { At = Buffer.get(); }

private:
  // An entry's longest name with every unit escaped, its fields, and the 16-byte blocks read
  // past the name.
  static constexpr size_t MaxEntryBytes = 6 * 0xFFFF + 256;

  void Room(size_t bytes) {
    const size_t used = At - Buffer.get();
    if (Capacity - used >= bytes) return;
    const size_t capacity = std::max(2 * Capacity, used + bytes + (size_t(1) << 20));
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (used) std::memcpy(bigger.get(), Buffer.get(), used);
    Buffer = std::move(bigger);
    Capacity = capacity;
    At = Buffer.get() + used;
  }
  void Item(const TFileEntry* e) {
    Room(MaxEntryBytes);
    if (e->IsFolder()) *At++ = '[';
    Put("{\"name\":\"");
    Name(e);
    *At++ = '"';
    if (const uint64_t size = e->IsFolder() ? 0 : Table.ApparentSize(e)) Field(",\"asize\":", size);
    if (const uint64_t disk = EstimatedDiskSize(Table, e)) Field(",\"dsize\":", disk);
    if (const int64_t seconds = DateTimeToUnixSeconds(e->Modified); seconds >= 0) Field(",\"mtime\":", seconds);
    if (const uint32_t names = Shared.NamesOf(e)) {
      Field(",\"ino\":", e->RecordNumber());
      Put(",\"hlnkc\":true");
      Field(",\"nlink\":", names);
    }
    if (e->Flags & FlagUnreadable) Put(",\"read_error\":true");
    if (e->Flags & FlagExcluded) Put(ExcludedField(e));
    if (e->Attributes & AttrReparsePoint) Put(",\"notreg\":true");
    *At++ = '}';
  }
  // ncdu's words: an exclusion ("pattern"), a mount not entered ("otherfs"), or one of the
  // kernel's own file systems ("kernfs").
  std::string_view ExcludedField(const TFileEntry* e) const {
    const auto other = Table.OtherFileSystems.find(e);
    if (other == Table.OtherFileSystems.end()) return ",\"excluded\":\"pattern\"";
    return IsKernelFileSystem(other->second) ? ",\"excluded\":\"kernfs\"" : ",\"excluded\":\"otherfs\"";
  }
  void Put(std::string_view text) {
    std::memcpy(At, text.data(), text.size());
    At += text.size();
  }
  void Close() {
    Room(1);
    *At++ = ']';
  }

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
    if (!e->NameGiven()) return;
    char* start = At;
    char* end = WriteUtf8(start, e->NameView());
    std::memset(end, 0, 16);  // the look for escapes reads whole blocks of 16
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

  const TFileTable& Table;
  const TSharedRecords& Shared;
  std::unique_ptr<char[]> Buffer;
  size_t Capacity = 0;
  char* At = nullptr;
  std::string Scratch;
  std::vector<const TFileEntry*> Open;
};

[[noreturn]] void NotATree() { throw TEngineError("The table is not one tree: cannot export it"); }

void TNcduPiece::Entries(const TEntryList& entries, size_t begin, size_t end) {
  // The folders whose arrays are open, the root first: before begin, those that hold the entry
  // before it, and that entry itself when it is a folder.
  Open.clear();
  if (begin > 0) {
    const TFileEntry* last = entries[begin - 1];
    for (const TFileEntry* a = last->IsFolder() ? last : last->Parent; a; a = a->Parent) {
      if (Open.size() == entries.size()) NotATree();  // a loop of parents
      Open.push_back(a);
    }
    std::reverse(Open.begin(), Open.end());
  }
  // In tree order an entry comes right after the whole subtree of the sibling before it:
  // closing folders until its parent is on top finds its place.
  for (size_t i = begin; i < end; ++i) {
    // Tree order visits the entries far from the order they lie in memory: fetch each one ahead,
    // and its name once the entry is there.
    if (i + 2 * PrefetchAhead < end) __builtin_prefetch(entries[i + 2 * PrefetchAhead]);
    if (i + PrefetchAhead < end) __builtin_prefetch(entries[i + PrefetchAhead]->NameView().Latin());
    const TFileEntry* e = entries[i];
    if (i > 0) {
      for (; !Open.empty() && Open.back() != e->Parent; Open.pop_back()) Close();
      if (Open.empty()) NotATree();
      Room(2);
      Put(",\n");
    } else if (e->Parent) {
      NotATree();
    }
    Item(e);
    if (e->IsFolder()) Open.push_back(e);
  }
  if (end < entries.size()) return;
  for (; !Open.empty(); Open.pop_back()) Close();
  Room(2);
  Put("]\n");
}
}  // namespace

uint64_t EstimatedDiskSize(const TFileTable& table, const TFileEntry* e) {
  if (e->IsFolder()) return 0;
  if (table.DiskSizesKnown) return std::min<uint64_t>(table.DiskSize(e), INT64_MAX);
  if (e->Flags & FlagResidentData) return 0;
  const uint64_t unit = table.AllocationUnit ? table.AllocationUnit : DefaultAllocationUnit;
  const uint64_t size = e->Size();
  const uint64_t units = size / unit + (size % unit != 0);
  // Readers take the figure as a signed 64-bit number: a file near 2^63 bytes must not round
  // past it.
  return std::min<uint64_t>(units > UINT64_MAX / unit ? size : units * unit, INT64_MAX);
}

bool WriteNcduExport(TFileTable& table, std::FILE* out, const TNcduExportInfo& info,
                     const std::function<void(int percent)>& progress) {
  // Before the sort, while the entries are still in about the order they lie in memory.
  const TSharedRecords shared(table, table.NumberedByRecord);
  SortTreeOrder(table.Entries);
  const TEntryList& entries = table.Entries;
  if (entries.empty() || entries.front()->Parent)
    throw TEngineError("The scan found no root folder: nothing to export");
  auto write = [out](const TNcduPiece& piece) {
    const std::string_view text = piece.Text();
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
  };
  TNcduPiece header(table, shared);
  header.Header(info);
  if (!write(header)) return false;

  // Pieces of PieceEntries entries, made by up to MaxThreads threads a round; the pieces of
  // one round are written while those of the next are made.
  const size_t count = entries.size();
  const size_t threads = count < ParallelFrom ? 1 : std::min<size_t>(MaxThreads, std::max(1u, AvailableCpus()));
  std::vector<TNcduPiece> rounds[2];
  for (auto& round : rounds)
    for (size_t t = 0; t < threads; ++t) round.emplace_back(table, shared);
  std::vector<std::exception_ptr> errors(threads);
  auto make = [&](std::vector<TNcduPiece>& round, size_t first) {
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t) {
      const size_t begin = std::min(count, first + t * PieceEntries);
      const size_t end = std::min(count, begin + PieceEntries);
      round[t].Clear();
      auto job = [&, t, begin, end] {
        try {
          round[t].Entries(entries, begin, end);
        } catch (...) {
          errors[t] = std::current_exception();
        }
      };
      if (begin == end) continue;
      if (threads == 1) job();
      else workers.emplace_back(job);
    }
    return workers;
  };
  auto check = [&] {
    for (std::exception_ptr& error : errors)
      if (error) std::rethrow_exception(std::exchange(error, nullptr));
  };
  const size_t perRound = threads * PieceEntries;
  std::vector<std::thread> making = make(rounds[0], 0);
  bool written = true;
  for (size_t first = 0, current = 0; first < count; first += perRound, current ^= 1) {
    for (std::thread& w : making) w.join();
    check();
    making = first + perRound < count ? make(rounds[current ^ 1], first + perRound) : std::vector<std::thread>();
    for (const TNcduPiece& piece : rounds[current]) written = written && write(piece);
    if (progress) progress(static_cast<int>(std::min(count, first + perRound) * 100 / count));
  }
  for (std::thread& w : making) w.join();
  check();
  return written && std::fflush(out) == 0;
}

}  // namespace tarvelo
