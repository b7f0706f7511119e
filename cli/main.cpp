// tarvelo-cli: the engine without a window, for scripts, benchmarks and checks.
#include <cstdio>
#include <ctime>
#include <memory>

#include "ChangeTree.h"
#include "Console.h"
#include "DiffOutput.h"
#include "DumpWriter.h"
#include "Export.h"
#include "FileList.h"
#include "MftScan.h"
#include "NcduExport.h"
#include "Options.h"
#include "Output.h"
#include "SafeWriter.h"
#include "SourceKind.h"
#include "StatsOutput.h"
#include "TextConv.h"
#include "Treemap.h"
#include "TreeOrder.h"
#include "Upcase.h"
#include "platform/Drives.h"
#include "platform/NewFile.h"

using namespace tarvelo;
using namespace tarvelo::cli;

namespace {

int Fail(std::string message) {
  // Whatever went wrong, the message says something about it.
  if (message.empty() || message.back() == ' ') message += "unknown error";
  WriteText(stderr, "tarvelo-cli: " + message + "\n");
  return 1;
}

// What the scan left out on purpose, as counts; the entries carry the mark.
void WriteLeftOut(std::FILE* out, const TFileTable& table) {
  if (const size_t n = table.OtherFileSystems.size())
    WriteText(out, "tarvelo-cli: " + std::to_string(n) + (n == 1 ? " folder" : " folders") +
                       " on another file system not read\n");
  if (const uint64_t n = table.ExcludedItems)
    WriteText(out, "tarvelo-cli: " + std::to_string(n) + (n == 1 ? " item" : " items") + " excluded\n");
}

// Runs the scan of source; progress goes to standard error only when it is a terminal.
std::unique_ptr<TNTFS_FILES> RunScan(const std::string& source, const TOptions& options) {
  auto engine = CreateEngine(source, options.Kind, options.Scan);
  engine->CollectDiskSizes = options.SizesOnDisk;
  engine->CollectLinks = options.LinksOnce;
  if (IsTerminal(stderr)) {
    engine->OnProgress = [](int percent, uint64_t entries, uint64_t folders) {
      std::fprintf(stderr, "\rScanning... %3d%%  %llu entries, %llu folders", percent,
                   static_cast<unsigned long long>(entries), static_cast<unsigned long long>(folders));
    };
  }
  engine->Scan();
  if (engine->OnProgress) std::fprintf(stderr, "\r\033[K");
  if (engine->Failed) throw TEngineError("Error: " + engine->ErrorMessage);
  // An MFT source that gives no table at all is not an empty volume: it is no volume.
  if (const std::string none = engine->EmptyResultError(source); !none.empty()) throw TEngineError(none);
  if (const uint64_t n = engine->UnreadableFolders)
    WriteText(stderr, "tarvelo-cli: " + std::to_string(n) + (n == 1 ? " folder" : " folders") + " could not be read\n");
  WriteLeftOut(stderr, *engine);
  if (!options.SizesOnDisk) engine->ComputeTotals(false);
  else if (!engine->MeasureSizes(true)) throw TEngineError("Error: " + source + " gives no sizes on disk");
  if (options.LinksOnce && !engine->CountLinksOnce())
    throw TEngineError("Error: " + source + " does not tell which names are links of one file");
  if (engine->TotalsSaturated)
    WriteText(stderr, "tarvelo-cli: some folder totals exceed the largest countable size and show that size instead\n");
  return engine;
}

// The serial number of an MFT source's volume; 0 for other sources and for dumps.
uint64_t VolumeSerial(const TNTFS_FILES& engine) {
  const TMftScan* mft = engine.SourceAs<TMftScan>();
  return mft ? mft->VolumeData.VolumeSerialNumber : 0;
}

int WriteOutput() {
  // A write that failed while the buffer was flushed on the way leaves only the error mark,
  // and perhaps its code.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const TOsError error = LastStreamError();
  return Fail(std::string("Cannot write the output") + (error ? ": " + error.Text() : ""));
}

int Diff(const TOptions& options) {
  auto oldScan = RunScan(options.Source, options);
  auto newScan = RunScan(options.NewSource, options);
  const bool byRecord = MatchesRecords(*oldScan, *newScan, VolumeSerial(*oldScan), VolumeSerial(*newScan));
  const TTableComparison comparison = CompareTables(*oldScan, *newScan, {byRecord});
  const auto lines = ListChanges(comparison, {options.MinChange, options.Depth, options.Top});
  WriteDiff(stdout, comparison, *oldScan, *newScan, lines, options);
  return WriteOutput();
}

int Execute(const TOptions& options) {
  if (options.Command == TCommand::DumpMft) {
    DumpMftFile(options.Source, options.Output);
    return 0;
  }
  if (options.Command == TCommand::Drives) {
    WriteDrives(stdout, ReadDrives());
    return std::fflush(stdout) == 0 ? 0 : Fail("Cannot write the output");
  }
  // The export's target is checked before the scan, which may take long; its temporary file
  // is made after it, so that a scan of the folder that takes the export does not list it.
  if (options.Command == TCommand::Treemap && !TreemapAvailable())
    return Fail("treemap is not available in this build");
  const bool toFile =
      (options.Command == TCommand::Export || options.Command == TCommand::Treemap) && !options.Output.empty();
  if (toFile) TSafeWriter::Check(options.Output, StatPath(options.Source));
  if (options.Command == TCommand::Diff) return Diff(options);
  auto engine = RunScan(options.Source, options);
  switch (options.Command) {
    case TCommand::Scan:
      SortTreeOrder(engine->Entries);
      WriteScan(stdout, *engine, options);
      break;
    case TCommand::Files: {
      const TFileSearch search(ToUtf16(options.Search));
      WriteFiles(stdout, *engine, SelectLargestFiles(*engine, search, options.MatchName, options.Max).Files, options);
      break;
    }
    case TCommand::Export: {
      std::unique_ptr<TSafeWriter> exportFile;
      if (toFile) exportFile = std::make_unique<TSafeWriter>(options.Output, StatPath(options.Source));
      std::FILE* out = exportFile ? exportFile->Stream() : stdout;
      if (options.Format == TFormat::Ncdu) WriteNcduExport(*engine, out, {TARVELO_VERSION, std::time(nullptr)});
      else WriteFileList(*engine, out);
      if (exportFile) exportFile->Commit();
      break;
    }
    case TCommand::Treemap: {
      TSafeWriter picture(options.Output, StatPath(options.Source));
      WriteTreemapPng(*engine, options.Root, options.Width, options.Height, picture.Stream());
      picture.Commit();
      break;
    }
    case TCommand::Types:
    case TCommand::Ages: {
      TStatisticsRequest request;
      request.Types = options.Command == TCommand::Types;
      request.Ages = !request.Types;
      request.NowUnixSeconds = std::time(nullptr);
      const TFileStatistics statistics = BuildFileStatistics(*engine, request);
      if (request.Types) WriteTypes(stdout, *engine, statistics, options);
      else WriteAges(stdout, statistics, options);
      break;
    }
    case TCommand::DumpMft:
    case TCommand::Drives:
    case TCommand::Diff: break;
  }
  return WriteOutput();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  std::vector<char*> utf8Argv;
  for (std::string& a : arguments) utf8Argv.push_back(a.data());
  std::string error;
  const auto options = ParseOptions(static_cast<int>(utf8Argv.size()), utf8Argv.data(), error);
  if (!options) {
    WriteText(stderr, "tarvelo-cli: " + error + "\n" + UsageText);
    return 2;
  }
  InitUpcaseTable(ProgramFolder());
  try {
    return Execute(*options);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
