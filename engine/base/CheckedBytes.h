#pragma once
// Little-endian reads from untrusted bytes (records, boot sectors, attribute values) that
// refuse to leave the buffer: every read of volume or dump bytes goes through one of these.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvelo {

class TBytes {
public:
  TBytes(const uint8_t* data, size_t size) : Data(data), Limit(size) {}
  size_t Size() const { return Limit; }
  // False when the field does not lie whole inside the buffer; a field that ends exactly at
  // its end is inside.
  template <class T>
  bool Get(uint64_t offset, T& value) const {
    if (offset > Limit || Limit - offset < sizeof(T)) return false;
    std::memcpy(&value, Data + offset, sizeof(T));
    return true;
  }
  // The `length` bytes at offset, or null when they do not lie whole inside the buffer.
  const uint8_t* At(uint64_t offset, uint64_t length) const {
    if (offset > Limit || Limit - offset < length) return nullptr;
    return Data + offset;
  }

private:
  const uint8_t* Data;
  size_t Limit;
};

}  // namespace tarvelo
