#pragma once
// Panel1, the scan panel: source box, Scan/Cancel, status line, progress bar at their places,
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
  TGradientPanel* Panel1;
  QLabel* Label2;
  QComboBox* cbDrive;
  QPushButton* btnScan;
  QPushButton* btnCancel;
  TElidedLabel* lblStatus;
  QProgressBar* ProgressBar1;
  QFrame* Bevel3;
  QLabel* Label6;
  TElidedLabel* lblDrive;
  TElidedLabel* lblDriveSerial;
  QLabel* Label5;
  QLabel* lblTotalSpace;
  QLabel* Label7;
  QLabel* lblSpaceUsed;
  QLabel* lblSpaceUsedPerc;
  QLabel* Label9;
  QLabel* lblSpaceFree;
  QLabel* lblSpaceFreePerc;
};

TScanPanel BuildScanPanel(QWidget* parent);

}  // namespace tarvelo
