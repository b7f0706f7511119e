#include "IniStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tarvelo {

namespace {

bool IsSectionHeader(const QString& trimmed) {
  return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

bool IsComment(const QString& trimmed) {
  return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

QString KeyOf(const QString& line) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.left(eq).trimmed();
}

}  // namespace

bool TIniStore::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    Lines.clear();
    return false;
  }
  LoadFromText(QString::fromUtf8(file.readAll()));
  return true;
}

void TIniStore::LoadFromText(const QString& text) {
  QString normalised = text;
  normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  Lines = normalised.split(QLatin1Char('\n'));
  while (!Lines.isEmpty() && Lines.last().trimmed().isEmpty()) Lines.removeLast();
}

QString TIniStore::ToText() const {
  return Lines.isEmpty() ? QString() : Lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool TIniStore::SaveToFile(const QString& fileName) const {
  if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) return false;
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(ToText().toUtf8());
  return file.commit();
}

TIniStore::TKeyLine TIniStore::Find(const QString& section, const QString& key) const {
  TKeyLine found;
  bool inSection = false;
  for (qsizetype i = 0; i < Lines.size(); ++i) {
    const QString trimmed = Lines[i].trimmed();
    if (IsSectionHeader(trimmed)) {
      if (inSection) break;  // the section ended without the key
      inSection = trimmed.mid(1, trimmed.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
      if (inSection) found.SectionEnd = i + 1;
      continue;
    }
    if (!inSection || trimmed.isEmpty() || IsComment(trimmed)) continue;
    found.SectionEnd = i + 1;
    if (KeyOf(Lines[i]).compare(key, Qt::CaseInsensitive) == 0) {
      found.Line = i;
      return found;
    }
  }
  return found;
}

std::optional<QString> TIniStore::Value(const QString& section, const QString& key) const {
  const TKeyLine found = Find(section, key);
  if (found.Line < 0) return std::nullopt;
  const QString& line = Lines[found.Line];
  return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void TIniStore::SetValue(const QString& section, const QString& key, const QString& value) {
  const TKeyLine found = Find(section, key);
  if (found.Line >= 0) {
    Lines[found.Line] = KeyOf(Lines[found.Line]) + QLatin1Char('=') + value;
  } else if (found.SectionEnd >= 0) {
    Lines.insert(found.SectionEnd, key + QLatin1Char('=') + value);
  } else {
    if (!Lines.isEmpty()) Lines.append(QString());
    Lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
    Lines.append(key + QLatin1Char('=') + value);
  }
}

QString TIniStore::ReadString(const QString& section, const QString& key, const QString& def) const {
  return Value(section, key).value_or(def);
}

int TIniStore::ReadInteger(const QString& section, const QString& key, int def, bool* ok) const {
  if (ok) *ok = true;
  const std::optional<QString> text = Value(section, key);
  if (!text) return def;
  if (text->isEmpty()) return 0;
  bool parsed = false;
  const int value = text->toInt(&parsed);
  if (parsed) return value;
  if (ok) *ok = false;
  return def;
}

std::optional<bool> TIniStore::ReadBool(const QString& section, const QString& key) const {
  const QString text = Value(section, key).value_or(QString()).toUpper();
  if (text == QLatin1String("TRUE") || text == QLatin1String("YES") || text == QLatin1String("Y")) return true;
  if (text == QLatin1String("FALSE") || text == QLatin1String("NO") || text == QLatin1String("N")) return false;
  return std::nullopt;
}

void TIniStore::WriteInteger(const QString& section, const QString& key, int value) {
  SetValue(section, key, QString::number(value));
}

void TIniStore::WriteBool(const QString& section, const QString& key, bool value) {
  SetValue(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

}  // namespace tarvelo
