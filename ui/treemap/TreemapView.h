#pragma once
// The treemap panel: the newest picture (scaled while a new one for another size is made), the
// selected tile's frame and what live updates marked deleted drawn over it, hit tests for the
// mouse, the zoom keys. It knows tiles and nodes; its controller links them to the views.
#include "TreemapRenderer.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace tarvelo {

class TTreemapView : public QWidget {
  Q_OBJECT
public:
  explicit TTreemapView(QWidget* parent = nullptr);

  void SetFrame(std::shared_ptr<TTreemapFrame> frame);
  void ClearFrame();
  const TTreemapFrame* Frame() const { return Current.get(); }
  // The tile framed as selected: node's (or of its nearest ancestor shown); NoNode for none.
  void SetSelectedNode(uint32_t node);
  uint32_t SelectedNode() const { return Selected; }
  // The selected tile's rectangle in the widget, empty when none.
  QRect SelectedRect() const;
  // The tile under a point of the widget, or NoTile.
  size_t TileAt(const QPoint& point) const;
  QRect TileRect(size_t tile) const;
  // Tiles of entries marked deleted since the picture was made, drawn hatched in grey.
  void UpdateDeletedMarks();
  void SetSelectionText(const QString& text);  // for assistive technology

signals:
  void TileClicked(size_t tile);
  void TileActivated(size_t tile);  // double-click
  void TileMenu(size_t tile, const QPoint& screen);
  void ZoomKey(int key);        // Return/Enter, Backspace, Home
  void HoverTile(size_t tile);  // NoTile when the mouse leaves the tiles
  void Resized();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  QRectF Scale() const;  // x, y: widget per picture pixel

  std::shared_ptr<TTreemapFrame> Current;
  uint32_t Selected = TFolderModel::NoNode;
  size_t SelectedTile = TTreemapLayout::NoTile;
  std::vector<size_t> DeletedTiles;
  size_t Hovered = TTreemapLayout::NoTile;
};

}  // namespace tarvelo
