#include <cerrno>
#include <cstring>

#include "OsError.h"

namespace tarvelo {

TOsError TOsError::Last() { return TOsError(errno); }

bool TOsError::IsResourceShortage() const { return Code == EMFILE || Code == ENFILE || Code == ENOMEM; }

bool TOsError::IsAlreadyExists() const { return Code == EEXIST; }

std::string TOsError::Text() const {
  char buffer[256];
  // The GNU variant returns the text, which may or may not be in buffer.
  return strerror_r(Code, buffer, sizeof buffer);
}

}  // namespace tarvelo
