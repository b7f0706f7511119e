#pragma once
// A small INI file held in memory. Unlike QSettings it keeps the file's lines as they are:
// keys that the file already holds keep their place, new keys are appended to their section,
// and a value such as "a,b,c" stays one string.
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvelo {

class TIniStore {
public:
  // An absent or unreadable file gives an empty store; the answer says whether it was read.
  bool LoadFromFile(const QString& fileName);
  void LoadFromText(const QString& text);
  QString ToText() const;
  // Writes the whole file (UTF-8), creating its folder; false when that fails.
  bool SaveToFile(const QString& fileName) const;

  std::optional<QString> Value(const QString& section, const QString& key) const;
  void SetValue(const QString& section, const QString& key, const QString& value);

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // Missing: def. Present but empty: 0. Not a number: def, and *ok is set to false.
  int ReadInteger(const QString& section, const QString& key, int def, bool* ok = nullptr) const;
  // "TRUE", "YES", "Y" / "FALSE", "NO", "N" in any case; anything else (or no key): nothing.
  std::optional<bool> ReadBool(const QString& section, const QString& key) const;

  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);

private:
  struct TKeyLine {
    qsizetype Line = -1;        // index into Lines, -1 when absent
    qsizetype SectionEnd = -1;  // where a new key of the section goes, -1 without section
  };
  TKeyLine Find(const QString& section, const QString& key) const;
  QStringList Lines;
};

}  // namespace tarvelo
