#pragma once
// A file or block device opened read-only, with positioned reads.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvelo {

class TReadOnlyFile {
 public:
  TReadOnlyFile() = default;
  ~TReadOnlyFile() { Close(); }
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

  // False on failure, with the system's text for the error in Error().
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return Fd >= 0; }
  // Size in bytes (of a block device: its capacity); 0 when unknown.
  uint64_t Size() const;
  bool IsBlockDevice() const;
  // Reads up to count bytes at offset, retrying short reads; returns the bytes read, which is
  // less than count at the end of the file or after a read error (see Error()).
  size_t ReadAt(uint64_t offset, void* dest, size_t count);
  const std::string& Error() const { return LastError; }

 private:
  int Fd = -1;
  std::string LastError;
};

// The system's text for an errno value.
std::string SystemErrorText(int error);

}  // namespace tarvelo
