/*
 * Maps a change to its signed text, and a state to its glyph and colour. The size wording comes
 * from the caller's function, which receives the magnitude without a sign.
 */
#include "ChangeMarks.h"

#include "TextContrast.h"

namespace tarvelo {

QString ChangeText(int64_t change, const std::function<QString(uint64_t bytes)>& sizeText) {
  if (change == 0) return {};
  // Negated as unsigned, because the lowest int64_t has no positive counterpart: -300 gives 300,
  // and the minimum gives 2^63 without overflow.
  const uint64_t magnitude = change < 0 ? uint64_t(0) - uint64_t(change) : uint64_t(change);
  return (change < 0 ? QLatin1Char('-') : QLatin1Char('+')) + sizeText(magnitude);
}

QString ChangeGlyph(TChangeState state) {
  switch (state) {
    case TChangeState::Grown: return QStringLiteral("\u25B2");
    case TChangeState::Shrunk: return QStringLiteral("\u25BC");
    case TChangeState::New: return QStringLiteral("\u271A");
    case TChangeState::Gone: return QStringLiteral("\u2716");
    case TChangeState::Moved: return QStringLiteral("\u279C");
    case TChangeState::Same: break;
  }
  return {};
}

QColor ChangeColour(TChangeState state, const QColor& text, const QColor& background) {
  // Growth is what fills a disk: red; less is green; what is new amber, moved blue.
  QColor colour;
  switch (state) {
    case TChangeState::Grown: colour = QColor(0xC6, 0x28, 0x28); break;
    case TChangeState::Shrunk: colour = QColor(0x2E, 0x7D, 0x32); break;
    case TChangeState::New: colour = QColor(0xC7, 0x6A, 0x00); break;
    case TChangeState::Gone: colour = QColor(0x75, 0x75, 0x75); break;
    case TChangeState::Moved: colour = QColor(0x15, 0x65, 0xC0); break;
    // Returned as it is, without the shading against the background that the other states' colours
    // go through.
    case TChangeState::Same: return text;
  }
  return ReadableOn(colour, background);
}

}  // namespace tarvelo
