/*
 * Holds fixed tables that give each content group its weighted extensions, median size, spread and
 * share of empty files, and looks them up by the group's number. AnyGroup turns a uniform number
 * into a group by walking a second table of weights. Both tables are indexed by TGroup, so their
 * rows must stay in the order of that enum.
 */
#include "Groups.h"

#include <iterator>

namespace tarvelo::synthetic {

namespace {

constexpr TExtension PhotoExt[] = {{"jpg", 60}, {"jpeg", 8}, {"png", 15}, {"heic", 6},
                                   {"cr2", 4},  {"gif", 3},  {"webp", 4}};
constexpr TExtension CodeExt[] = {{"c", 10}, {"cpp", 12}, {"h", 18}, {"hpp", 4}, {"py", 12}, {"js", 16},
                                  {"ts", 8}, {"java", 6}, {"cs", 6}, {"go", 3},  {"rs", 3},  {"o", 2}};
constexpr TExtension WebExt[] = {{"html", 15}, {"css", 12}, {"js", 25},   {"json", 20},
                                 {"svg", 10},  {"png", 10}, {"woff2", 4}, {"map", 4}};
constexpr TExtension SystemExt[] = {{"dll", 45},      {"exe", 8}, {"sys", 5}, {"mui", 15}, {"cat", 6},
                                    {"manifest", 10}, {"inf", 4}, {"pnf", 3}, {"dat", 4}};
constexpr TExtension DocsExt[] = {{"pdf", 25}, {"docx", 20}, {"xlsx", 12}, {"pptx", 6}, {"txt", 20},
                                  {"odt", 3},  {"rtf", 3},   {"md", 6},    {"csv", 5}};
constexpr TExtension MediaExt[] = {{"mp3", 35}, {"flac", 10}, {"mp4", 20}, {"mkv", 8},
                                   {"avi", 4},  {"wav", 6},   {"m4a", 10}, {"mov", 7}};
// Weights count relative to their table's sum, which need not be 100. Here they add up to 90, so
// the entry without an extension holds 45 of 90, or half.
constexpr TExtension CacheExt[] = {{"", 45},   {"tmp", 10}, {"bin", 10}, {"cache", 8},
                                   {"idx", 6}, {"pack", 3}, {"db", 5},   {"sqlite", 3}};
constexpr TExtension LogsExt[] = {{"log", 55}, {"txt", 15}, {"etl", 10}, {"evtx", 5}, {"old", 5}, {"1", 5}, {"gz", 5}};
constexpr TExtension ArchiveExt[] = {{"zip", 35}, {"7z", 10}, {"rar", 8},  {"gz", 12},
                                     {"tar", 5},  {"iso", 2}, {"cab", 12}, {"msi", 16}};
constexpr TExtension MiscExt[] = {{"txt", 12}, {"xml", 12}, {"ini", 8}, {"lnk", 8}, {"dat", 8}, {"json", 10},
                                  {"", 10},    {"bak", 4},  {"cfg", 5}, {"ttf", 3}, {"bmp", 2}, {"url", 3},
                                  {"ps1", 2},  {"bat", 2},  {"reg", 1}, {"yml", 3}};
// Some of these extensions also occur in other tables (iso, 7z, mkv, bak), so an extension alone
// does not tell the group.
constexpr TExtension DiskImageExt[] = {{"vhdx", 20}, {"vmdk", 15}, {"iso", 20}, {"pak", 10},
                                       {"pst", 10},  {"mkv", 10},  {"7z", 10},  {"bak", 5}};

// Expands to the pointer and the count together, so a table can grow without a number to update
// elsewhere.
#define TARVELO_EXTENSIONS(table) table, std::size(table)
// Each row reads: extensions, their count, median size in bytes, sigma, share of empty files.
constexpr TGroupInfo Infos[GroupCount] = {
    {TARVELO_EXTENSIONS(PhotoExt), 1'800'000, 0.8, 0.002},   {TARVELO_EXTENSIONS(CodeExt), 3'500, 1.5, 0.03},
    {TARVELO_EXTENSIONS(WebExt), 6'000, 1.9, 0.02},          {TARVELO_EXTENSIONS(SystemExt), 60'000, 1.8, 0.005},
    {TARVELO_EXTENSIONS(DocsExt), 90'000, 1.8, 0.01},        {TARVELO_EXTENSIONS(MediaExt), 3'000'000, 1.2, 0.002},
    {TARVELO_EXTENSIONS(CacheExt), 12'000, 2.1, 0.06},       {TARVELO_EXTENSIONS(LogsExt), 20'000, 2.3, 0.08},
    {TARVELO_EXTENSIONS(ArchiveExt), 1'000'000, 1.6, 0.005}, {TARVELO_EXTENSIONS(MiscExt), 8'000, 2.5, 0.04},
    {TARVELO_EXTENSIONS(DiskImageExt), 4e9, 1.0, 0},
};
#undef TARVELO_EXTENSIONS

// Photo, Code, Web, System, Docs, Media, Cache, Logs, Archive, Misc (disk images are drawn apart)
constexpr double Share[GroupCount] = {4, 12, 12, 16, 8, 2, 10, 5, 2, 24, 0};

}  // namespace

// The group is used as an index without a check, so GroupCount itself must not be passed.
const TGroupInfo& GroupInfo(TGroup group) { return Infos[group]; }

// Subtracts the weights in turn until the rest drops below zero. They add up to 95, so 0.5 starts
// at 47.5; after Photo, Code, Web and System 3.5 is left, and Docs takes it below zero. DiskImage
// has weight 0 and is never picked.
TGroup AnyGroup(double uniform) {
  double total = 0;
  for (double s : Share) total += s;
  double x = uniform * total;
  for (int g = 0; g < GroupCount; ++g)
    if ((x -= Share[g]) < 0) return TGroup(g);
  // Reached when uniform is 1 or rounding leaves a remainder.
  return Misc;
}

}  // namespace tarvelo::synthetic
