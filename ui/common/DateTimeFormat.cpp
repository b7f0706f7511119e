#include "DateTimeFormat.h"

#include "DateTime.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace tarvelo {

namespace {

constexpr double MsPerDay = 86400000.0;

const QDateTime& Epoch(Qt::TimeSpec timeSpec) {
  static const QDateTime utc(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
  static const QDateTime local(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime);
  return timeSpec == Qt::UTC ? utc : local;
}

QString TimeFormatWithoutZone(const QLocale& locale) {
  // Qt's long time formats end with the zone's name ("t"), which the column has no room for.
  // Painting asks for every row, so the last answer is kept.
  static QLocale cachedLocale = QLocale::c();
  static QString cachedFormat;
  if (cachedFormat.isEmpty() || cachedLocale != locale) {
    cachedFormat = locale.timeFormat(QLocale::LongFormat);
    cachedFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    cachedFormat = cachedFormat.trimmed();
    cachedLocale = locale;
  }
  return cachedFormat;
}

}  // namespace

QDateTime DateTimeToQt(double days, Qt::TimeSpec timeSpec) {
  const double whole = std::trunc(days);
  const double ms = std::round(std::fabs(days - whole) * MsPerDay);
  // Day and time separately: adding a local time as milliseconds would shift it by a
  // change of offset in between.
  const QDate date = Epoch(timeSpec).date().addDays(static_cast<qint64>(whole));
  return QDateTime(date, QTime(0, 0).addMSecs(static_cast<int>(std::min(ms, MsPerDay - 1))), timeSpec);
}

double QtToDateTime(const QDateTime& value) {
  const qint64 day = Epoch(value.timeSpec()).date().daysTo(value.date());
  const double fraction = value.time().msecsSinceStartOfDay() / MsPerDay;
  return day >= 0 ? day + fraction : day - fraction;
}

double UtcToLocal(double utcDays) {
  if (!std::isfinite(utcDays)) throw std::out_of_range("The date cannot be converted to local time");
  const QDateTime local = DateTimeToQt(utcDays, Qt::UTC).toLocalTime();
  if (!local.isValid()) throw std::out_of_range("The date cannot be converted to local time");
  return QtToDateTime(local);
}

bool IsKnownTime(double utcDays) { return utcDays > DateTime1601 && utcDays != 0; }

QString FormatModified(double utcDays, const QLocale& locale) {
  if (!IsKnownTime(utcDays)) return {};
  try {
    const QDateTime local = DateTimeToQt(UtcToLocal(utcDays), Qt::LocalTime);
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), TimeFormatWithoutZone(locale));
  } catch (const std::out_of_range&) {
    return {};
  }
}

}  // namespace tarvelo
