#pragma once
// Puts the process-wide case table back as it was when the guard was made, however the test
// ends. Tests that change the table, or open a volume (which loads the volume's own table),
// make one first.
#include <cstring>
#include <vector>

#include "Upcase.h"

namespace tarvelo::test {

class TCaseTableGuard {
public:
  TCaseTableGuard() : Saved(UpcaseTable, UpcaseTable + 65536) {}
  ~TCaseTableGuard() { std::memcpy(UpcaseTable, Saved.data(), sizeof UpcaseTable); }
  TCaseTableGuard(const TCaseTableGuard&) = delete;
  TCaseTableGuard& operator=(const TCaseTableGuard&) = delete;

private:
  std::vector<char16_t> Saved;
};

}  // namespace tarvelo::test
