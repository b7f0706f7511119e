#pragma once
// A file or block device opened read-only, with positioned reads.
#include <cstddef>
#include <cstdint>
#include <string>
#ifdef _WIN32
#include <mutex>
#endif

#include "FileStatus.h"
#include "OsError.h"

namespace tarvelo {

class TReadOnlyFile {
public:
  TReadOnlyFile() = default;
  ~TReadOnlyFile() { Close(); }
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

  // False on failure, with the system's text for the error in Error(). Only regular files and
  // block devices open; opening never blocks (a FIFO is refused at once).
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return Handle != -1; }
  // Size in bytes (of a block device: its capacity); 0 when unknown.
  uint64_t Size() const;
  bool IsBlockDevice() const;
  // What is open: its kind and identity.
  TFileStatus Status() const;
  // Reads up to count bytes at offset, retrying short reads; returns the bytes read, which is
  // less than count at the end of the file (Error() empty) or after a read error (its text in
  // Error()). One thread at a time (on Windows the reads move the handle's file pointer).
  size_t ReadAt(uint64_t offset, void* dest, size_t count);
  // ReadAt for several threads at once (also beside ReadAt on another thread): the error's
  // text goes to `error` (cleared first) instead of Error(). Where the system reads through
  // the handle's file pointer, the reads take turns.
  size_t ReadShared(uint64_t offset, void* dest, size_t count, std::string& error);
  const std::string& Error() const { return LastError; }

  // The file system's own answers about the NTFS volume open here, where it has them (Windows:
  // FSCTL_GET_NTFS_VOLUME_DATA's 96-byte record, and one file record as
  // FSCTL_GET_NTFS_FILE_RECORD gives it: its 8-byte reference, 4-byte length, then its bytes
  // with the fixups applied). False where the system has no such service or refuses it.
  bool QueryNtfsVolumeData(void* reply, size_t size);
  bool QueryNtfsFileRecord(uint64_t record, void* reply, size_t size);

private:
  intptr_t Handle = -1;  // a descriptor, or a Windows handle (INVALID_HANDLE_VALUE is -1)
#ifdef _WIN32
  bool Unbuffered = false;  // volumes: reads of whole aligned sectors only
  uint64_t Position = 0;    // where the handle's file pointer stands (UINT64_MAX: unknown)
  std::mutex PositionLock;  // held by every read: they all move the file pointer
  void* Bounce = nullptr;   // volumes: the aligned buffer of unaligned reads, under PositionLock
  size_t ReadLocked(uint64_t offset, uint8_t* dest, size_t count, unsigned long& error);
#endif
  std::string LastError;
};

// The fragment size of the file system that holds path (its allocation unit), or 0 when it
// cannot be told.
uint32_t FileSystemBlockSize(const std::string& path);

// The system's text for an errno value.
std::string SystemErrorText(int error);

}  // namespace tarvelo
