#pragma once
// Disabled pictures drawn as grey copies of themselves: each pixel's red, green and blue
// become their mean, and its alpha is kept, so the background shows through where the
// picture is transparent.
#include <QImage>
#include <QProxyStyle>

namespace tarvelo {

QImage MakeDisabledImage(const QImage& image);

class TDisabledIconStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;
};

}  // namespace tarvelo
