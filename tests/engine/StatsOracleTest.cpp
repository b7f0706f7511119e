// tarvelo-cli types and ages against what find and awk count in the same generated tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "AgeTable.h"
#include "DateTime.h"
#include "FileStatistics.h"
#include "TableBuilder.h"
#include "TestShell.h"

using namespace tarvelo;
using namespace tarvelo::test;
namespace fs = std::filesystem;

namespace {

// A time zone east of UTC without daylight saving, so that years turn before they do in UTC.
const std::string Zone = "TZ=XYZ-5 LC_ALL=C ";

// Names of every shape the extension rule tells apart; sizes and times spread over years and
// over the last months, some files a few hours before a new local year.
fs::path MakeTree() {
  const fs::path root = fs::temp_directory_path() / ("tarvelo-stats-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const char* names[] = {"a.TAR.GZ",
                         "b.tar.gz",
                         ".bashrc",
                         "name.",
                         "a..b",
                         "plain",
                         "x.Jpg",
                         "y.JPG",
                         "z.jpg",
                         "report 2.1 final",
                         "odd.\xff\xfe",
                         "long.abcdefghijklmnop",
                         "longer.abcdefghijklmnopq",
                         "v.iso",
                         "w.ISO",
                         "m.mp4",
                         ".hidden.txt",
                         "t.txt",
                         "u.TXT"};
  const time_t now = std::time(nullptr);
  unsigned n = 0;
  for (int folder = 0; folder < 7; ++folder) {
    const fs::path dir = root / ("d" + std::to_string(folder)) / (folder % 2 ? "deep" : "");
    fs::create_directories(dir);
    for (const char* name : names) {
      const fs::path file = dir / name;
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      EXPECT_GE(fd, 0) << file;
      EXPECT_EQ(::ftruncate(fd, off_t((n * 7919u) % 100000u)), 0);
      ::close(fd);
      // 2020-01-01T00:00Z less some hours: still 2019 in UTC, already 2020 five hours east.
      time_t when = n % 5 == 0   ? 1577836800 - 3600 * (n % 11)
                    : n % 5 == 1 ? now - 86400 * (n * 13 % 330)
                                 : 946684800 + time_t(n) * 86400 * 97;
      const timespec times[2] = {{when, 0}, {when, 0}};
      EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
      ++n;
    }
  }
  return root;
}

// key -> "files size", from lines "key<TAB>files<TAB>size..." of the CLI.
std::map<std::string, std::string> Columns(const std::string& out, int keyColumn, int filesColumn) {
  std::map<std::string, std::string> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::stringstream parts(line);
    for (std::string cell; std::getline(parts, cell, '\t');) cells.push_back(cell);
    if (line.back() == '\t') cells.push_back("");
    if (int(cells.size()) <= filesColumn + 1) continue;
    if (cells[size_t(filesColumn)] == "0") continue;
    rows[cells[size_t(keyColumn)]] = cells[size_t(filesColumn)] + " " + cells[size_t(filesColumn) + 1];
  }
  return rows;
}

std::map<std::string, std::string> Oracle(const fs::path& root, const std::string& program) {
  const TRun run = RunShell(Zone + "find " + Quote(root) + " -type f -printf '%f\\t%s\\t%TY\\t%TY-%Tm\\n' | " + Zone +
                            "awk -F'\\t' '" + program + "'");
  EXPECT_EQ(run.Status, 0);
  return Columns(run.Out, 0, 1);
}

TEST(StatsOracle, TypesAndYearsMatchFindAndAwk) {
  const fs::path root = MakeTree();
  // The last dot, neither first nor last, at most 16 bytes after it (the names are ASCII or
  // single bytes that stand for one unit each), A-Z lowered.
  const std::string extension =
      "{ n = $1; e = \"\"; for (i = length(n); i > 1; i--) if (substr(n, i, 1) == \".\") break;"
      "  if (i > 1 && i < length(n) && length(n) - i <= 16) e = tolower(substr(n, i + 1));"
      "  f[e]++; s[e] += $2 } END { for (e in f) print e \"\\t\" f[e] \"\\t\" s[e] }";
  const TRun types = RunShell(Zone + TARVELO_CLI + " types " + Quote(root) + " --format tsv");
  ASSERT_EQ(types.Status, 0) << types.Out;
  const auto counted = Columns(types.Out, 0, 2);
  EXPECT_EQ(counted, Oracle(root, extension));
  EXPECT_EQ(counted.size(), 10u) << types.Out;  // gz, none, b, jpg, "1 final", the odd bytes, the 16, iso, mp4, txt

  const TRun ages = RunShell(Zone + TARVELO_CLI + " ages " + Quote(root) + " --format tsv");
  ASSERT_EQ(ages.Status, 0) << ages.Out;
  std::map<std::string, std::string> years, months;
  for (const auto& [period, figures] : Columns(ages.Out, 0, 1)) (period.size() == 4 ? years : months)[period] = figures;
  EXPECT_GE(years.size(), 5u) << ages.Out;
  EXPECT_EQ(years, Oracle(root, "{ f[$3]++; s[$3] += $2 } END { for (y in f) print y \"\\t\" f[y] \"\\t\" s[y] }"));
  // The months the CLI lists, as find counts them.
  std::map<std::string, std::string> found =
      Oracle(root, "{ f[$4]++; s[$4] += $2 } END { for (m in f) print m \"\\t\" f[m] \"\\t\" s[m] }");
  std::map<std::string, std::string> listed;
  std::istringstream lines(ages.Out);
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 7 && line[4] == '-' && found.count(line.substr(0, 7)))
      listed[line.substr(0, 7)] = found[line.substr(0, 7)];
  EXPECT_EQ(months, listed);
  EXPECT_GE(months.size(), 6u);  // the tree has files in most of the last months
  fs::remove_all(root);
}

TEST(StatsOracle, MonthsEndWithNowsLocalMonth) {
  ::setenv("TZ", "XYZ-5", 1);
  ::tzset();
  TTable t;
  TFileEntry* root = t.Root();
  t.File(root, u"new-year.txt", 3, UnixSecondsToDateTime(1704049200));  // 2023-12-31T19:00Z: 2024-01-01 local
  t.File(root, u"old.txt", 5, UnixSecondsToDateTime(1704031200));       // 2023-12-31T14:00Z: still 2023
  t.File(root, u"unknown.txt", 7, DateTime1601);
  t.Engine().ComputeTotals(false);
  TStatisticsRequest request;
  request.NowUnixSeconds = 1710000000;  // 2024-03-09
  const TFileStatistics s = BuildFileStatistics(t.Engine(), request);
  ASSERT_EQ(s.Years.size(), 3u);
  EXPECT_EQ(PeriodText(s.Years[0]) + " " + std::to_string(s.Years[0].Size), "2023 5");
  EXPECT_EQ(PeriodText(s.Years[1]) + " " + std::to_string(s.Years[1].Size), "2024 3");
  EXPECT_EQ(PeriodText(s.Years[2]) + " " + std::to_string(s.Years[2].Size), "unknown 7");
  ASSERT_EQ(s.Months.size(), 12u);
  EXPECT_EQ(PeriodText(s.Months.front()), "2023-04");
  EXPECT_EQ(PeriodText(s.Months.back()), "2024-03");
  EXPECT_EQ(s.Months[8].Size, 5u);  // 2023-12
  EXPECT_EQ(s.Months[9].Size, 3u);  // 2024-01
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
