#include "FileExtension.h"

#include "Upcase.h"

namespace tarvelo {

std::u16string_view ExtensionOf(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return {};
  const size_t length = name.size() - dot - 1;
  if (length == 0 || length > MaxExtensionLength) return {};
  return name.substr(dot + 1);
}

size_t FoldExtension(std::u16string_view extension, char16_t* key) {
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
