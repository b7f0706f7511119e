#pragma once
// panScan, the scan panel: source box, Scan/Cancel, status line, progress bar at their places,
// and beside them the summary of the selected drive, laid out to the width the panel gets.
#include "ElidedLabel.h"
#include "GradientPanel.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tarvelo {

struct TScanPanel {
  TGradientPanel* panScan;
  QLabel* lblSelect;
  QComboBox* cbDrive;
  QPushButton* btnScan;
  QPushButton* btnCancel;
  TElidedLabel* lblStatus;
  QProgressBar* pbProgress;
  QFrame* bvlSeparator;
  QLabel* lblSelection;
  TElidedLabel* lblDrive;
  TElidedLabel* lblDriveSerial;
  QLabel* lblTotalSpaceCaption;
  QLabel* lblTotalSpace;
  QLabel* lblSpaceUsedCaption;
  QLabel* lblSpaceUsed;
  QLabel* lblSpaceUsedPerc;
  QLabel* lblSpaceFreeCaption;
  QLabel* lblSpaceFree;
  QLabel* lblSpaceFreePerc;
  QLabel* lblNotFound;      // of a drive's results: its used space that no entry found accounts for
  TElidedLabel* lblChange;  // while comparing: the change of the views' current item
};

TScanPanel BuildScanPanel(QWidget* parent);

}  // namespace tarvelo
