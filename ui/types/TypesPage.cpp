/*
 * Builds the page's widgets in one pass and returns raw pointers to them. Everything hangs below
 * page in Qt's parent tree, so page owns it all and the returned struct is valid only as long as
 * page lives. Both lists come from one helper and share one delegate, but each has its own model.
 * No signal is connected here.
 */
#include "TypesPage.h"

#include "StatsDelegate.h"
#include "StatsRoles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

// The model has to be set before the widths, because a header without sections ignores them.
// Widths apply from column 0 on; columns past the end of the list keep the default width.
QTreeView* StatsView(QWidget* parent, const char* name, QAbstractItemModel* model, QAbstractItemDelegate* delegate,
                     std::initializer_list<int> widths) {
  auto* view = new QTreeView(parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setModel(model);
  view->setItemDelegate(delegate);
  view->setUniformRowHeights(true);
  view->setSortingEnabled(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setAlternatingRowColors(true);
  // Sorting is already enabled, so moving the indicator also makes the view sort its model.
  view->header()->setSortIndicator(tcSize, Qt::DescendingOrder);
  view->header()->setStretchLastSection(true);
  int column = 0;
  for (const int width : widths) view->setColumnWidth(column++, width);
  return view;
}

}  // namespace

TTypesPage BuildTypesPage(QWidget* page, std::function<QString(uint64_t bytes)> sizeText) {
  TTypesPage p;
  p.tsTypes = page;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QHBoxLayout;
  p.lblScope = new QLabel(page);
  p.lblScope->setObjectName(QStringLiteral("lblScope"));
  p.lblScope->setTextInteractionFlags(Qt::TextSelectableByMouse);
  p.btnWholeScan = new QPushButton(QStringLiteral("Whole Scan"), page);
  p.btnWholeScan->setObjectName(QStringLiteral("btnWholeScan"));
  p.btnWholeScan->setVisible(false);
  p.cbGroupByKind = new QCheckBox(QStringLiteral("Group by kind"), page);
  p.cbGroupByKind->setObjectName(QStringLiteral("cbGroupByKind"));
  p.cbGroupByKind->setChecked(true);
  p.btnShowFiles = new QPushButton(QStringLiteral("Show these files"), page);
  p.btnShowFiles->setObjectName(QStringLiteral("btnShowFiles"));
  p.btnShowFiles->setEnabled(false);
  bar->addWidget(p.lblScope, 1);
  bar->addWidget(p.btnWholeScan);
  bar->addWidget(p.cbGroupByKind);
  bar->addWidget(p.btnShowFiles);
  column->addLayout(bar);

  auto* split = new QSplitter(Qt::Horizontal, page);
  // The views do not take ownership of a delegate, so page is its parent and both lists can use
  // it.
  auto* delegate = new TStatsDelegate(std::move(sizeText), page);
  p.TypesModel = new TTypesModel(page);
  p.AgesModel = new TAgesModel(page);
  p.vstTypes = StatsView(split, "vstTypes", p.TypesModel, delegate, {190, 170, 60, 80, 130});
  // The kind of each extension is its group's row; the flat list shows it in a column.
  p.vstTypes->setColumnHidden(tcKind, true);
  p.vstAges = StatsView(split, "vstAges", p.AgesModel, delegate, {135, 55, 75});
  // Replaces the descending order that StatsView has just set, and the view sorts again.
  p.vstAges->header()->setSortIndicator(acPeriod, Qt::AscendingOrder);
  split->addWidget(p.vstTypes);
  split->addWidget(p.vstAges);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  // QSplitter treats these as proportions of the width it really has, so the lists start at 3:2.
  split->setSizes({600, 400});
  column->addWidget(split, 1);
  return p;
}

}  // namespace tarvelo
