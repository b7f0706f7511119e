#pragma once
// Copies the MFT of an opened volume into a dump file: the bytes of $MFT's data stream in the
// order of its virtual clusters, exactly as long as the stream.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "EngineError.h"
#include "MftScan.h"
#include "platform/OsError.h"

namespace tarvelo {

// What a dump reports while it copies, and how it is stopped; called after every chunk, on
// the dump's thread.
struct TDumpHooks {
  std::function<void(uint64_t written, uint64_t total)> Progress;
  std::function<bool()> Cancelled;
  // Why a write to the stream failed, where the caller knows it better than the C library's
  // last code (a TSafeWriter's stream).
  std::function<TOsError()> WriteError;
};

// Raised when the Cancelled hook answered true.
class TDumpCancelled : public TEngineError {
public:
  TDumpCancelled() : TEngineError("The MFT dump was canceled") {}
};

// The source must be a volume's (TMftScan::ForVolume) that has not scanned yet. Raises
// TEngineError when the volume cannot be read or the stream cannot be written.
void DumpMftData(const TMftScan& volume, std::FILE* out, const TDumpHooks& hooks = {});

// The dump command: the volume's MFT into `target`, replaced only when the whole dump has been
// written (see TSafeWriter). Raises TEngineError when the volume cannot be opened or read or
// the file cannot be written, TDumpCancelled when it was cancelled; the target is then as it
// was. The process's case table is left alone.
void DumpMftFile(const std::string& volume, const std::string& target, const TDumpHooks& hooks = {});

}  // namespace tarvelo
