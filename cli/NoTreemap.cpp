// The treemap command of builds without a PNG writer (Windows).
#include "Treemap.h"

namespace tarvelo::cli {

bool TreemapAvailable() { return false; }

void WriteTreemapPng(TNTFS_FILES&, const std::string&, int, int, std::FILE*) {
  throw TEngineError("treemap is not available in this build");
}

}  // namespace tarvelo::cli
