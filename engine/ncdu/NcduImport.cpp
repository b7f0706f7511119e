/*
 * Reads an ncdu JSON export into a TFileTable in one forward pass, adding entries as they are
 * parsed rather than building the JSON in memory first. LooksLikeNcduExport judges a file by its
 * first bytes; TNcduImport opens the file when constructed, and Fill gives it to a TNcduReader for
 * a single reading. The reader takes bytes through TInput, ReadInfo gathers one object into the
 * shared Info, and Add turns that into an entry below the last of the open Folders. Add must
 * therefore run before the next ReadInfo overwrites Info. Malformed input raises TEngineError, and
 * the entries added until then stay in the table.
 */
#include "NcduImport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DateTime.h"
#include "FileAttributes.h"
#include "EngineError.h"
#include "JsonText.h"
#include "NtfsLayout.h"
#include "TextConv.h"
#include "platform/File.h"

namespace tarvelo {

namespace {
constexpr size_t ChunkBytes = size_t(1) << 20;
constexpr size_t MaxNameUnits = 0xFFFF;              // what an entry's NameLength holds
constexpr size_t MaxStringBytes = 4 * MaxNameUnits;  // no longer name fits the table
constexpr uint64_t MaxVersion = 10000;
constexpr uint64_t ProgressEvery = 1 << 16;
constexpr const char* EndsEarly = "the file ends early";
constexpr const char* UnendedString = "the file ends early, inside the string that starts here";

// Takes an int so that the -1 which Peek returns at the end of the file can be passed: it is no
// space, and loops over spaces stop there.
bool IsSpace(int c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The keys of an info object that the table takes; every other one is skipped.
enum class TKey { Other, Name, Asize, Dsize, Ino, Mtime, NotRegular, ReadError, Excluded };

// Switching on the length first leaves at most three comparisons a key. The export's own "nlink"
// and "hlnkc" have five letters too, and come out as Other.
TKey KeyOf(std::string_view key) {
  switch (key.size()) {
    case 3: return key == "ino" ? TKey::Ino : TKey::Other;
    case 4: return key == "name" ? TKey::Name : TKey::Other;
    case 5:
      return key == "asize" ? TKey::Asize : key == "dsize" ? TKey::Dsize : key == "mtime" ? TKey::Mtime : TKey::Other;
    case 6: return key == "notreg" ? TKey::NotRegular : TKey::Other;
    case 8: return key == "excluded" ? TKey::Excluded : TKey::Other;
    case 10: return key == "read_error" ? TKey::ReadError : TKey::Other;
    default: return TKey::Other;
  }
}

// The file's bytes through one buffer, with the offset of each for the error messages.
class TInput {
public:
  // FileSize must stay declared before Data, whose size is computed from it. A file smaller than
  // ChunkBytes gets a buffer of its own size, an empty one a buffer of one byte.
  explicit TInput(TReadOnlyFile& file)
      : File(file), FileSize(file.Size()), Data(std::clamp<uint64_t>(FileSize, 1, ChunkBytes)) {}

  // The current byte without moving on, or -1 at the end of the file.
  int Peek() { return Pos < End || Refill() ? Data[Pos] : -1; }
  // At the end this returns -1 and leaves Pos alone, so calling it after a failed Peek does not
  // shift the offset that an error reports.
  int Next() { return Pos < End || Refill() ? Data[Pos++] : -1; }
  int PeekAfterSpace() {
    for (;; ++Pos) {
      const int c = Peek();
      if (!IsSpace(c)) return c;
    }
  }
  // The bytes buffered from the current one on (refilled when none are left), and moving on.
  const uint8_t* Available(size_t& count) {
    // A count of 0 means the end of the file. The pointer holds until the next refill, which
    // overwrites the buffer.
    if (Pos == End) Refill();
    count = End - Pos;
    return Data.data() + Pos;
  }
  // count must not exceed what Available gave: nothing here checks it against End.
  void Skip(size_t count) { Pos += count; }
  uint64_t Offset() const { return Base + Pos; }
  uint64_t Size() const { return FileSize; }

private:
  // Call it when Pos has reached End: the whole buffer is dropped. After a first full chunk of
  // 1048576 bytes, Base becomes 1048576 and Pos 0, so Offset carries on without a jump. At the end
  // of the file want is 0, End stays 0 and the result is false, however often it is called.
  bool Refill() {
    Base += End;
    Pos = End = 0;
    // No further than the size it had when opened, should it grow meanwhile.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(Data.size(), FileSize - Base));
    End = File.ReadAt(Base, Data.data(), want);
    // want stops at FileSize, so a short read means a failed read or a file that has shrunk, not
    // its normal end.
    if (End < want) throw TEngineError("Cannot read the ncdu export: " + File.Error());
    return End > 0;
  }

  TReadOnlyFile& File;
  const uint64_t FileSize;
  std::vector<uint8_t> Data;
  size_t Pos = 0, End = 0;
  uint64_t Base = 0;  // offset of Data[0]
};

// What one info object says about an entry.
struct TInfo {
  std::u16string Name;
  bool HasName = false;
  uint64_t Size = 0;
  uint64_t DiskSize = 0;
  uint64_t Inode = 0;  // of a file of several names
  // Kept apart from Time because 0 is a valid time, 1970.
  bool HasTime = false;
  int64_t Time = 0;
  bool NotRegular = false;
  bool ReadError = false;
  bool Excluded = false;

  // One TInfo serves every entry, so a field not reset here would pass from one entry to the next
  // whose object lacks that key.
  void Clear() {  // keeps the name's storage
    Name.clear();
    HasName = HasTime = NotRegular = ReadError = Excluded = false;
    Size = DiskSize = Inode = 0;
    Time = 0;
  }
};

// Good for one Run: the input position, the record numbers and the counts are not reset. Table,
// path, cancel flag and progress callback are held by reference and must outlive it.
class TNcduReader {
public:
  TNcduReader(TFileTable& table, TReadOnlyFile& file, const std::string& path, const std::atomic<bool>& cancelled,
              const TProgressEvent& onProgress)
      : Files(table), Path(path), Cancelled(cancelled), OnProgress(onProgress), In(file) {}
  void Run();

private:
  [[noreturn]] void FailAt(uint64_t offset, const std::string& what) const {
    throw TEngineError("Invalid ncdu export at byte " + std::to_string(offset) + ": " + what);
  }
  [[noreturn]] void Fail(const std::string& what) { FailAt(In.Offset(), what); }
  // Every way of running out of bytes reads the same, with the offset where they ran out.
  [[noreturn]] void FailOrEnded(const std::string& what) { Fail(In.Peek() < 0 ? std::string(EndsEarly) : what); }
  // Skips space before c but not after it, so that a string's leading spaces stay part of the
  // string once its quote is taken.
  void Expect(char c, const char* what) {
    if (In.PeekAfterSpace() != c) FailOrEnded(what);
    In.Next();
  }
  void SkipByteOrderMark();
  void Literal(const char* word);
  uint64_t ReadDigits(const char* field, uint64_t max, uint64_t start);
  uint64_t ReadUnsigned(const char* field, uint64_t max);
  int64_t ReadSigned(const char* field);
  bool ReadBool(const char* field);
  void ReadString(std::string* bytes);
  void ReadEscape(std::string* bytes);
  void PutUnit(std::string* bytes, char32_t unit);
  void SettleSurrogate(std::string* bytes);
  void PutUtf8(std::string* bytes, char32_t cp);
  void SkipNumber();
  void SkipValue();
  void ReadInfo(TInfo& info, bool root);
  void ReadName(TInfo& info, bool root);
  TFileEntry* Add(TFileEntry* parent, const TInfo& info, bool folder);
  void Report();

  TFileTable& Files;
  const std::string& Path;
  const std::atomic<bool>& Cancelled;
  const TProgressEvent& OnProgress;
  TInput In;
  TInfo Info;
  std::string Bytes;                 // a string's bytes, reused
  char32_t HighSurrogate = 0;        // of a \u escape, waiting for the low one
  std::vector<TFileEntry*> Folders;  // the open folders, the root first
  std::vector<char> Closers;         // brackets of a value being skipped
  // Record numbers are handed out in file order; the export's "ino" is not used for them, as
  // several names may share one.
  uint64_t NextRecord = ntfs::records::FirstUser;
  uint64_t FilesSeen = 0, FoldersSeen = 0;
};

// Editors on Windows put one before JSON text; it says nothing else.
void TNcduReader::SkipByteOrderMark() {
  // A first byte of 0xEF commits to the whole mark: EF BB BF is skipped, while EF followed by
  // anything else is an error.
  if (In.Peek() != 0xEF) return;
  for (const int c : {0xEF, 0xBB, 0xBF}) {
    if (In.Peek() != c) FailOrEnded("not an ncdu export: '[' expected");
    In.Next();
  }
}

// Stops right after the word. In "truex" the x is left to the caller, which finds it where a comma
// or bracket must stand and fails.
void TNcduReader::Literal(const char* word) {
  for (const char* p = word; *p; In.Next(), ++p)
    if (In.Peek() != *p) FailOrEnded(std::string("\"") + word + "\" expected");
}

// Reads from the current byte, without skipping space. Errors about the value as a whole point at
// start, which ReadSigned sets before the minus sign.
uint64_t TNcduReader::ReadDigits(const char* field, uint64_t max, uint64_t start) {
  int c = In.Peek();
  if (c < '0' || c > '9') FailOrEnded(std::string("a number expected for ") + field);
  uint64_t value = 0;
  for (; c >= '0' && c <= '9'; c = In.Peek()) {
    const uint64_t digit = c - '0';
    // Tests before multiplying, so value cannot overflow. With max 10000 and value 1000, a digit 0
    // gives the limit 10000 / 10 = 1000 and passes; a digit 1 gives 9999 / 10 = 999 and fails. max
    // must be at least 9, or max - digit could wrap.
    if (value > (max - digit) / 10) FailAt(start, std::string(field) + " is out of range");
    value = value * 10 + digit;
    In.Next();
  }
  // Refuses 1.5 and 1e3 with a message of their own; otherwise the caller would complain of a
  // missing comma.
  if (c == '.' || c == 'e' || c == 'E') FailAt(start, std::string(field) + " is not a whole number");
  return value;
}

uint64_t TNcduReader::ReadUnsigned(const char* field, uint64_t max) {
  In.PeekAfterSpace();
  const uint64_t start = In.Offset();
  if (In.Peek() == '-') Fail(std::string(field) + " is negative");
  return ReadDigits(field, max, start);
}

int64_t TNcduReader::ReadSigned(const char* field) {
  In.PeekAfterSpace();
  const uint64_t start = In.Offset();
  const bool negative = In.Peek() == '-';
  if (negative) In.Next();
  // A negative number may be one larger in magnitude: -9223372036854775808 is valid. Negating it
  // below as unsigned avoids the overflow that negating an int64_t would have.
  const uint64_t magnitude = ReadDigits(field, uint64_t(INT64_MAX) + (negative ? 1 : 0), start);
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

bool TNcduReader::ReadBool(const char* field) {
  const int c = In.PeekAfterSpace();
  if (c != 't' && c != 'f') FailOrEnded(std::string(field) + " must be true or false");
  Literal(c == 't' ? "true" : "false");
  return c == 't';
}

// A JSON string; its bytes go to `bytes` (nothing is kept when it is null). Bytes that are not
// UTF-8 are taken as they are; \u escapes become UTF-8, a lone surrogate U+FFFD.
void TNcduReader::ReadString(std::string* bytes) {
  if (bytes) bytes->clear();
  HighSurrogate = 0;
  const uint64_t start = In.Offset();
  Expect('"', "a string expected");
  for (;;) {
    size_t count;
    const uint8_t* data = In.Available(count);
    if (count == 0) FailAt(start, UnendedString);
    // Plain bytes are taken a run at a time. A run may stop because the buffer ends and not the
    // string; then n equals count, and the next turn refills and goes on.
    const size_t n = PlainJsonBytes(data, count);
    // Plain bytes after a high surrogate mean that no low one follows it directly, so its U+FFFD
    // must be appended before them.
    if (n > 0) SettleSurrogate(bytes);
    if (bytes) {
      // Checked before appending, so a string without an end cannot fill memory. It holds for keys
      // as well; strings that are skipped have no limit.
      if (bytes->size() + n > MaxStringBytes) FailAt(start, "a string too long for a name");
      bytes->append(reinterpret_cast<const char*>(data), n);
    }
    In.Skip(n);
    if (n == count) continue;
    // Skip moved the position but did not refill, so data still points at the same bytes. The
    // position is now on c, where ReadEscape expects the backslash.
    const uint8_t c = data[n];
    if (c == '"') {
      SettleSurrogate(bytes);
      In.Skip(1);
      return;
    }
    if (c < 0x20) Fail("a control character inside a string");
    ReadEscape(bytes);
  }
}

void TNcduReader::ReadEscape(std::string* bytes) {
  const uint64_t start = In.Offset();
  In.Next();  // the backslash
  const int c = In.Next();
  char plain = 0;
  switch (c) {
    case '"':
    case '\\':
    case '/': plain = static_cast<char>(c); break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
  }
  if (plain) {
    PutUnit(bytes, static_cast<unsigned char>(plain));
    return;
  }
  if (c < 0) Fail(EndsEarly);
  if (c != 'u') FailAt(start, "a bad escape in a string");
  char32_t unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int h = In.Next();
    if (h < 0) Fail(EndsEarly);
    const int digit = h >= '0' && h <= '9'   ? h - '0'
                      : h >= 'a' && h <= 'f' ? h - 'a' + 10
                      : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                             : -1;
    if (digit < 0) FailAt(start, "a bad \\u escape");
    unit = unit * 16 + digit;
  }
  PutUnit(bytes, unit);
}

// Appends a UTF-16 unit of an escape: a high surrogate waits for the low one that follows it.
void TNcduReader::PutUnit(std::string* bytes, char32_t unit) {
  if (unit >= 0xDC00 && unit <= 0xDFFF && HighSurrogate) {
    PutUtf8(bytes, 0x10000 + ((HighSurrogate - 0xD800) << 10) + (unit - 0xDC00));
    HighSurrogate = 0;
    return;
  }
  // Reached with a high surrogate still waiting, when another unit follows it: that one becomes
  // U+FFFD first, and a second high one then waits in its place.
  SettleSurrogate(bytes);
  if (unit >= 0xD800 && unit <= 0xDBFF) HighSurrogate = unit;
  else PutUtf8(bytes, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
}

// A high surrogate that no low one followed stands alone: U+FFFD.
void TNcduReader::SettleSurrogate(std::string* bytes) {
  if (HighSurrogate) PutUtf8(bytes, 0xFFFD);
  HighSurrogate = 0;
}

void TNcduReader::PutUtf8(std::string* bytes, char32_t cp) {
  if (!bytes) return;
  // Asks for four bytes, the longest UTF-8 sequence, whatever cp needs.
  if (bytes->size() + 4 > MaxStringBytes) Fail("a string too long for a name");
  AppendUtf8CodePoint(*bytes, cp);
}

// Unlike ReadDigits it takes fractions and exponents and has no range, as the value is dropped. At
// least one digit is needed, so a lone "-" fails.
void TNcduReader::SkipNumber() {
  if (In.Peek() == '-') In.Next();
  bool digits = false;
  for (int c = In.Peek(); (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
       c = In.Peek()) {
    digits |= c >= '0' && c <= '9';
    In.Next();
  }
  if (!digits) FailOrEnded("a bad number");
}

// Any JSON value, walked without recursion: it may nest as deep as the file is long.
void TNcduReader::SkipValue() {
  // Closers holds the bracket that each open level needs. For {"a":[1,2]} it grows to } and ], the
  // comma after 1 leads to the next value, then ] and } are popped and the empty stack ends the
  // walk. The byte after the value is left for the caller.
  Closers.clear();
  for (;;) {
    // A value starts here.
    const int c = In.PeekAfterSpace();
    bool opened = false;
    if (c == '"') {
      ReadString(nullptr);
    } else if (c == '{' || c == '[') {
      In.Next();
      // Empty brackets are a complete value and push nothing. Any others need a first element,
      // which is why [1,] fails: a value must follow the comma.
      if (In.PeekAfterSpace() == (c == '{' ? '}' : ']')) {
        In.Next();
      } else {
        Closers.push_back(c == '{' ? '}' : ']');
        if (c == '{') {
          ReadString(nullptr);
          Expect(':', "':' expected");
        }
        opened = true;
      }
    } else if (c == 't' || c == 'f' || c == 'n') {
      Literal(c == 't' ? "true" : c == 'f' ? "false" : "null");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      SkipNumber();
    } else {
      FailOrEnded("a value expected");
    }
    if (opened) continue;
    // After a value: close what ends here, up to the next element.
    for (;;) {
      if (Closers.empty()) return;
      const int next = In.PeekAfterSpace();
      In.Next();
      if (next == Closers.back()) {
        Closers.pop_back();
        continue;
      }
      if (next != ',') Fail(next < 0 ? EndsEarly : "',' or a closing bracket expected");
      if (Closers.back() == '}') {
        // In an object the next element starts with its key, which is consumed here so that the
        // outer loop finds a value, as it does in an array.
        ReadString(nullptr);
        Expect(':', "':' expected");
      }
      break;
    }
  }
}

// The root's name is a path; every other one names one item in its folder, so that the paths
// the table builds from them lead where the export says.
void TNcduReader::ReadName(TInfo& info, bool root) {
  In.PeekAfterSpace();
  const uint64_t start = In.Offset();
  // Reuses Bytes, which held the key until now; ReadInfo has finished with the key by this point.
  ReadString(&Bytes);
  info.Name.clear();
  AppendUtf16(info.Name, Bytes);
  if (info.Name.empty()) FailAt(start, "an empty name");
  // ReadString limits bytes, this limits UTF-16 units. Add relies on it when it narrows the length
  // to 16 bits.
  if (info.Name.size() > MaxNameUnits) FailAt(start, "a name too long");
  if (info.Name.find(u'\0') != std::u16string::npos) FailAt(start, "a name with a zero character");
  if (!root) {
    if (info.Name == u"." || info.Name == u"..")
      FailAt(start, "the name \"" + Bytes + "\", which no item in a folder can have");
    if (info.Name.find(u'/') != std::u16string::npos) FailAt(start, "a name with a \"/\"");
  }
  info.HasName = true;
}

// Keys may come in any order, and when one is repeated the later value replaces the earlier.
// Fields that are absent keep the zeros from Clear, which suits exports that leave out an "asize"
// or "dsize" of 0.
void TNcduReader::ReadInfo(TInfo& info, bool root) {
  const uint64_t start = In.Offset();
  Expect('{', "an entry's object expected");
  info.Clear();
  if (In.PeekAfterSpace() == '}') {
    In.Next();
  } else {
    for (;;) {
      ReadString(&Bytes);
      Expect(':', "':' expected");
      switch (KeyOf(Bytes)) {
        case TKey::Name: ReadName(info, root); break;
        case TKey::Asize: info.Size = ReadUnsigned("asize", INT64_MAX); break;
        case TKey::Dsize: info.DiskSize = ReadUnsigned("dsize", INT64_MAX); break;
        case TKey::Ino:
          // Read only when links are asked for: exports that other tools wrote may hold any value.
          if (Files.CollectLinks) info.Inode = ReadUnsigned("ino", UINT64_MAX);
          else SkipValue();
          break;
        case TKey::Mtime:
          info.Time = ReadSigned("mtime");
          info.HasTime = true;
          break;
        case TKey::NotRegular: info.NotRegular = ReadBool("notreg"); break;
        case TKey::ReadError: info.ReadError = ReadBool("read_error"); break;
        case TKey::Excluded:
          // A value that is not a string, such as false or null, does not mark the entry as
          // excluded.
          if (In.PeekAfterSpace() != '"') {
            SkipValue();
            break;
          }
          ReadString(nullptr);  // "pattern", "otherfs", "kernfs", ...: kept, counted as empty
          info.Excluded = true;
          break;
        case TKey::Other: SkipValue();
      }
      const int c = In.PeekAfterSpace();
      In.Next();
      if (c == '}') break;
      if (c != ',') Fail(c < 0 ? EndsEarly : "',' or '}' expected in an entry");
    }
  }
  // Can be checked only here, since the name may be the last key.
  if (!info.HasName) FailAt(start, "an entry without a name");
}

TFileEntry* TNcduReader::Add(TFileEntry* parent, const TInfo& info, bool folder) {
  TEntryFields fields;
  // The root gets the number reserved for it and every other entry the next free one, so no two
  // entries of an import share a number.
  fields.RecordNumber = parent ? NextRecord++ : ntfs::records::Root;
  fields.ParentRef = parent ? parent->RecordNumber() : 0;
  fields.Parent = parent;
  fields.Flags =
      (folder ? FlagDirectory : 0) | (info.ReadError ? FlagUnreadable : 0) | (info.Excluded ? FlagExcluded : 0);
  fields.Attributes = (folder ? AttrDirectory : 0) | (info.NotRegular ? AttrReparsePoint : 0);
  // An excluded item counts as empty even if the export gives it an "asize", and so does a folder,
  // whose own figure is not taken over.
  fields.SetSize(folder || info.Excluded ? 0 : info.Size);
  // Without an "mtime" the entry gets DateTime1601; converting the default Time of 0 would show
  // 1970 as though the export had said so.
  fields.Modified = info.HasTime ? UnixSecondsToDateTime(info.Time) : DateTime1601;
  // Points into info.Name, whose contents are replaced by the next ReadInfo.
  fields.Name = info.Name.data();
  fields.NameLength = static_cast<uint16_t>(info.Name.size());
  ++(folder ? FoldersSeen : FilesSeen);
  if (info.Excluded) ++Files.ExcludedItems;
  TFileEntry* entry = Files.AddEntry(fields);
  if (Files.CollectDiskSizes && !folder && !info.Excluded) Files.SetDiskSize(entry, info.DiskSize);
  // An inode of 0 stands for none given, so such files get no link identity.
  if (Files.CollectLinks && !folder && info.Inode) Files.LinkIdentities.emplace(entry, TLinkIdentity{0, info.Inode});
  return entry;
}

void TNcduReader::Report() {
  if (!OnProgress) return;
  const uint64_t size = In.Size();
  OnProgress(size ? static_cast<int>(100.0 * In.Offset() / size) : 0, FilesSeen, FoldersSeen);
}

void TNcduReader::Run() {
  SkipByteOrderMark();
  Expect('[', "not an ncdu export: '[' expected");
  const uint64_t major = ReadUnsigned("the major version", MaxVersion);
  // Fails before the metadata is read, so a file of another major version is named as such and not
  // reported as malformed.
  if (major != 1)
    throw TEngineError(Path + " is an ncdu export of major version " + std::to_string(major) +
                       ", which Tarvelo does not read (it reads version 1)");
  Expect(',', "',' expected");
  ReadUnsigned("the minor version", MaxVersion);
  Expect(',', "',' expected");
  if (In.PeekAfterSpace() != '{') FailOrEnded("the metadata object expected");
  SkipValue();
  Expect(',', "',' expected");
  Expect('[', "the root folder expected");
  ReadInfo(Info, true);
  // Room for about as many entries as the file can hold (pages not used are never touched).
  Files.Entries.reserve(std::min<uint64_t>(In.Size() / 64 + 16, uint64_t(1) << 26));
  TFileEntry* root = Add(nullptr, Info, true);
  const bool drive = Info.Name.size() >= 2 && Info.Name[1] == u':';
  Files.PathSeparator = drive ? u'\\' : u'/';
  Folders.assign(1, root);
  // The root's own bracket was taken above, so Folders starts with one open array. In
  // [{"name":"/"},{"name":"a"},[{"name":"b"}]] a goes under the root, b is added there and pushed,
  // the first ] pops b, and the second pops the root and ends the loop.
  while (!Folders.empty()) {
    int c = In.PeekAfterSpace();
    In.Next();
    if (c == ']') {
      Folders.pop_back();
      continue;
    }
    if (c != ',') Fail(c < 0 ? EndsEarly : "',' or ']' expected");
    c = In.PeekAfterSpace();
    if (c == '{') {
      ReadInfo(Info, false);
      Add(Folders.back(), Info, false);
    } else if (c == '[') {
      In.Next();
      ReadInfo(Info, false);
      Folders.push_back(Add(Folders.back(), Info, true));
    } else {
      FailOrEnded("an entry or a folder expected");
    }
    if ((FilesSeen + FoldersSeen) % ProgressEvery == 0) {
      // Looked at once every 65536 entries. Returning here is no error: the table keeps what was
      // added, and the rest of the file is not checked.
      if (Cancelled) return;
      Report();
    }
  }
  // Elements a later minor version may add after the root folder.
  while (In.PeekAfterSpace() == ',') {
    In.Next();
    SkipValue();
  }
  Expect(']', "']' expected at the end");
  if (In.PeekAfterSpace() >= 0) Fail("more bytes after the end of the export");
  Report();
}
}  // namespace

// Wants an optional byte order mark, then "[", digits and a comma: [1,2,{ passes, ["a" does not.
// The number itself is not judged, so an export of another major version gets as far as Run and
// its message.
bool LooksLikeNcduExport(const char* head, size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(head);
  const unsigned char* const end = p + size;
  if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
  auto skipSpace = [&] {
    while (p < end && IsSpace(*p)) ++p;
  };
  skipSpace();
  if (p == end || *p++ != '[') return false;
  skipSpace();
  const unsigned char* digits = p;
  while (p < end && *p >= '0' && *p <= '9') ++p;
  if (p == digits) return false;
  skipSpace();
  // The comma must lie within the size bytes given: a head cut off after "[1" is not recognised.
  return p < end && *p == ',';
}

// Opening here makes a missing or unreadable file fail at construction, before any table is
// involved.
TNcduImport::TNcduImport(const std::string& path) : Path(path), File(std::make_unique<TReadOnlyFile>()) {
  if (!File->Open(path)) throw TEngineError("Cannot open file \"" + path + "\": " + File->Error());
}

// Defined where TReadOnlyFile is a complete type, as unique_ptr needs to delete it.
TNcduImport::~TNcduImport() = default;

void TNcduImport::Fill(TFileTable& table, const std::atomic<bool>& cancelled, const TProgressEvent& onProgress) {
  // A default until Run has seen the root's name and chosen the separator.
  table.PathSeparator = u'/';
  table.DiskSizesKnown = table.CollectDiskSizes;
  table.LinksKnown = table.CollectLinks;
  // The file is read once: it is closed however the import ends.
  const std::unique_ptr<TReadOnlyFile> file = std::move(File);
  // The move above leaves File null, so a second Fill ends here.
  if (!file) throw TEngineError("The scan source is not open");
  TNcduReader(table, *file, Path, cancelled, onProgress).Run();
}

}  // namespace tarvelo
