#pragma once
// Text colours that stay readable on whatever palette the desktop gives: a colour too close to
// the background it is drawn on (grey names of hidden items on the grey selection, say, or the
// light text of a dark palette on a light bar) is shaded towards black or white until it stands
// out by MinTextContrast.
#include <QColor>
#include <QPalette>

namespace tarvelo {

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white), by their
// relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);
inline constexpr double MinTextContrast = 3.0;

// colour itself when it stands out from background, else the shade of it nearest to it that
// does (towards black on light backgrounds, towards white on dark ones).
QColor ReadableOn(const QColor& colour, const QColor& background);

// Whether the palette's text is drawn light on a dark base.
bool IsDarkPalette(const QPalette& palette);
// The colour t of the way from one colour to another (0: from, 1: to).
QColor Blend(const QColor& from, const QColor& to, double t);

}  // namespace tarvelo
