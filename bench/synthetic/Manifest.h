#pragma once
// The manifest of a synthetic dump: every folder and file a scan must find, one line each, as
// tab-separated UTF-8 text:
//   kind (d or f), size, modified (FILETIME), attributes (hex), notes, path, further names...
// Paths are relative to the root and joined by '/'; the root's own line has an empty path.
// Notes: "-" or letters: h (names in other folders follow the path), a (the data lies in an
// extension record), x (the further names lie in an extension record), l (symbolic link),
// c (compressed), s (sparse).
#include <cstdio>

#include "Plan.h"

namespace tarvelo::synthetic {

void WriteManifest(const TPlan& plan, std::FILE* out);

}  // namespace tarvelo::synthetic
