#pragma once
// What both views' delegates share: cells separated by vertical grid lines.
#include <QStyledItemDelegate>

namespace tarvelo {

class TViewDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace tarvelo
