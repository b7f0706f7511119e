#pragma once
// panWarning: shown while the program runs without the rights to read raw volumes.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace tarvelo {

struct TWarningPanel {
  QWidget* panWarning;
  QPushButton* btnRestart;
  QLabel* imWarning;
  QLabel* lblWarning;
  QCheckBox* cbDontShowWarning;
};

TWarningPanel BuildWarningPanel(QWidget* parent, QAction* actRestartAsAdmin);

}  // namespace tarvelo
