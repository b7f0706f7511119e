#include "ViewSetup.h"

#include "TextContrast.h"

#include <QEvent>
#include <QHeaderView>
#include <algorithm>
#include <numeric>
#include <vector>

namespace tarvelo {

namespace {

class TColumnFill : public QObject {
public:
  TColumnFill(QTreeView* view, int column) : QObject(view), View(view), Column(column) {
    Base = view->header()->sectionSize(column);
    view->viewport()->installEventFilter(this);
    connect(view->header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
      if (Filling) return;
      if (section == Column) Base = size;  // dragged, or read from the settings
      Fill();
    });
    connect(view->header(), &QHeaderView::sectionCountChanged, this, &TColumnFill::Fill);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) Fill();
    return false;
  }

private:
  void Fill() {
    const QHeaderView* header = View->header();
    int others = 0;
    for (int i = 0; i < header->count(); ++i)
      if (i != Column && !header->isSectionHidden(i)) others += header->sectionSize(i);
    const int width = std::max(Base, View->viewport()->width() - others);
    if (width == header->sectionSize(Column)) return;
    Filling = true;
    View->header()->resizeSection(Column, width);
    Filling = false;
  }

  QTreeView* View;
  int Column;
  int Base;
  bool Filling = false;
};

}  // namespace

void ApplyColumnPositions(QTreeView* view, std::span<const int> positionByIndex) {
  // Walk the columns in the order of their wanted positions and put each at the next slot;
  // the result is the wanted order even when two columns claim the same position.
  std::vector<int> order(positionByIndex.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return positionByIndex[a] < positionByIndex[b]; });
  QHeaderView* header = view->header();
  for (int slot = 0; slot < int(order.size()); ++slot) header->moveSection(header->visualIndex(order[slot]), slot);
}

void ConfigureView(QTreeView* view, std::span<const TColumnDef> columns) {
  QHeaderView* header = view->header();
  header->setVisible(true);
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(SizeColumn, Qt::DescendingOrder);
  std::vector<int> positions;
  for (int i = 0; i < int(columns.size()); ++i) {
    header->resizeSection(i, columns[i].Width);
    positions.push_back(columns[i].Position);
  }
  ApplyColumnPositions(view, positions);

  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setRootIsDecorated(true);
  QPalette palette = view->palette();
  // The light grey of selected rows would be a glare on a dark palette, and its light text on
  // it hard to read: there the selection is a grey between the base and the text.
  const QColor selection = IsDarkPalette(palette)
                               ? Blend(palette.color(QPalette::Base), palette.color(QPalette::Text), 0.3)
                               : QColor::fromRgb(SelectionColour);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, selection);
    palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
  }
  view->setPalette(palette);
  FillWithColumn(view, 0);
}

void FillWithColumn(QTreeView* view, int column) { new TColumnFill(view, column); }

}  // namespace tarvelo
