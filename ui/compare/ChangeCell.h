#pragma once
// The Change cell of both views: the state's glyph at the left, the signed change at the right,
// both in the state's colour.
#include "ChangeMarks.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace tarvelo {

void DrawChangeCell(QPainter* painter, const QStyleOptionViewItem& option, const QRect& textRect, TChangeState state,
                    const QString& text);

}  // namespace tarvelo
