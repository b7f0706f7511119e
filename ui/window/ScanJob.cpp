#include "ScanJob.h"

#include "FileGroupSizes.h"
#include "LocalPath.h"
#include "TreeOrder.h"
#include "platform/Memory.h"

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace tarvelo {

namespace {

// The raw read goes past the file system's cache: what it wrote last must be on the disk.
void SyncFileSystem(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

std::unique_ptr<TNTFS_FILES> NewEngine(const TScanRequest& request) {
  const std::string bytes = PathBytes(request.Path);
  if (request.Kind == TSourceKind::Volume && request.SyncFirst) SyncFileSystem(bytes);
  return CreateEngine(bytes, request.Kind, {request.StayOnFileSystem, request.Exclude});
}

}  // namespace

void RunScan(const TScanRequest& request, TScanResult& result, TBackgroundJob& job) {
  try {
    result.Engine = NewEngine(request);
    TNTFS_FILES& engine = *result.Engine;
    // Kept whatever the option: the Size on Disk column and the switch between measures read them.
    engine.CollectDiskSizes = true;
    engine.CollectLinks = true;
    if (request.EngineCreated) request.EngineCreated(engine);
    // A progress callback that the hook installed (tests hold a scan in one) still hears every report.
    engine.OnProgress = [&job, also = std::move(engine.OnProgress)](int percent, uint64_t count1, uint64_t count2) {
      if (also) also(percent, count1, count2);
      job.PostProgress(percent);
    };
    job.SetCancelHook([&engine] { engine.Cancel(); });

    const auto start = std::chrono::steady_clock::now();
    engine.Scan();
    result.ScanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.StoppedEarly = engine.Cancelled;
    job.SetCancelHook({});
    engine.OnProgress = nullptr;
    if (engine.Failed) throw TEngineError(engine.ErrorMessage);
    if (const std::string none = engine.EmptyResultError(PathBytes(request.Path)); !none.empty())
      throw TEngineError(none);
    job.PostProgress(100);
    // What the scan freed (its listings and buffers) and what its table does not use, before
    // the model is built beside it.
    ReleaseFreedMemory();
    engine.ReleaseUnusedStorage();

    const auto results = std::chrono::steady_clock::now();
    if (!request.SizesOnDisk || !engine.MeasureSizes(true)) engine.ComputeTotals(false);
    if (request.LinksOnce) engine.CountLinksOnce();
    job.PostStatus(QStringLiteral("Sorting file list..."));
    SortTreeOrder(engine.Entries);
    job.PostStatus(QStringLiteral("Loading tree..."));
    result.Root = engine.Directories.Find(5);
    result.Folders = std::make_unique<TFolderModel>();
    result.Folders->Build(engine.Entries, result.Root);
    SumFileGroupOtherSizes(*result.Folders, engine);
    result.Folders->Sort(request.SortColumn, request.SortDescending);
    result.ResultsSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - results).count();
  } catch (const std::exception& e) {
    job.SetCancelHook({});
    result.Folders.reset();
    result.Engine.reset();
    result.Root = nullptr;
    result.Error = QString::fromUtf8(e.what());
    if (result.Error.isEmpty()) result.Error = QStringLiteral("The scan failed.");
  }
}

}  // namespace tarvelo
