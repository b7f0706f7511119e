#pragma once
// The "File Types" page: what the statistics are of, the list of types (extensions under their
// kinds) beside the list of ages, and "Show these files" for the selected extension.
#include "TypesModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <cstdint>
#include <functional>

namespace tarvelo {

struct TTypesPage {
  QWidget* tsTypes;
  QLabel* lblScope;
  QPushButton* btnWholeScan;  // back from a folder's statistics to the scan root's
  QCheckBox* cbGroupByKind;
  QPushButton* btnShowFiles;
  QTreeView* vstTypes;
  QTreeView* vstAges;
  TTypesModel* TypesModel;
  TAgesModel* AgesModel;
};

// Fills page (an empty widget) with the page's controls; sizes in sizeText's unit.
TTypesPage BuildTypesPage(QWidget* page, std::function<QString(uint64_t bytes)> sizeText);

}  // namespace tarvelo
