#pragma once
// How the statistics page's lists paint their cells: sizes in the unit the Options menu chose,
// the share as a bar in its kind's colour with the percentage beside it.
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>

namespace tarvelo {

class TStatsDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TStatsDelegate(std::function<QString(uint64_t bytes)> sizeText, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
  std::function<QString(uint64_t bytes)> SizeText;
};

// The colour a kind (int(TFileCategory)) is drawn in; a blue for rows of no kind (the ages).
QColor KindColour(const QVariant& category);

}  // namespace tarvelo
