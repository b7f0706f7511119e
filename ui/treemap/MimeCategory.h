#pragma once
// The category of an extension that the built-in list does not name, from the system's MIME
// database (shared-mime-info): asked once per extension by TTileCategories.
#include "TileCategory.h"

#include <string>

namespace tarvelo {

TTileCategory MimeCategory(const std::u16string& extension);

}  // namespace tarvelo
