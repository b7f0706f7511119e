/*
 * Turns a window's place into settings values and back. Reading yields a rectangle only if the
 * text parses and the stored resolution matches, and applying uses it only if it still touches a
 * screen; otherwise the window stays where it is. The maximised state is kept apart from the
 * rectangle and survives when that is dropped.
 */
#include "WindowPlacement.h"

#include "SettingsFile.h"

#include <QGuiApplication>
#include <QScreen>

namespace tarvelo {

namespace {

// The stored right and bottom lie one past the last pixel, while QRect's corners are inclusive:
// "100,50,900,650" gives corners (100,50) and (899,649), a size of 800 x 600. Empty or inverted
// rectangles give no value.
std::optional<QRect> ParseRect(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return std::nullopt;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  if (v[0] >= v[2] || v[1] >= v[3]) return std::nullopt;
  return QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
}

// An overlap of one pixel with a screen's available area is enough.
bool OnSomeScreen(const QRect& r) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(r)) return true;
  return false;
}

}  // namespace

TWindowPlacement ReadWindowPlacement(const TIniStore& store, int pixelsPerInch) {
  TWindowPlacement placement;
  placement.Maximized = store.ReadInteger(SettingsSection, QStringLiteral("ShowCmd"), 1) == 3;
  // A missing value reads as 0, which matches no real resolution, so Normal stays empty.
  if (store.ReadInteger(SettingsSection, QStringLiteral("PixelsPerInch"), 0) == pixelsPerInch)
    placement.Normal = ParseRect(store.ReadString(SettingsSection, QStringLiteral("NormPos"), {}));
  return placement;
}

void WriteWindowPlacement(TIniStore& store, const QWidget* window, int pixelsPerInch) {
  // A maximised window stores the geometry it would return to, not the one filling the screen.
  const QRect normal =
      window->isMaximized() && window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
  store.WriteInteger(SettingsSection, QStringLiteral("ShowCmd"), window->isMaximized() ? 3 : 1);
  store.WriteInteger(SettingsSection, QStringLiteral("Flags"), 0);
  store.WriteInteger(SettingsSection, QStringLiteral("PixelsPerInch"), pixelsPerInch);
  store.SetValue(SettingsSection, QStringLiteral("MinMaxPos"), QStringLiteral("-1,-1,-1,-1"));
  store.SetValue(SettingsSection, QStringLiteral("NormPos"),
                 QStringLiteral("%1,%2,%3,%4")
                     .arg(normal.left())
                     .arg(normal.top())
                     .arg(normal.left() + normal.width())
                     .arg(normal.top() + normal.height()));
}

// The geometry is set before the maximised state, so that it becomes the place the window returns
// to.
void ApplyWindowPlacement(QWidget* window, const TWindowPlacement& placement) {
  if (placement.Normal && OnSomeScreen(*placement.Normal)) window->setGeometry(*placement.Normal);
  if (placement.Maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

}  // namespace tarvelo
