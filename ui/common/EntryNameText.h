#pragma once
// A table name as a QString: a one-byte name is Latin-1, whose bytes are its code points.
#include <QString>

#include "EntryName.h"

namespace tarvelo {

inline QString ToQString(TNameView name) {
  const auto length = static_cast<qsizetype>(name.size());
  if (name.Wide()) return QString::fromUtf16(name.Utf16(), length);
  return QString::fromLatin1(reinterpret_cast<const char*>(name.Latin()), length);
}

}  // namespace tarvelo
