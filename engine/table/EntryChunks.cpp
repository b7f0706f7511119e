/*
 * Gives memory blocks small numbers and keeps each block's address under its number in a global
 * array. Entry blocks and name blocks have their own arrays and numbers but share one lock. A
 * removed number is given to a later block, so nothing may still use it by then.
 */
#include "EntryChunks.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "EngineError.h"

namespace tarvelo::entry_chunks {

uintptr_t EntryBlockAt[MaxEntryChunks + 1];
uintptr_t NameBlockAt[MaxNameBlocks + 1];

namespace {

// The numbers free for reuse and the next one never used, for one kind of block.
struct TNumbers {
  std::vector<uint32_t> Free;
  // Numbers start at 1 and reach the limit itself, hence the arrays' one extra element.
  uint32_t Next = 1;
};

std::mutex& DirectoryLock() {
  static std::mutex lock;
  return lock;
}

uint32_t Add(uintptr_t* at, uint32_t limit, TNumbers& numbers, void* block, const std::string& what) {
  std::lock_guard<std::mutex> hold(DirectoryLock());
  uint32_t number;
  if (!numbers.Free.empty()) {
    number = numbers.Free.back();
    numbers.Free.pop_back();
  } else {
    // Thrown before anything changes, so a failed call uses up no number.
    if (numbers.Next > limit) throw TEngineError(what);
    number = numbers.Next++;
  }
  at[number] = reinterpret_cast<uintptr_t>(block);
  return number;
}

void Remove(uintptr_t* at, TNumbers& numbers, uint32_t number) {
  std::lock_guard<std::mutex> hold(DirectoryLock());
  at[number] = 0;
  numbers.Free.push_back(number);
}

TNumbers EntryNumbers, NameNumbers;

}  // namespace

uint32_t AddEntryBlock(void* block) {
  const uint32_t number = Add(EntryBlockAt, MaxEntryChunks, EntryNumbers, block,
                              "Too many files: the file tables hold at most " +
                                  std::to_string(uint64_t(MaxEntryChunks) * ChunkEntries) + " entries");
  // The block also carries its own number, so it must already have room at that offset; memcpy
  // needs no alignment there.
  std::memcpy(static_cast<unsigned char*>(block) + BlockNumberOffset, &number, sizeof number);
  return number;
}

uint32_t AddNameBlock(void* block) {
  return Add(NameBlockAt, MaxNameBlocks, NameNumbers, block,
             "Too many files: the file tables hold at most 32 GiB of names");
}

void RemoveEntryBlock(uint32_t number) { Remove(EntryBlockAt, EntryNumbers, number); }
void RemoveNameBlock(uint32_t number) { Remove(NameBlockAt, NameNumbers, number); }

}  // namespace tarvelo::entry_chunks
