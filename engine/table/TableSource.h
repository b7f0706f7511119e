#pragma once
// What fills a file table: the MFT of a volume, image or dump (engine/ntfs), a folder tree
// listed (engine/folder), an ncdu export (engine/ncdu). A source is opened for one path when it
// is made, and fills one table once: what it holds open is closed when Fill returns.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "FileTable.h"

namespace tarvelo {

// Detect is no source's kind: it asks for the kind that the path's contents show.
enum class TSourceKind { Detect, Folder, Volume, Dump, Ncdu };

// percent from 0 to 100, and two counts that each source defines (entries and folders so far).
using TProgressEvent = std::function<void(int percent, uint64_t count1, uint64_t count2)>;

class TTableSource {
public:
  virtual ~TTableSource() = default;

  virtual TSourceKind Kind() const = 0;
  // The paths of the tables it fills name files that exist on this machine now (a folder
  // scan, a volume read at its mount point): only then can their items be opened, deleted or
  // looked up on disk.
  virtual bool HasLiveFiles() const { return false; }

  // Fills table, which ClearTable has emptied, and says how to read its paths. Looks at
  // cancelled as it goes and ends early once it is set, leaving what was read so far; calls
  // onProgress, when set, now and then. Raises TEngineError (or another std::exception) when
  // the source cannot be read; the table then holds what was read before.
  virtual void Fill(TFileTable& table, const std::atomic<bool>& cancelled, const TProgressEvent& onProgress) = 0;

  // After a Fill that ended normally but gave no entry: why such a table is no result, naming
  // source (the path as the user gave it); empty when it is one (an empty folder or export).
  virtual std::string EmptyResultError(const std::string& source) const {
    (void)source;
    return {};
  }
};

}  // namespace tarvelo
