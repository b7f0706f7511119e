// make_synthetic_dump OUT.MFT --records N [--seed S] [--manifest FILE.tsv] [--threads T] [--sync]
//
// Writes a synthetic MFT dump of exactly N records: the system records of an NTFS volume, then
// folders and files of a realistic tree (see Shape.h, FileChoice.h), interleaved as a disk
// fills up, with deleted records, reused record numbers, hard links and attribute lists among
// them. The same seed gives the same bytes. Records are made in blocks on several threads and
// written with large positioned writes. Neither OUT nor the manifest may exist: both are
// written under temporary names and appear only when complete.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Manifest.h"
#include "Parallel.h"
#include "Plan.h"
#include "RecordMaker.h"
#include "SystemRecords.h"

using namespace tarvelo::synthetic;

namespace {

struct TOptions {
  std::string Out, Manifest;
  uint64_t Records = 0, Seed = 20241222;
  // hardware_concurrency may return 0 when the count is unknown, so the default is held between 1
  // and 8.
  unsigned Threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  bool Sync = false;
};

// Exits with 2, while failures during the run return 1 from main. It is called only while parsing,
// before there are temporary files to remove.
[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "make_synthetic_dump: %s\n"
               "usage: make_synthetic_dump OUT.MFT --records N [--seed S] [--manifest FILE.tsv] [--threads T] "
               "[--sync]\n",
               why);
  std::exit(2);
}

// strtoull reports overflow only through errno, which therefore has to be cleared first. It would
// also accept "-1" and wrap it to a huge value, hence the test for a minus sign. Trailing text as
// in "12k" leaves end short of the terminator and is refused.
uint64_t Number(const char* text, const char* what) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno || !*text || *end || *text == '-') Usage((std::string("not a number for ") + what + ": " + text).c_str());
  return v;
}

TOptions Parse(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Captures i by reference and advances it, so the loop steps over the value it took.
    auto value = [&](const char* what) {
      if (i + 1 >= argc) Usage((std::string(what) + " needs a value").c_str());
      return argv[++i];
    };
    if (a == "--records") o.Records = Number(value("--records"), "--records");
    else if (a == "--seed") o.Seed = Number(value("--seed"), "--seed");
    else if (a == "--manifest") o.Manifest = value("--manifest");
    else if (a == "--threads")
      o.Threads = unsigned(std::clamp<uint64_t>(Number(value("--threads"), "--threads"), 1, 256));
    else if (a == "--sync") o.Sync = true;
    else if (a.size() > 1 && a[0] == '-') Usage(("unknown option " + a).c_str());
    else if (o.Out.empty()) o.Out = a;
    else Usage("more than one output file");
  }
  if (o.Out.empty()) Usage("no output file");
  if (o.Records < 1000) Usage("--records must be at least 1000");
  if (o.Records > (1ull << 32)) Usage("--records must be at most 2^32");
  return o;
}

// Temporary files of this run, removed when it fails or is interrupted.
char TemporaryPaths[2][4096];

// Also runs inside a signal handler, so it keeps to unlink and fixed arrays, without allocating or
// taking locks. An empty slot means there is no file.
void RemoveTemporaries() {
  for (const char* p : TemporaryPaths)
    if (*p) ::unlink(p);
}

// Restoring the default action and raising the signal again lets the process end by that signal,
// so the caller sees the true cause.
void OnSignal(int sig) {
  RemoveTemporaries();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Owns a temporary file that gets its real name only in Commit. Destroying the object removes the
// temporary name in either case: without Commit the data goes with it, after Commit the target is
// a second link to the same file and stays. Objects alive at the same time need different slots.
class TOutput {
public:
  TOutput(const std::string& target, int slot) : Target(target), Slot(slot) {
    if (::access(target.c_str(), F_OK) == 0) throw std::runtime_error(target + " exists; will not replace it");
    const size_t cut = target.find_last_of('/');
    const std::string folder = cut == std::string::npos ? "" : target.substr(0, cut + 1);
    const std::string base = cut == std::string::npos ? target : target.substr(cut + 1);
    // The temporary file lies in the target's own folder because a hard link cannot cross file
    // systems. For "/data/a.mft" and process 42 it is "/data/.a.mft.42.tmp".
    Temporary = folder + "." + base + "." + std::to_string(::getpid()) + ".tmp";
    // Checked before the file is created, so the copy into the slot below fits with its
    // terminator.
    if (Temporary.size() >= sizeof TemporaryPaths[0]) throw std::runtime_error(target + ": path too long");
    Fd = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (Fd < 0) throw std::runtime_error("cannot create " + Temporary + ": " + std::strerror(errno));
    std::strcpy(TemporaryPaths[Slot], Temporary.c_str());
  }
  ~TOutput() {
    if (Fd >= 0) ::close(Fd);
    if (!Temporary.empty()) ::unlink(Temporary.c_str());
    TemporaryPaths[Slot][0] = 0;
  }
  int Descriptor() const { return Fd; }
  // pwrite takes its own offset and leaves the file position alone, so several threads can write
  // through one descriptor. Short writes continue where they stopped, interrupted ones are
  // repeated, and a write of 0 bytes is reported as a full disk.
  void WriteAt(const uint8_t* data, size_t size, uint64_t offset) const {
    while (size) {
      const ssize_t n = ::pwrite(Fd, data, size, off_t(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("cannot write " + Target + ": " + std::strerror(n < 0 ? errno : ENOSPC));
      data += n, size -= size_t(n), offset += uint64_t(n);
    }
  }
  // Gives the file its name; never over a file that appeared meanwhile.
  void Commit(bool sync) {
    if (sync && ::fdatasync(Fd) != 0) throw std::runtime_error("cannot write " + Target + ": " + std::strerror(errno));
    // Closing comes before linking, so an error reported only at close still keeps the target from
    // appearing.
    if (::close(Fd) != 0) throw std::runtime_error("cannot write " + Target + ": " + std::strerror(errno));
    Fd = -1;
    // link fails if the target exists, where rename would replace it.
    if (::link(Temporary.c_str(), Target.c_str()) != 0)
      throw std::runtime_error("cannot create " + Target + ": " + std::strerror(errno));
  }
  const std::string& TemporaryPath() const { return Temporary; }

private:
  std::string Target, Temporary;
  int Slot;
  int Fd = -1;
};

// A block of whole segments (or free records at the end) made by one thread at a time.
struct TChunk {
  // The range of records in the dump, which gives both the file offset and the buffer size.
  uint64_t FirstRecord = 0, Records = 0;
  // The range in the plan's segments; a chunk of free records has none.
  size_t FirstSegment = 0, Segments = 0;
  // Set for the first chunk, which starts with the system records and may hold segments after
  // them.
  bool System = false;
};

// A threshold for closing a chunk, not a limit on its size.
constexpr uint64_t ChunkRecords = 8192;

// A chunk is closed only when the next segment arrives and it already holds enough records, so
// segments are never split. A chunk at 8,000 records still takes a segment of 500 and closes at
// 8,500.
std::vector<TChunk> Chunks(const TPlan& plan) {
  std::vector<TChunk> chunks;
  TChunk c;
  c.System = true;
  c.Records = FirstUserRecord;
  for (size_t s = 0; s < plan.Segments.size(); ++s) {
    if (c.Records >= ChunkRecords) {
      chunks.push_back(c);
      c = TChunk{};
      c.FirstRecord = plan.Segments[s].FirstRecord;
      c.FirstSegment = s;
    }
    c.Records += plan.Segments[s].Records;
    c.Segments++;
  }
  chunks.push_back(c);
  // Free records can be cut anywhere: 20,000 of them give chunks of 8,192, 8,192 and 3,616.
  for (uint64_t r = plan.TailRecord; r < plan.Records; r += ChunkRecords)
    chunks.push_back({r, std::min(ChunkRecords, plan.Records - r), 0, 0, false});
  return chunks;
}

void WriteDump(const TPlan& plan, const TOptions& o) {
  TOutput out(o.Out, 0);
  const uint64_t bytes = plan.Records * RecordSize;
  // Reserves the space first, so a full disk shows up before the records are made. posix_fallocate
  // returns its error instead of setting errno. File systems that do not support it are let
  // through, and the file then grows as it is written.
  if (const int e = ::posix_fallocate(out.Descriptor(), 0, off_t(bytes)); e && e != EOPNOTSUPP && e != EINVAL)
    throw std::runtime_error("cannot write " + o.Out + ": " + std::strerror(e));
  const std::vector<TChunk> chunks = Chunks(plan);
  // Chunks can exceed ChunkRecords, so the buffers are sized for the largest one found.
  uint64_t largest = 0;
  for (const TChunk& c : chunks) largest = std::max(largest, c.Records);
  std::vector<std::unique_ptr<uint8_t[]>> buffers(o.Threads);
  std::vector<std::unique_ptr<TRecordMaker>> makers(o.Threads);
  for (unsigned t = 0; t < o.Threads; ++t) {
    buffers[t].reset(new uint8_t[largest * RecordSize]);
    makers[t] = std::make_unique<TRecordMaker>(plan);
  }
  // Each chunk has a fixed place in the file, so the order in which threads finish does not
  // matter. Buffer and maker belong to thread number t and are used again for its next chunk.
  ParallelFor(o.Threads, chunks.size(), [&](size_t i, unsigned t) {
    const TChunk& c = chunks[i];
    uint8_t* buffer = buffers[t].get();
    TRecordMaker& maker = *makers[t];
    if (c.System) maker.System(buffer);
    if (c.Segments == 0 && !c.System) maker.Free(c.FirstRecord, c.Records, buffer);
    for (size_t s = c.FirstSegment; s < c.FirstSegment + c.Segments; ++s)
      maker.Segment(s, buffer + (plan.Segments[s].FirstRecord - c.FirstRecord) * RecordSize);
    // The buffer is not cleared between chunks, so the calls above have to fill every record of
    // the range, or bytes of an earlier chunk would be written.
    out.WriteAt(buffer, c.Records * RecordSize, c.FirstRecord * RecordSize);
  });
  out.Commit(o.Sync);
}

void WriteManifestFile(const TPlan& plan, const std::string& target) {
  TOutput out(target, 1);
  // The stream gets a duplicate descriptor, so fclose flushes and closes that one while Commit
  // still has its own.
  std::FILE* f = ::fdopen(::dup(out.Descriptor()), "w");
  if (!f) throw std::runtime_error("cannot write " + target + ": " + std::strerror(errno));
  static char buffer[1 << 20];
  std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
  WriteManifest(plan, f);
  // The error flag has to be read before fclose, which ends the stream; fclose itself can still
  // fail on the last flush.
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) throw std::runtime_error("cannot write " + target + ": " + std::strerror(errno));
  out.Commit(false);
}

// The steady clock keeps the timings right if the system time is changed during the run.
double Since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The plan's figures do not include the system entries, so these are counted here and added to the
// three "scan" lines only.
void Summary(const TPlan& plan, double planSeconds, double writeSeconds, double manifestSeconds) {
  const TFigures& f = plan.Figures;
  uint64_t systemFiles = 0, systemFolders = 0, systemBytes = 0;
  for (const TSystemEntry& e : SystemEntries(plan)) {
    if (e.Folder) systemFolders++;
    else systemFiles++, systemBytes += e.Size;
  }
  std::printf("records: %" PRIu64 "\n", plan.Records);
  std::printf("in use: %" PRIu64 "\n", f.InUse);
  std::printf("deleted records: %" PRIu64 "\n", f.Deleted);
  std::printf("free records at the end: %" PRIu64 "\n", plan.Records - plan.TailRecord);
  std::printf("folders: %" PRIu64 "\n", f.Folders);
  std::printf("files: %" PRIu64 "\n", f.Files);
  std::printf("hard-linked files: %" PRIu64 "\n", f.HardLinked);
  std::printf("further hard-link names: %" PRIu64 "\n", f.ExtraNames);
  std::printf("attribute lists: %" PRIu64 "\n", f.AttrLists);
  std::printf("total logical size: %" PRIu64 "\n", f.LogicalBytes);
  std::printf("scan lists files: %" PRIu64 "\n", f.ListedFiles + systemFiles);
  std::printf("scan lists folders: %" PRIu64 "\n", f.ListedFolders + systemFolders);
  std::printf("scan total size: %" PRIu64 "\n", f.ListedBytes + systemBytes);
  std::printf("bytes written: %" PRIu64 "\n", plan.Records * RecordSize);
  std::printf("seconds: %.2f (plan %.2f, records %.2f, manifest %.2f)\n", planSeconds + writeSeconds + manifestSeconds,
              planSeconds, writeSeconds, manifestSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions o = Parse(argc, argv);
  // Installed before the first temporary file exists, so an interrupted run can clean up.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, OnSignal);
  try {
    // TOutput would refuse an existing manifest too, but only after the whole dump had been
    // written.
    if (!o.Manifest.empty() && ::access(o.Manifest.c_str(), F_OK) == 0)
      throw std::runtime_error(o.Manifest + " exists; will not replace it");
    const auto start = std::chrono::steady_clock::now();
    const TPlan plan = MakePlan(o.Seed, o.Records, o.Threads);
    const double planSeconds = Since(start);
    const auto written = std::chrono::steady_clock::now();
    WriteDump(plan, o);
    const double writeSeconds = Since(written);
    const auto listed = std::chrono::steady_clock::now();
    // By now the dump has its final name, so if the manifest fails the dump remains and the
    // program still returns 1.
    if (!o.Manifest.empty()) WriteManifestFile(plan, o.Manifest);
    Summary(plan, planSeconds, writeSeconds, o.Manifest.empty() ? 0.0 : Since(listed));
  } catch (const std::exception& e) {
    RemoveTemporaries();
    std::fprintf(stderr, "make_synthetic_dump: %s\n", e.what());
    return 1;
  }
  return 0;
}
