#pragma once
// Modification times. The file table keeps UTC as days since 1899-12-30 (the time of day as
// the fraction, which counts forward into the day also before that date).
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tarvelo {

QDateTime DateTimeToQt(double days, Qt::TimeSpec timeSpec);
double QtToDateTime(const QDateTime& value);

// The local time of a UTC value, with the time-zone rules that apply on that date (a summer
// date gets the summer offset whatever the season now). Throws std::out_of_range for a date
// that cannot be converted.
double UtcToLocal(double utcDays);

// Whether a time of the table is known: sources that have none give 1601-01-01 (a record's
// zero, an import without the time) or leave the 0 of a new entry.
bool IsKnownTime(double utcDays);

// The user's short date, a blank, and the user's long time (without a zone name); empty
// for an unknown time and when the value cannot be converted.
QString FormatModified(double utcDays, const QLocale& locale = QLocale());

}  // namespace tarvelo
