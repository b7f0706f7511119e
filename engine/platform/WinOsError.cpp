/*
 * Gives Win32 error codes the engine's meanings: resource shortage, name already taken, or
 * readable text.
 */
#include <windows.h>

#include "OsError.h"
#include "WinText.h"

namespace tarvelo {

// Call it right after the failure: later Win32 calls may overwrite the code.
TOsError TOsError::Last() { return TOsError(static_cast<int>(::GetLastError())); }

bool TOsError::IsResourceShortage() const {
  return Code == ERROR_TOO_MANY_OPEN_FILES || Code == ERROR_NOT_ENOUGH_MEMORY || Code == ERROR_OUTOFMEMORY ||
         Code == ERROR_NO_SYSTEM_RESOURCES;
}

bool TOsError::IsAlreadyExists() const { return Code == ERROR_FILE_EXISTS || Code == ERROR_ALREADY_EXISTS; }

std::string TOsError::Text() const { return WinErrorText(static_cast<DWORD>(Code)); }

}  // namespace tarvelo
