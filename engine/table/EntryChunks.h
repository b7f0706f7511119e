#pragma once
// 32-bit references to the file table's entries and names. Entries and names lie in large
// blocks aligned to their size; every block of the process has a number in a directory, so a
// reference is the block's number and a place in it, and reads back without knowing its table
// (an entry, or a copy of it, finds its parent and its name alone). A block's last 8 bytes hold
// its number, which is how a pointer to an entry finds its reference.
#include <cstddef>
#include <cstdint>

#include "platform/Memory.h"

namespace tarvelo {

class TFileEntry;

namespace entry_chunks {

constexpr size_t EntryBytes = 40;  // sizeof(TFileEntry), checked beside its definition
// Where an entry block keeps its number: its last 8 bytes.
constexpr size_t BlockNumberOffset = LargeBlockBytes - 8;
// Entry slots of a block; the block's number follows them.
constexpr uint32_t ChunkEntries = static_cast<uint32_t>(BlockNumberOffset / EntryBytes);
// Entry block numbers run from 1 (reference 0 is no entry) while number * ChunkEntries + slot
// fits 32 bits: a process holds up to this many blocks of entries at once.
constexpr uint32_t MaxEntryChunks = static_cast<uint32_t>((uint64_t(1) << 32) / ChunkEntries - 1);
// Name references: a 14-bit block number above the byte offset in the block (21 bits).
constexpr unsigned NameOffsetBits = 21;
constexpr uint32_t MaxNameBlocks = (uint32_t(1) << 14) - 1;
static_assert((size_t(1) << NameOffsetBits) == LargeBlockBytes);

// Each block's address by number; 0 for a number not in use (and for number 0).
extern uintptr_t EntryBlockAt[MaxEntryChunks + 1];
extern uintptr_t NameBlockAt[MaxNameBlocks + 1];

// Numbers a new block of entries or names, or raises TEngineError when every number is taken.
uint32_t AddEntryBlock(void* block);
uint32_t AddNameBlock(void* block);
void RemoveEntryBlock(uint32_t number);
void RemoveNameBlock(uint32_t number);

inline TFileEntry* EntryAt(uint32_t ref) {
  return reinterpret_cast<TFileEntry*>(EntryBlockAt[ref / ChunkEntries] + uintptr_t(ref % ChunkEntries) * EntryBytes);
}
// Only for an entry in a block of entries, or null.
inline uint32_t RefOf(const TFileEntry* e) {
  if (!e) return 0;
  const uintptr_t p = reinterpret_cast<uintptr_t>(e);
  const uintptr_t block = p & ~uintptr_t(LargeBlockBytes - 1);
  const uint32_t number = *reinterpret_cast<const uint32_t*>(block + BlockNumberOffset);
  return number * ChunkEntries + static_cast<uint32_t>((p - block) / EntryBytes);
}
inline const void* NameAt(uint64_t ref) {
  return reinterpret_cast<const void*>(NameBlockAt[ref >> NameOffsetBits] + (ref & (LargeBlockBytes - 1)));
}

}  // namespace entry_chunks

// A reference to an entry of a file table in 32 bits, used as the pointer it stands for (an
// entry's Parent). Takes only entries of a table, or null.
class TEntryRef {
public:
  TEntryRef& operator=(TFileEntry* e) {
    Ref = entry_chunks::RefOf(e);
    return *this;
  }
  operator TFileEntry*() const { return entry_chunks::EntryAt(Ref); }
  TFileEntry* operator->() const { return entry_chunks::EntryAt(Ref); }
  TFileEntry* Get() const { return entry_chunks::EntryAt(Ref); }
  uint32_t Code() const { return Ref; }
  void SetCode(uint32_t code) { Ref = code; }

private:
  uint32_t Ref = 0;
};

// A member of an entry list: a TEntryRef that a pointer converts to, as into a list of
// pointers.
class TEntryLink : public TEntryRef {
public:
  TEntryLink() = default;
  TEntryLink(TFileEntry* e) { TEntryRef::operator=(e); }
  TEntryLink(std::nullptr_t) {}
  using TEntryRef::operator=;
};

}  // namespace tarvelo
