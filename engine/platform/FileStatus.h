#pragma once
// What a path is, as the operating system says: its kind and identity, and its resolved form.
#include <cstdint>
#include <string>

namespace tarvelo {

enum class TFileKind { None, Folder, RegularFile, BlockDevice, CharacterDevice, Fifo, Socket, Other };

struct TFileStatus {
  TFileKind Kind = TFileKind::None;  // None: the status could not be read, see Error
  std::string Error;
  uint64_t Size = 0;         // of a regular file
  uint32_t Permissions = 0;  // the permission bits (0777 and the like)
  // Identity: two paths name the same file when both are equal.
  uint64_t Device = 0;
  uint64_t Inode = 0;
  // Of a block device: the device it stands for.
  unsigned DeviceMajor = 0;
  unsigned DeviceMinor = 0;

  bool Exists() const { return Kind != TFileKind::None; }
  bool SameFileAs(const TFileStatus& other) const {
    return Exists() && other.Exists() && Device == other.Device && Inode == other.Inode;
  }
};

// The status of what path names, following symbolic links.
TFileStatus StatPath(const std::string& path);
// The absolute path without links, "." or ".."; the path itself when it cannot be resolved.
std::string RealPath(const std::string& path);
// How a kind reads in a message: "a named pipe (FIFO)", "a character device", ...
inline const char* FileKindText(TFileKind kind) {
  switch (kind) {
    case TFileKind::None: return "nothing";
    case TFileKind::Folder: return "a folder";
    case TFileKind::RegularFile: return "a file";
    case TFileKind::BlockDevice: return "a block device";
    case TFileKind::CharacterDevice: return "a character device";
    case TFileKind::Fifo: return "a named pipe (FIFO)";
    case TFileKind::Socket: return "a socket";
    case TFileKind::Other: break;
  }
  return "a special file";
}

}  // namespace tarvelo
