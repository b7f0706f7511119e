#pragma once
// The files the engine writes (TSafeWriter): made new under a temporary name, written through
// a stdio stream, then renamed over their target or removed. While one exists, a process ended
// by SIGINT, SIGTERM or SIGHUP (where these still have their default action) removes it first;
// on Windows, so does one ended by Ctrl+C, Ctrl+Break or the closing of its console.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "OsError.h"

namespace tarvelo {

class TNewFile {
public:
  TNewFile();
  ~TNewFile();  // Discard()
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;

  // Creates path, which must not exist yet, with the given permission bits (less the process's
  // mask).
  TOsError Create(const std::string& path, uint32_t permissions);
  std::FILE* Stream() const { return File; }
  // Why the first write to Stream() that failed did; no error while none has.
  TOsError WriteError() const;
  // Gives the file these permission bits now and at the commit, instead of those of the file
  // it replaces (Linux; Windows has none to give).
  TOsError SetPermissions(uint32_t bits);
  // Forces the data to the disk, gives the file the owner, group and permission bits of the
  // regular file at target if there is one (as far as the system lets this process set them;
  // Linux; bits given by SetPermissions stay), closes it and renames it over target. On failure
  // the file is left for Discard.
  TOsError Commit(const std::string& target);
  // Closes and removes the file; nothing once it has been committed.
  void Discard();

private:
  struct TState;
  std::unique_ptr<TState> State;
  std::FILE* File = nullptr;
  std::string Path;
};

// The code that a failed write to a stdio stream left, read right after the failure: errno,
// on Windows the system's code that the C library kept. No error when it left none.
TOsError LastStreamError();

}  // namespace tarvelo
