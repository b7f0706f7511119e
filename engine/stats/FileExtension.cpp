/*
 * Finds the extension in a name and gives its two forms: FoldExtension's key, for comparing and
 * counting, and LowerAscii's text, for showing. Both ExtensionOf overloads apply the same tests,
 * so how a name is stored does not change its extension.
 */
#include "FileExtension.h"

#include "Upcase.h"

namespace tarvelo {

std::u16string_view ExtensionOf(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return {};
  // "x.tar.gz" has 8 units and its last dot at 5, so the length is 8 - 5 - 1 = 2: "gz".
  const size_t length = name.size() - dot - 1;
  if (length == 0 || length > MaxExtensionLength) return {};
  return name.substr(dot + 1);
}

std::u16string_view ExtensionOf(TNameView name, char16_t* buffer) {
  if (name.Wide()) return ExtensionOf(std::u16string_view(name.Utf16(), name.size()));
  const std::string_view latin(reinterpret_cast<const char*>(name.Latin()), name.size());
  const size_t dot = latin.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const size_t length = latin.size() - dot - 1;
  if (length == 0 || length > MaxExtensionLength) return {};
  for (size_t i = 0; i < length; ++i) buffer[i] = name.Latin()[dot + 1 + i];
  return {buffer, length};
}

size_t FoldExtension(std::u16string_view extension, char16_t* key) {
  // Units past the limit are cut, so longer texts with the same first 16 units share a key.
  const size_t length = extension.size() < MaxExtensionLength ? extension.size() : MaxExtensionLength;
  for (size_t i = 0; i < length; ++i) key[i] = UpcaseTable[extension[i]];
  return length;
}

std::u16string LowerAscii(std::u16string_view extension) {
  std::u16string text(extension);
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return text;
}

}  // namespace tarvelo
