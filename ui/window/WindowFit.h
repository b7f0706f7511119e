#pragma once
// The size a window starts with on a screen: as designed, or smaller where the screen is
// smaller, leaving room for what a window manager's frame adds.
#include <QRect>
#include <QSize>

namespace tarvelo {

inline constexpr QSize FrameAllowance(16, 48);

inline QSize FittedWindowSize(QSize wanted, const QRect& screenSpace) {
  return wanted.boundedTo(screenSpace.size() - FrameAllowance);
}

}  // namespace tarvelo
