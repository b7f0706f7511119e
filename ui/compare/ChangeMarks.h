#pragma once
// How a change looks in the views: the Change column's text ("+1.2 MB", "-300 KB", empty for
// none) in the display unit, and each state's mark, a glyph and a colour, so that the state
// does not rest on the colour alone. The colours are shaded to stay readable on the cell's
// background, light or dark.
#include "TableCompare.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>

namespace tarvelo {

// Custom roles of both views' models while comparing: the row's state name ("grown", "new",
// ...; empty when not comparing) and its glyph.
inline constexpr int ChangeStateRole = Qt::UserRole + 40;
inline constexpr int ChangeGlyphRole = Qt::UserRole + 41;

QString ChangeText(int64_t change, const std::function<QString(uint64_t bytes)>& sizeText);
// The glyph of a state: grown ▲, shrunk ▼, new ✚, gone ✖, moved ➜; none for the same.
QString ChangeGlyph(TChangeState state);
// The colour of a state's mark and text on background; the text colour for the same.
QColor ChangeColour(TChangeState state, const QColor& text, const QColor& background);

}  // namespace tarvelo
