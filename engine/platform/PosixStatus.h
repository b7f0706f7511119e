#pragma once
// Inside the POSIX platform layer: a stat result as a TFileStatus.
#include <sys/stat.h>

#include "FileStatus.h"

namespace tarvelo {

TFileStatus StatusOf(const struct stat& st);

}  // namespace tarvelo
