#pragma once
// The folder tree's view (vst). Rows indent by their level, but never so far that the picture
// and the start of the name lose their room in the Folder column: past two thirds of the room
// each level indents a little, and the rest of the way not at all. The delegate paints the
// indentation and the expand arrow; a click on the arrow expands or collapses the row.
//
// The view's own indentation is off. With it, a row deeper than the Folder column is wide got a
// cell of negative width, whose pictures spilled over the next columns, and whose centre lay
// right of the column: past the last column the keys' selection found no row there and cleared
// the current row, so that Up jumped to the root.
#include <QFontMetrics>
#include <QRect>
#include <QTreeView>

namespace tarvelo {

inline constexpr int TreeIndentStep = 20;  // per level while there is room
inline constexpr int DeepIndentStep = 4;   // per level past two thirds of the room

// The room a row's content keeps in the Folder column: the picture and about eight characters.
int TreeContentKeep(const QFontMetrics& metrics);
// The offset of a row's content from the Folder column's left edge (its arrow lies in the step
// before); the root's level is 0 and has its arrow too.
int TreeContentOffset(int level, int columnWidth, int keep);

struct TTreeRowPlace {
  QRect Arrow;    // where the expand arrow goes
  QRect Content;  // the rest of the cell: picture and text
};
TTreeRowPlace TreeRowPlace(const QRect& cell, int level, int keep);

class TTreeView : public QTreeView {
  Q_OBJECT
public:
  explicit TTreeView(QWidget* parent = nullptr);

  // The number of parents above index: 0 for the root.
  static int LevelOf(const QModelIndex& index);

protected:
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  // The row whose expand arrow is at point (column 0 of it), or an invalid index.
  QModelIndex ArrowAt(const QPoint& point) const;
};

}  // namespace tarvelo
