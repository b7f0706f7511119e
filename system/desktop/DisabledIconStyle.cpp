#include "DisabledIconStyle.h"

#include <QPixmap>

namespace tarvelo {

QImage MakeDisabledImage(const QImage& image) {
  // Unpremultiplied, so that the mean is taken of the real colour and not of colour x alpha.
  QImage grey = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const int mean = (qRed(row[x]) + qGreen(row[x]) + qBlue(row[x])) / 3;
      row[x] = qRgba(mean, mean, mean, qAlpha(row[x]));
    }
  }
  return grey;
}

QPixmap TDisabledIconStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                                const QStyleOption* option) const {
  if (mode != QIcon::Disabled) return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
  QPixmap grey = QPixmap::fromImage(MakeDisabledImage(pixmap.toImage()));
  grey.setDevicePixelRatio(pixmap.devicePixelRatio());
  return grey;
}

}  // namespace tarvelo
