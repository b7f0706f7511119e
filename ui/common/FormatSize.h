#pragma once
// Every number text of the window, with the separators of the user's locale.
#include "SizeFormat.h"

#include <QLocale>
#include <QString>
#include <cstdint>

namespace tarvelo {

// A byte count in the chosen unit: "1.5 KB", "1,023 Bytes", "1,234,567" (bytes mode), "0".
QString FormatSize(uint64_t bytes, TDisplayUnit unit, const QLocale& locale = QLocale());
// Counts of files, folders and items: grouped, no decimals.
QString FormatCount(uint64_t count, const QLocale& locale = QLocale());
// Share in a row: "42.2 %" (no thousands separator).
QString FormatPercent(double percent, const QLocale& locale = QLocale());
// Used or free share of a drive: "(42.17%)".
QString FormatShare(double percent, const QLocale& locale = QLocale());
// Scan duration: "1.25 seconds".
QString FormatSeconds(double seconds, const QLocale& locale = QLocale());

// value rounded to decimals places, halves away from zero, with or without thousands
// separators.
QString FormatNumber(double value, int decimals, bool grouped, const QLocale& locale);

}  // namespace tarvelo
