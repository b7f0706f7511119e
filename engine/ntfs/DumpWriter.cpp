#include "DumpWriter.h"

#include <cstdio>
#include <memory>

#include "RunList.h"
#include "SafeWriter.h"
#include "Volume.h"
#include "platform/NewFile.h"

namespace tarvelo {

namespace {
constexpr size_t ChunkBytes = 16384;
}

void DumpMftData(const TMftScan& source, std::FILE* out, const TDumpHooks& hooks) {
  TVolume* volume = source.OpenVolume();
  if (!volume) throw TEngineError("Not an open NTFS volume");
  const uint64_t size = source.MftRecord.Size();
  const uint64_t clusterSize = volume->ClusterSize();
  // The complete run list: the MFT's runs may go on in extension records the scan does not
  // follow, and a dump must hold all of it.
  const std::vector<TDataRun>& runs = volume->FullMftRuns();
  std::vector<uint8_t> buffer(ChunkBytes);
  uint64_t written = 0;
  for (uint64_t c = 0; written < size;) {
    const TRunPosition at = ClusterOffset(runs, c, clusterSize);
    if (!at.Covered) break;
    uint64_t n = at.Left * clusterSize;
    if (written + n > size) n = size - written;
    for (uint64_t done = 0; done < n;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(ChunkBytes, n - done));
      volume->ReadExactly(at.Offset + done, buffer.data(), want, "the MFT");
      if (std::fwrite(buffer.data(), 1, want, out) != want) {
        const TOsError error = hooks.WriteError ? hooks.WriteError() : LastStreamError();
        throw TEngineError("Could not write the MFT dump" + (error ? ": " + error.Text() : std::string()));
      }
      done += want;
      if (hooks.Progress) hooks.Progress(written + done, size);
      if (hooks.Cancelled && hooks.Cancelled()) throw TDumpCancelled();
    }
    written += n;
    c += at.Left;
  }
  if (written < size)
    throw TEngineError("The MFT's runs end after " + std::to_string(written) + " of " + std::to_string(size) +
                       " bytes");
}

void DumpMftFile(const std::string& volumePath, const std::string& target, const TDumpHooks& hooks) {
  // The volume first: a volume that cannot be read leaves the target as it was. Its case
  // table would change how every name of the process compares, for nothing.
  auto source = TMftScan::ForVolume(volumePath, false);
  TSafeWriter out(target, source->OpenVolume()->SourceStatus());
  TDumpHooks withError = hooks;
  withError.WriteError = [&out] { return out.WriteError(); };
  DumpMftData(*source, out.Stream(), withError);
  out.Commit();
}

}  // namespace tarvelo
