/*
 * Builds file and folder names by random choice from word tables, numbers and hex digits, and
 * derives the variants a folder needs: a numbered copy, a shortened name, a short DOS name and a
 * hash key that ignores case. The makers clear their output and append parts to it through TName,
 * whose Add ignores units past 255. The same generator state and arguments give the same name,
 * which lets a caller make a name again instead of storing it. Adding, dropping or reordering a
 * random draw therefore changes the names that come out.
 */
#include "Names.h"

#include <iterator>

namespace tarvelo::synthetic {

namespace {

constexpr const char* Words[] = {
    "config",    "data",     "report",     "image",     "photo",    "backup",   "setup",    "install",  "update",
    "log",       "cache",    "temp",       "user",      "project",  "document", "invoice",  "draft",    "final",
    "notes",     "readme",   "index",      "main",      "test",     "build",    "release",  "debug",    "module",
    "package",   "resource", "settings",   "profile",   "archive",  "export",   "import",   "library",  "plugin",
    "driver",    "service",  "system",     "network",   "client",   "server",   "manager",  "helper",   "utils",
    "common",    "core",     "base",       "font",      "icon",     "theme",    "style",    "script",   "source",
    "header",    "template", "sample",     "example",   "demo",     "music",    "video",    "movie",    "song",
    "album",     "track",    "scan",       "letter",    "contract", "budget",   "schedule", "meeting",  "presentation",
    "thumbnail", "preview",  "screenshot", "wallpaper", "chrome",   "firefox",  "office",   "windows",  "microsoft",
    "adobe",     "steam",    "game",       "save",      "level",    "texture",  "model",    "shader",   "sound",
    "locale",    "lang",     "runtime",    "framework", "native",   "assembly", "policy",   "security", "storage",
    "history",   "session",  "bookmark",   "download",  "upload",   "desktop",  "startup",  "shell",    "explorer",
    "control",   "panel",    "printer",    "keyboard",  "display",  "audio",    "media",    "player",   "viewer",
    "editor",    "compiler", "linker",     "parser",    "loader",   "handler",  "worker",   "queue",    "event",
    "message",   "mail",     "calendar",   "contact",   "account",  "login",    "password", "token",    "certificate",
    "key",       "store",    "share",      "public",    "private",  "local",    "remote",   "sync",     "cloud",
    "drive",     "disk",     "volume",     "partition", "format",   "cluster",  "record",   "entry",    "table",
    "row",       "column",   "chart",      "graph",     "summary",  "overview", "analysis", "result",   "output",
    "input",     "raw",      "processed",  "old",       "new",      "copy",     "tmp"};

constexpr const char16_t* UnicodeWords[] = {
    u"Überblick", u"Lösung", u"Straße",   u"café",    u"naïve",  u"résumé",    u"Ångström", u"Grüße",
    u"Zürich",    u"façade", u"señor",    u"año",     u"niño",   u"Документы", u"Отчёт",    u"фото",
    u"Музыка",    u"Проект", u"Загрузки", u"Рабочий", u"写真",   u"資料",      u"報告書",   u"音楽",
    u"ファイル",  u"データ", u"設定",     u"사진",    u"문서",   u"음악",      u"καλημέρα", u"Έγγραφα",
    u"مستند",     u"صور",    u"תמונות",   u"Ελλάδα",  u"Kraków", u"Łódź",      u"Škoda",    u"Ørsted"};

// Outside the basic plane (surrogate pairs) and a few inside it.
constexpr const char16_t* Emoji[] = {u"\U0001F4F7", u"\U0001F3B5", u"\u2713", u"\u2605", u"\U0001F389", u"été"};

constexpr const char* ShortStems[] = {"a",   "x",   "ab", "q1", "tmp", "new", "out", "bin",
                                      "run", "foo", "Z9", "db", "#",   "_",   "~1",  "x64"};
constexpr const char* SystemPrefixes[] = {"api-ms-win-", "msvc", "Microsoft.", "wd", "nt", "win", "d3d"};
constexpr const char* CopyPrefixes[] = {"Copy of ", "~$", "$", "._", "."};
constexpr const char* FolderWords[] = {
    "en-US", "de-DE",   "fr-FR",        "ja-JP",       "x64",     "x86",       "bin",      "obj",   "lib",
    "src",   "include", "node_modules", "__pycache__", ".git",    "assets",    "Release",  "Debug", "Cache",
    "Logs",  "Temp",    "AppData",      "Local",       "Roaming", "Documents", "Pictures", "Music", "Downloads"};
constexpr const char* Architectures[] = {"amd64", "x86", "wow64", "msil"};

// The table's size is deduced from the array type, so a table can grow without a change here,
// though its picks then come out differently.
template <class T, size_t N>
T Pick(TRng& rng, T (&table)[N]) {
  return table[rng.Below(N)];
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Casing 0 leaves the word as it is in the table, 1 capitalises its first letter and 2 the whole
// word.
void AddWord(TName& out, const char* word, int casing) {
  for (size_t i = 0; word[i]; ++i) {
    const char16_t c = char16_t(word[i]);
    out.Add(casing == 2 || (casing == 1 && i == 0) ? Upper(c) : c);
  }
}

// One to three words, joined in one of the ways people join them.
void AddWords(TRng& rng, TName& out, int lo = 1, int hi = 3) {
  // Relative weights of one, two and three words. The clamp below moves the excess to the nearest
  // bound: with hi = 2, two words get 35 + 10 = 45 of 100.
  static constexpr double CountWeights[] = {55, 35, 10};
  int n = 1 + int(rng.Weighted(CountWeights, 3));
  n = n < lo ? lo : n > hi ? hi : n;
  static constexpr double SepWeights[] = {30, 20, 15, 15, 5, 15};
  // A 0 means no separator. Index 3 runs the words together as in "configdata", while index 5 also
  // forces casing 1 and gives "ConfigData".
  static constexpr char16_t Seps[] = {u'_', u'-', u' ', 0, u'.', 0};
  const size_t sep = rng.Weighted(SepWeights, 6);
  // Drawn even when sep already decides the casing, so the number of draws does not depend on it.
  // Otherwise 15 % of names are capitalised, 3 % are all upper case and the rest stay lower case.
  const double r = rng.Uniform();
  const int casing = sep == 5 ? 1 : r < 0.15 ? 1 : r < 0.18 ? 2 : 0;
  for (int i = 0; i < n; ++i) {
    if (i && Seps[sep]) out.Add(Seps[sep]);
    AddWord(out, Pick(rng, Words), casing);
  }
}

// Cuts two 64-bit numbers into groups of 8, 4, 4, 4 and 12 digits. AddHex writes the lowest digits
// of its value, so the shifts bring the wanted bits down and the higher ones need no masking. The
// braced form is also the upper-case one.
void AddGuid(TRng& rng, TName& out, bool braces) {
  const uint64_t a = rng.Next(), b = rng.Next();
  if (braces) out.Add(u'{');
  out.AddHex(a >> 32, 8, braces);
  out.Add(u'-');
  out.AddHex(a >> 16, 4, braces);
  out.Add(u'-');
  out.AddHex(a, 4, braces);
  out.Add(u'-');
  out.AddHex(b >> 48, 4, braces);
  out.Add(u'-');
  out.AddHex(b, 12, braces);
  if (braces) out.Add(u'}');
}

void AddHexName(TRng& rng, TName& out, int lo, int hi) {
  const int n = int(rng.Range(lo, hi));
  // One random number supplies at most 16 hex digits, so longer names are made in pieces: 38
  // digits come out as 16, 16 and 6.
  for (int i = 0; i < n; i += 16) out.AddHex(rng.Next(), n - i < 16 ? n - i : 16, false);
}

void AddPhotoStem(TRng& rng, uint64_t sequence, TName& out) {
  const double r = rng.Uniform();
  if (r < 0.5) {
    out.Add("IMG_");
    // Wraps within four digits and skips zero: sequence 0 gives IMG_0001, 9998 gives IMG_9999 and
    // 9999 starts again at IMG_0001.
    out.AddNumber(1 + sequence % 9999, 4);
  } else if (r < 0.7) {
    out.Add("DSC");
    out.AddNumber(1 + sequence % 99999, 5);
  } else if (r < 0.9) {
    out.Add("PXL_2023");
    out.AddNumber(rng.Range(1, 12), 2);
    // Days stop at 28, so that the date exists whatever month was drawn.
    out.AddNumber(rng.Range(1, 28), 2);
    out.Add(u'_');
    out.AddNumber(rng.Range(0, 235959), 6);
    out.AddNumber(rng.Range(0, 999), 3);
  } else {
    AddWords(rng, out);
    out.Add(u' ');
    out.AddNumber(rng.Range(1, 300));
  }
}

void AddUnicodeStem(TRng& rng, TName& out) {
  if (rng.Chance(0.08)) {
    out.Add(Pick(rng, Emoji));
    out.Add(u' ');
  }
  out.Add(Pick(rng, UnicodeWords));
  if (rng.Chance(0.4)) {
    static constexpr char16_t Seps[] = {u' ', u'_', u'-'};
    out.Add(Seps[rng.Below(3)]);
    AddWords(rng, out, 1, 1);
  }
}

// Photo and cache files have their own forms, and half of the system files get a prefixed one. For
// the rest a single draw r is compared with rising limits, so the share of a form is the gap
// between its limit and the one before: GUIDs get 0.72 - 0.70, or 2 %. Moving one limit changes
// the shares on both sides of it.
void AddStem(TRng& rng, TGroup group, uint64_t sequence, TName& out) {
  if (group == Photo) return AddPhotoStem(rng, sequence, out);
  if (group == Cache) {
    if (rng.Chance(0.8)) return AddHexName(rng, out, 8, 38);
    out.Add("f_");
    return out.AddHex(rng.Next(), 6, false);
  }
  if (group == System && rng.Chance(0.5)) {
    out.Add(Pick(rng, SystemPrefixes));
    // The words go to a separate buffer first, because AddWords may join them with spaces, which
    // are dropped here. Other separators stay.
    TName words;
    AddWords(rng, words, 1, 2);
    for (unsigned i = 0; i < words.Length; ++i)
      if (words.Units[i] != u' ') out.Add(words.Units[i]);
    return;
  }
  const double r = rng.Uniform();
  if (r < 0.46) return AddWords(rng, out);
  if (r < 0.62) {
    AddWords(rng, out, 1, 2);
    // Weights out of 9 for "name42", "name-4", "name_v1.2.3" and "name (2)".
    static constexpr double Forms[] = {4, 2, 2, 1};
    switch (rng.Weighted(Forms, 4)) {
      case 0: return out.AddNumber(rng.Range(0, 99));
      case 1: out.Add(u'-'); return out.AddNumber(rng.Range(1, 9));
      case 2:
        out.Add("_v");
        out.AddNumber(rng.Range(0, 9));
        out.Add(u'.');
        out.AddNumber(rng.Range(0, 20));
        out.Add(u'.');
        return out.AddNumber(rng.Range(0, 99));
      default:
        out.Add(" (");
        out.AddNumber(rng.Range(1, 5));
        return out.Add(u')');
    }
  }
  if (r < 0.70) return AddHexName(rng, out, 8, 32);
  if (r < 0.72) return AddGuid(rng, out, rng.Chance(0.5));
  if (r < 0.79) {
    out.Add(Pick(rng, ShortStems));
    if (rng.Chance(0.3)) out.AddNumber(rng.Range(0, 9));
    return;
  }
  if (r < 0.85) {
    out.AddNumber(rng.Range(1998, 2024));
    out.Add(u'-');
    out.AddNumber(rng.Range(1, 12), 2);
    out.Add(u'-');
    out.AddNumber(rng.Range(1, 28), 2);
    out.Add(u' ');
    return AddWords(rng, out, 1, 2);
  }
  if (r < 0.89) {
    out.Add(Pick(rng, CopyPrefixes));
    return AddWords(rng, out, 1, 2);
  }
  if (r < 0.97) return AddUnicodeStem(rng, out);
  // Long descriptive names; now and then one as long as NTFS allows (titles of saved pages).
  const int words = rng.Chance(0.03) ? 60 : int(rng.Range(3, 7));
  // The limit is tested before a word is added, so the name can run past it by a space and one
  // word; TName cuts at 255 units. The ordinary three to seven words stay far below that.
  const unsigned limit = words == 60 ? unsigned(rng.Range(120, 250)) : TName::Max;
  for (int i = 0; i < words && out.Length < limit; ++i) {
    if (i) out.Add(u' ');
    AddWord(out, Pick(rng, Words), 0);
  }
}

// Trailing spaces and dots are not kept by Windows; an empty name gets a letter.
void Clean(TName& name) {
  while (name.Length && (name.Units[name.Length - 1] == u' ' || name.Units[name.Length - 1] == u'.')) --name.Length;
  // Reached also by a name made up entirely of dots and spaces, which the loop above strips to
  // nothing.
  if (name.Length == 0) name.Add(u'x');
}

// Accepts letters in upper case only, so callers pass the character through Upper first. The dot
// is not in the set, which is how a second dot makes a long name invalid as a DOS name.
bool IsDosCharacter(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return true;
  for (const char* s = "!#$%&'()-@^_`{}~"; *s; ++s)
    if (c == char16_t(*s)) return true;
  return false;
}

}  // namespace

void MakeFileName(TRng& rng, TGroup group, uint64_t sequence, TName& out) {
  out.Clear();
  const TGroupInfo& info = GroupInfo(group);
  // Holds the weights of one group, so a group may have at most 24 extensions.
  double weights[24];
  for (size_t i = 0; i < info.ExtensionCount; ++i) weights[i] = info.Extensions[i].Weight;
  const char* ext = info.Extensions[rng.Weighted(weights, info.ExtensionCount)].Text;
  AddStem(rng, group, sequence, out);
  if (*ext) {
    // Leaves room for the dot and eight units of extension, cutting the stem to 246. Without this,
    // Add would silently drop the end of the extension from a very long name.
    Shorten(out, TName::Max - 1 - 8);
    out.Add(u'.');
    out.Add(ext);
  }
  Clean(out);
}

// Folders of a component store get an architecture, one to three words, a four-part version and 16
// hex digits. That form ends in a hex digit, so it returns without the final Clean. Other folders
// share one draw among the forms below, as stems do in AddStem.
void MakeFolderName(TRng& rng, bool inComponentStore, TName& out) {
  out.Clear();
  if (inComponentStore) {
    out.Add(Pick(rng, Architectures));
    out.Add("_microsoft-windows-");
    for (int i = 0, n = int(rng.Range(1, 3)); i < n; ++i) {
      if (i) out.Add(u'-');
      AddWord(out, Pick(rng, Words), 0);
    }
    out.Add("_31bf3856ad364e35_");
    out.AddNumber(rng.Chance(0.5) ? 6 : 10);
    out.Add(".0.");
    out.AddNumber(rng.Range(17000, 22631));
    out.Add(u'.');
    out.AddNumber(rng.Range(1, 3000));
    out.Add("_none_");
    out.AddHex(rng.Next(), 16, false);
    return;
  }
  const double r = rng.Uniform();
  if (r < 0.55) {
    AddWords(rng, out, 1, 2);
  } else if (r < 0.67) {
    // The empty prefix gives a bare version such as "3.12.400".
    static constexpr const char* Prefixes[] = {"v", "", "version-", "r"};
    out.Add(Pick(rng, Prefixes));
    out.AddNumber(rng.Range(0, 12));
    out.Add(u'.');
    out.AddNumber(rng.Range(0, 30));
    out.Add(u'.');
    out.AddNumber(rng.Range(0, 999));
  } else if (r < 0.72) {
    AddGuid(rng, out, true);
  } else if (r < 0.80) {
    out.Add(Pick(rng, FolderWords));
  } else if (r < 0.86) {
    out.Add(Pick(rng, UnicodeWords));
    if (rng.Chance(0.4)) {
      out.Add(u' ');
      AddWord(out, Pick(rng, Words), 0);
    }
  } else if (r < 0.93) {
    AddWords(rng, out, 1, 2);
    out.Add(u' ');
    out.AddNumber(rng.Range(1998, 2024));
  } else {
    AddHexName(rng, out, 2, 12);
  }
  Clean(out);
}

// Puts the number before the extension: "report.txt" with k = 2 becomes "report (2).txt". `out`
// must be a different object from `name`, as it is cleared before the name is copied.
void WithSuffix(const TName& name, uint32_t k, TName& out) {
  TName suffix;
  suffix.Add(" (");
  suffix.AddNumber(k);
  suffix.Add(u')');
  const unsigned dot = name.ExtensionDot();
  const unsigned extension = name.Length - dot;
  unsigned stem = dot;
  // The stem gives way, not the number or the extension. For a 255-unit name ending in ".txt", "
  // (2)" leaves 255 - 4 - 4 = 247 units of stem.
  if (stem + suffix.Length + extension > TName::Max) stem = TName::Max - suffix.Length - extension;
  out.Clear();
  for (unsigned i = 0; i < stem; ++i) out.Add(name.Units[i]);
  out.Add(suffix);
  for (unsigned i = dot; i < name.Length; ++i) out.Add(name.Units[i]);
}

void Shorten(TName& name, unsigned max) {
  if (name.Length <= max) return;
  const unsigned dot = name.ExtensionDot();
  const unsigned extension = name.Length - dot;
  // With such a long extension there would be no room for a stem, so the name is simply cut at the
  // end.
  if (extension >= max) {
    name.Length = uint16_t(max);
  } else {
    const unsigned stem = max - extension;
    // Moves the extension left over the end of the stem. Since stem is less than dot, copying
    // forwards reads each unit before it is overwritten. With max = 10, "presentation.txt" has dot
    // 12 and extension 4, keeps 6 units of stem and becomes "presen.txt".
    for (unsigned i = 0; i < extension; ++i) name.Units[stem + i] = name.Units[dot + i];
    name.Length = uint16_t(max);
  }
  // A plain cut can leave a space or dot at the end, so the result may be shorter than max.
  Clean(name);
}

bool MakeDosName(const TName& longName, uint32_t index, TName& dos) {
  const unsigned dot = longName.ExtensionDot();
  // A stem of one to eight units and an extension of up to three, its dot being the fourth. An
  // empty name fails at dot >= 1, before Units[0] is read.
  bool valid = dot >= 1 && dot <= 8 && longName.Length - dot <= 4 && longName.Units[0] != u'.';
  bool upper = true;
  for (unsigned i = 0; i < longName.Length && valid; ++i) {
    const char16_t c = longName.Units[i];
    if (i == dot) continue;
    valid = IsDosCharacter(Upper(c));
    upper = upper && !(c >= u'a' && c <= u'z');
  }
  dos.Clear();
  if (valid) {
    // An upper-case name such as "README.TXT" serves as both names. "readme.txt" also fits the
    // limits but differs in case, so it gets "README.TXT" as a separate short name.
    if (upper) return false;
    for (unsigned i = 0; i < longName.Length; ++i) dos.Add(Upper(longName.Units[i]));
    return true;
  }
  // Two characters of the name, four hex digits and ~N, as Windows names the many files of a
  // folder that share their first letters.
  unsigned taken = 0;
  for (unsigned i = 0; i < dot && taken < 2; ++i) {
    const char16_t c = Upper(longName.Units[i]);
    if (IsDosCharacter(c)) dos.Add(c), ++taken;
  }
  if (taken == 0) dos.Add(u'_');
  // For "My long file.html" and index 1 the parts are "MY", 9E37, "~1" and ".HTM", together
  // MY9E37~1.HTM. The stem stays within eight: two letters, four digits, the tilde and one more
  // digit.
  dos.AddHex((index * 0x9E37u) & 0xFFFF, 4, true);  // odd factor: distinct for 65536 indexes
  dos.Add(u'~');
  // Changes once the four hex digits have run through all 65536 values; the remainder keeps it to
  // one digit from 1 to 9.
  dos.AddNumber(1 + (index >> 16) % 9);
  unsigned ext = 0;
  // Without an extension dot equals Length, so the loop does not run and no dot is added.
  for (unsigned i = dot + 1; i < longName.Length && ext < 3; ++i) {
    const char16_t c = Upper(longName.Units[i]);
    if (!IsDosCharacter(c)) continue;
    if (ext == 0) dos.Add(u'.');
    dos.Add(c), ++ext;
  }
  return true;
}

// Names that differ only in the case folded below get the same key. Two different names could in
// principle share a key too; TellNamesApart then gives a file or link a suffix it did not need,
// which still leaves the names distinct.
uint64_t NameKey(const TName& name) {
  uint64_t h = 0x84222325CBF29CE4ull ^ name.Length;
  for (unsigned i = 0; i < name.Length; ++i) {
    char16_t c = name.Units[i];
    // The ranges are code points with their capitals a fixed distance below: U+00E9 folds to
    // U+00C9, U+044F to U+042F, and U+0451 to U+0401 with the distance of 80. The excluded 0xF7 is
    // the division sign and 0x3C2 the final sigma, which have no capital at that distance.
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = char16_t(c - 32);
    else if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) c = char16_t(c - 32);
    else if (c >= 0x430 && c <= 0x44F) c = char16_t(c - 32);
    else if (c >= 0x450 && c <= 0x45F) c = char16_t(c - 80);
    h = Mix(h ^ c);
  }
  return h;
}

}  // namespace tarvelo::synthetic
