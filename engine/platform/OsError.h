#pragma once
// An error code of the operating system (errno here, a Win32 error code there), so that code
// above the platform layer can keep, test and show one without knowing which system it is.
#include <string>

namespace tarvelo {

class TOsError {
public:
  TOsError() = default;
  explicit TOsError(int code) : Code(code) {}
  // The calling thread's last error (errno; on Windows GetLastError).
  static TOsError Last();

  explicit operator bool() const { return Code != 0; }
  int Value() const { return Code; }
  // The process ran out of a resource (descriptors, memory) rather than meeting a file that
  // cannot be read.
  bool IsResourceShortage() const;
  // A file that was to be created new exists already.
  bool IsAlreadyExists() const;
  // The system's text for it.
  std::string Text() const;

private:
  int Code = 0;
};

}  // namespace tarvelo
