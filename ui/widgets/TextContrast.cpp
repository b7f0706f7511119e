/*
 * Measures contrast with the WCAG formulas and uses it to adjust text colours: ReadableOn blends a
 * colour towards black or white until ContrastRatio reaches MinTextContrast.
 */
#include "TextContrast.h"

#include <cmath>

namespace tarvelo {

namespace {

// Undoes the sRGB curve for a channel from 0 to 1, since the luminance weights apply to linear
// light.
double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

}  // namespace

// A t of 0 gives from and 1 gives to; alpha is not carried over.
QColor Blend(const QColor& from, const QColor& to, double t) {
  auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

// The order of the arguments does not matter; black and white give 1.05 / 0.05 = 21.
double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background) {
  if (ContrastRatio(colour, background) >= MinTextContrast) return colour;
  const double lb = Luminance(background);
  // The side with more room: black can give (lb + 0.05) / 0.05, white 1.05 / (lb + 0.05).
  const QColor target = (lb + 0.05) * (lb + 0.05) > 0.05 * 1.05 ? QColor(Qt::black) : QColor(Qt::white);
  // Bisects for the smallest sufficient blend. high moves only to blends that pass, so it is the
  // one returned; if none passes, it stays 1 and the result is the target itself.
  double low = 0, high = 1;
  for (int step = 0; step < 16; ++step) {
    const double mid = (low + high) / 2;
    (ContrastRatio(Blend(colour, target, mid), background) >= MinTextContrast ? high : low) = mid;
  }
  return Blend(colour, target, high);
}

bool IsDarkPalette(const QPalette& palette) {
  return Luminance(palette.color(QPalette::Base)) < Luminance(palette.color(QPalette::Text));
}

}  // namespace tarvelo
