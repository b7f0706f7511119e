#pragma once
// panSearch, above the file list: the search text, what it matches, and the list's cap.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tarvelo {

struct TSearchPanel {
  QWidget* panSearch;
  QLabel* lblSearch;
  QLineEdit* edFileSearch;
  QPushButton* btnClear;
  QRadioButton* rbMatchFilename;
  QRadioButton* rbMatchPath;
  QLabel* lblMaxFiles;
  QComboBox* cbMaxFiles;
  QLabel* lblTotFiles;
};

TSearchPanel BuildSearchPanel(QWidget* parent);

}  // namespace tarvelo
