#pragma once
// Paths of the local file system as text, kept lossless: a byte that is not UTF-8 is held as
// U+DC80 + byte (as the engine's names are) and turns back into that byte for the system.
#include <QString>
#include <string>

namespace tarvelo {

std::string PathBytes(const QString& path);
QString PathText(const std::string& bytes);
// Made absolute against the current folder, without "." and ".." parts, repeated or
// trailing separators.
QString CleanAbsolutePath(const QString& path);
bool IsDirectoryPath(const QString& path);

}  // namespace tarvelo
