/*
 * Shows the newest treemap frame and turns mouse and key input into signals, mostly carrying tile
 * indexes. An index has meaning only within the layout it came from, so the selection is kept as a
 * node and looked up again for each new frame. Deletion marks, the selection frame and hit tests
 * share one scale between picture and widget, which keeps them aligned while a picture of another
 * size is stretched. The frame refers to its folder model by plain pointer, so the model has to
 * outlive the frame held here.
 */
#include "TreemapView.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>

namespace tarvelo {

TTreemapView::TTreemapView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Treemap"));
  setAccessibleName(QStringLiteral("Treemap"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumHeight(40);
  // Qt does not clear the background for this widget, so paintEvent has to cover all of it on both
  // paths: a plain fill without a frame, the picture with one.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTreemapView::SetFrame(std::shared_ptr<TTreemapFrame> frame) {
  Current = std::move(frame);
  DeletedTiles.clear();
  SetSelectedNode(Selected);
  UpdateDeletedMarks();
  update();
}

void TTreemapView::ClearFrame() {
  Current.reset();
  DeletedTiles.clear();
  SelectedTile = Hovered = TTreemapLayout::NoTile;
  Selected = TFolderModel::NoNode;
  update();
}

// The node is remembered even when there is no frame, so that SetFrame can find its tile once a
// picture arrives. An unchanged tile needs no repaint.
void TTreemapView::SetSelectedNode(uint32_t node) {
  Selected = node;
  const size_t tile = Current && node != TFolderModel::NoNode ? Current->Layout.FindNode(*Current->Nodes, node)
                                                              : TTreemapLayout::NoTile;
  if (tile == SelectedTile) return;
  SelectedTile = tile;
  update();
}

void TTreemapView::SetSelectionText(const QString& text) {
  if (accessibleDescription() == text) return;
  setAccessibleDescription(text);
  QAccessibleEvent event(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&event);
}

QRectF TTreemapView::Scale() const {
  if (!Current || Current->Layout.Width() == 0 || Current->Layout.Height() == 0) return {0, 0, 1, 1};
  return {double(width()) / Current->Layout.Width(), double(height()) / Current->Layout.Height(), 0, 0};
}

QRect TTreemapView::TileRect(size_t tile) const {
  if (!Current || tile >= Current->Layout.Tiles().size()) return {};
  const TTreemapTile& t = Current->Layout.Tiles()[tile];
  const QRectF s = Scale();
  // The corners are rounded, not the width, so neighbours meet without gap or overlap. At a scale
  // of 1.5 a tile from 10 to 21 covers 15 to 31, and the one starting at 21 begins at 32. QRect
  // includes its bottom right corner, hence the one taken off.
  const QPoint a(qRound(t.X0 * s.x()), qRound(t.Y0 * s.y())), b(qRound(t.X1 * s.x()), qRound(t.Y1 * s.y()));
  return QRect(a, b - QPoint(1, 1));
}

QRect TTreemapView::SelectedRect() const { return TileRect(SelectedTile); }

size_t TTreemapView::TileAt(const QPoint& point) const {
  if (!Current) return TTreemapLayout::NoTile;
  const QRectF s = Scale();
  return Current->Layout.HitTest(int(point.x() / s.x()), int(point.y() / s.y()));
}

void TTreemapView::UpdateDeletedMarks() {
  DeletedTiles.clear();
  if (Current) {
    const auto& tiles = Current->Layout.Tiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
      const TTreemapTile& t = tiles[i];
      // These kinds are skipped before their node is looked up in the model.
      if (t.Kind == TTileKind::Frame || t.Kind == TTileKind::FreeSpace) continue;
      if (TileDeleted(*Current->Nodes->Entry(t.Node)) && t.Kind != TTileKind::Rest) DeletedTiles.push_back(i);
    }
  }
  update();
}

void TTreemapView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!Current) {
    painter.fillRect(rect(), palette().color(QPalette::Window));
    return;
  }
  // The previous picture stretched while the one of this size is made.
  if (Current->Image.size() == size()) painter.drawImage(0, 0, Current->Image);
  else painter.drawImage(rect(), Current->Image);
  for (size_t tile : DeletedTiles) {
    const QRect r = TileRect(tile);
    painter.fillRect(r, QColor(0xA0, 0xA0, 0xA0));
    painter.fillRect(r, QBrush(QColor(0x60, 0x60, 0x60), Qt::BDiagPattern));
  }
  if (SelectedTile != TTreemapLayout::NoTile) {
    // Black outside, white inside: seen on any colour.
    const QRect r = SelectedRect();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(r);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(r.adjusted(2, 2, -2, -2));
  }
}

void TTreemapView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    const size_t tile = TileAt(event->position().toPoint());
    if (tile != TTreemapLayout::NoTile) emit TileClicked(tile);
  }
  QWidget::mousePressEvent(event);
}

void TTreemapView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class is not called: its default handles a double click as another press, which would
  // emit TileClicked once more.
  if (event->button() != Qt::LeftButton) return;
  const size_t tile = TileAt(event->position().toPoint());
  if (tile != TTreemapLayout::NoTile) emit TileActivated(tile);
}

void TTreemapView::mouseMoveEvent(QMouseEvent* event) {
  const size_t tile = TileAt(event->position().toPoint());
  if (tile != Hovered) {
    Hovered = tile;
    emit HoverTile(tile);
  }
  QWidget::mouseMoveEvent(event);
}

void TTreemapView::contextMenuEvent(QContextMenuEvent* event) {
  const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
  const size_t tile = keyboard ? SelectedTile : TileAt(event->pos());
  if (tile == TTreemapLayout::NoTile) return;
  // A menu opened by key belongs to the selected tile, wherever the mouse is, and so opens at that
  // tile's centre.
  const QPoint at = keyboard ? mapToGlobal(TileRect(tile).center()) : event->globalPos();
  emit TileMenu(tile, at);
}

void TTreemapView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Home: emit ZoomKey(event->key()); return;
    default: QWidget::keyPressEvent(event);
  }
}

void TTreemapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit Resized();
}

bool TTreemapView::event(QEvent* event) {
  // Return and Enter are the Open action's shortcut elsewhere; here they zoom.
  if (event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace || key == Qt::Key_Home) {
      event->accept();
      return true;
    }
  }
  // Forgetting the hovered tile lets mouseMoveEvent report it again when the mouse comes back to
  // the same one.
  if (event->type() == QEvent::Leave && Hovered != TTreemapLayout::NoTile) {
    Hovered = TTreemapLayout::NoTile;
    emit HoverTile(Hovered);
  }
  return QWidget::event(event);
}

}  // namespace tarvelo
