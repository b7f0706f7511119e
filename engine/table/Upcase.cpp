/*
 * Keeps the one process-wide case table and compares names through it. The table is filled with
 * the ASCII default during static initialisation, and later loads overwrite it in place without a
 * lock. Both comparisons read it unit by unit on every call, so a replaced table changes the order
 * of names already sorted.
 */
#include "Upcase.h"

#include <cstdint>
#include <vector>

#include "platform/File.h"

namespace tarvelo {

namespace {
struct TDefaultFill {
  TDefaultFill() { SetDefaultUpcaseTable(); }
};
}  // namespace

char16_t UpcaseTable[65536];
static TDefaultFill DefaultFill;

void SetDefaultUpcaseTable() {
  for (unsigned i = 0; i < 65536; ++i) UpcaseTable[i] = static_cast<char16_t>(i);
  for (unsigned c = 'a'; c <= 'z'; ++c) UpcaseTable[c] = static_cast<char16_t>(c - 'a' + 'A');
}

bool LoadUpcaseFile(const std::string& path) {
  TReadOnlyFile file;
  if (!file.Open(path)) return false;
  // One byte more than a table needs, so that a longer file yields 131073 bytes and fails the size
  // check instead of passing cut off.
  std::vector<unsigned char> bytes(UpcaseTableBytes + 1);
  if (file.ReadAt(0, bytes.data(), bytes.size()) != UpcaseTableBytes) return false;
  for (size_t i = 0; i < 65536; ++i) UpcaseTable[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return true;
}

void InitUpcaseTable(const std::string& programFolder) {
  std::string path = programFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  if (!LoadUpcaseFile(path + "upcase.dat")) SetDefaultUpcaseTable();
}

int CompareNames(const char16_t* a, const char16_t* b) {
  static const char16_t empty = 0;
  if (!a) a = &empty;
  if (!b) b = &empty;
  for (;; ++a, ++b) {
    const int ua = UpcaseTable[*a], ub = UpcaseTable[*b];
    // Both values lie in 0..65535, so the difference cannot overflow an int: "a" against "B" gives
    // 65 - 66 = -1.
    if (ua != ub) return ua - ub;
    // A damaged table may map a letter to what the end of a name maps to: neither name is read
    // beyond its end, and the shorter one still sorts first.
    if (*a == 0 || *b == 0) return *a == *b ? 0 : (*a == 0 ? -1 : 1);
  }
}

int CompareNames(TNameView a, TNameView b) {
  for (size_t i = 0;; ++i) {
    // Past its end a view reads as zero, which makes its length and an embedded zero end a name
    // alike.
    const char16_t ca = i < a.size() ? a[i] : 0, cb = i < b.size() ? b[i] : 0;
    const int ua = UpcaseTable[ca], ub = UpcaseTable[cb];
    if (ua != ub) return ua - ub;
    if (ca == 0 || cb == 0) return ca == cb ? 0 : (ca == 0 ? -1 : 1);
  }
}

}  // namespace tarvelo
