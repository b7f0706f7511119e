#pragma once
// The window's stored placement: ShowCmd (1 normal, 3 maximised), Flags, PixelsPerInch,
// MinMaxPos and NormPos ("left,top,right,bottom" of the normal window's client area).
#include "IniStore.h"

#include <QRect>
#include <QWidget>
#include <optional>

namespace tarvelo {

struct TWindowPlacement {
  std::optional<QRect> Normal;  // only when written at the current resolution
  bool Maximized = false;
};

TWindowPlacement ReadWindowPlacement(const TIniStore& store, int pixelsPerInch);
void WriteWindowPlacement(TIniStore& store, const QWidget* window, int pixelsPerInch);
// Keeps the current (centred) place when the stored one lies on no screen any more.
void ApplyWindowPlacement(QWidget* window, const TWindowPlacement& placement);

}  // namespace tarvelo
