#pragma once
// The entries of "Max files to display": each after "ALL" carries the number of its text and
// shows it with the locale's thousands separator (1000 reads 1,000); "ALL" carries 0.
#include <QComboBox>
#include <QLocale>

namespace tarvelo {

void PrepareMaxFilesEntries(QComboBox* cbMaxFiles, const QLocale& locale = QLocale());
int MaxFilesValue(const QComboBox* cbMaxFiles);
// Selects the entry carrying value, else the one carrying 1000.
void SelectMaxFiles(QComboBox* cbMaxFiles, int value);

}  // namespace tarvelo
