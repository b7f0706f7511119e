/*
 * Keeps each entry's number as item data, so selection goes by value and the text can be
 * reformatted.
 */
#include "MaxFilesBox.h"

#include "FormatSize.h"

namespace tarvelo {

// Run it once on freshly filled entries: toInt takes no thousands separator, so a second run would
// turn "1,000" into 0.
void PrepareMaxFilesEntries(QComboBox* cbMaxFiles, const QLocale& locale) {
  cbMaxFiles->setItemData(0, 0);
  for (int i = 1; i < cbMaxFiles->count(); ++i) {
    const int value = cbMaxFiles->itemText(i).toInt();  // 0 when the text is no number
    cbMaxFiles->setItemData(i, value);
    cbMaxFiles->setItemText(i, FormatCount(uint64_t(value), locale));
  }
}

int MaxFilesValue(const QComboBox* cbMaxFiles) { return cbMaxFiles->currentData().toInt(); }

void SelectMaxFiles(QComboBox* cbMaxFiles, int value) {
  int index = cbMaxFiles->findData(value);
  if (index < 0) index = cbMaxFiles->findData(1000);
  if (index >= 0) cbMaxFiles->setCurrentIndex(index);
}

}  // namespace tarvelo
