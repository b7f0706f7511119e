#pragma once
// How paths are written on this system.

namespace tarvelo {

#ifdef _WIN32
inline constexpr char16_t LocalPathSeparator = u'\\';
inline constexpr const char* PathSeparators = "\\/";  // both separate names
#else
inline constexpr char16_t LocalPathSeparator = u'/';
inline constexpr const char* PathSeparators = "/";
#endif

}  // namespace tarvelo
