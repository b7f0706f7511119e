#pragma once
// The extension of a file name, as the statistics count it: the text after the last dot, when
// that dot neither starts the name (".bashrc") nor ends it ("name."), and the text is no longer
// than MaxExtensionLength units (a longer tail is a name's part, not a type). Extensions are
// compared case-insensitively through the case table.
#include <cstddef>
#include <string>
#include <string_view>

#include "EntryName.h"

namespace tarvelo {

constexpr size_t MaxExtensionLength = 16;

// The extension as it is spelt in the name; empty when the name has none.
std::u16string_view ExtensionOf(std::u16string_view name);
// The same of a table name; a one-byte name's extension is widened into buffer, which has
// room for MaxExtensionLength units.
std::u16string_view ExtensionOf(TNameView name, char16_t* buffer);

// The form under which spellings of one extension are counted together: every unit through the
// case table. Writes at most MaxExtensionLength units to key and returns how many.
size_t FoldExtension(std::u16string_view extension, char16_t* key);

// How an extension is shown: a-z for A-Z, everything else as spelt.
std::u16string LowerAscii(std::u16string_view extension);

}  // namespace tarvelo
