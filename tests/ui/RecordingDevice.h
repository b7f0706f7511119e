#pragma once
// A paint device that records what is drawn on it instead of drawing: the texts with their
// colour, strike-out and position, and the pictures with their place and looks. For tests of what a cell
// paints, which pixels alone would hide.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace tarvelo {

struct TDrawnText {
  QString Text;
  QColor Colour;
  bool StrikeOut = false;
  QPointF Where;
};

class TRecordingEngine : public QPaintEngine {
public:
  TRecordingEngine() : QPaintEngine(AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & DirtyPen) Pen = state.pen();
    if (state.state() & DirtyTransform) Offset = state.transform().map(QPointF(0, 0));
  }
  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF&) override {
    Pictures.append(r.translated(Offset));
    Images.append(pixmap.toImage());
  }
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    Texts.append({item.text(), Pen.color(), item.font().strikeOut(), p + Offset});
  }
  // Lines, rectangles and paths all end here (the base class's two forms call each other).
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  Type type() const override { return User; }

  QList<TDrawnText> Texts;
  QList<QRectF> Pictures;
  QList<QImage> Images;  // what each picture showed

private:
  QPen Pen;
  QPointF Offset;
};

class TRecordingDevice : public QPaintDevice {
public:
  QPaintEngine* paintEngine() const override { return &Engine; }
  TRecordingEngine& Recorded() const { return Engine; }

protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return 2000;
      case PdmHeight: return 200;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return QPaintDevice::metric(metric);
    }
  }

private:
  mutable TRecordingEngine Engine;
};

}  // namespace tarvelo
