/*
 * Turns numbers into locale text. Fractional values go through FormatNumber, which rounds once to
 * a scaled whole number and prints the two halves of it separately; counts and whole byte sizes
 * skip floating point and are printed as integers.
 */
#include "FormatSize.h"

#include <cmath>

namespace tarvelo {

QString FormatNumber(double value, int decimals, bool grouped, const QLocale& locale) {
  // Round in long double and print the digits ourselves: QLocale would round the binary
  // value, which turns some halves (1.25 -> "1.2") the wrong way.
  long double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // The sign is left off here and put back at the end. 1.25 with one decimal scales to 12.5 and
  // rounds to 13, which splits into whole 1 and fraction 3.
  const long double scaled = std::round(std::fabs(static_cast<long double>(value)) * scale);
  const long double whole = std::floor(scaled / scale);
  const auto fraction = static_cast<unsigned long long>(scaled - whole * scale);
  QLocale numbers = locale;
  numbers.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
  QString text = numbers.toString(static_cast<qulonglong>(whole));
  // The fraction has lost its leading zeros: 1.05 with two decimals leaves 5, padded to "05".
  if (decimals > 0)
    text += locale.decimalPoint() + QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
  // A negative value that rounds to zero gets no sign: -0.04 with one decimal gives "0.0".
  return value < 0 && scaled != 0 ? locale.negativeSign() + text : text;
}

QString FormatSize(uint64_t bytes, TDisplayUnit unit, const QLocale& locale) {
  const TSizeParts parts = SplitSize(bytes, unit);
  if (parts.PlainZero) return QStringLiteral("0");
  if (parts.Decimals == 0 && parts.Grouped) {
    // Whole bytes: format the integer itself, exact over the full 64-bit range.
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::DefaultNumberOptions);
    return numbers.toString(static_cast<qulonglong>(bytes)) + QLatin1String(parts.Suffix);
  }
  return FormatNumber(parts.Value, parts.Decimals, parts.Grouped, locale) + QLatin1String(parts.Suffix);
}

QString FormatCount(uint64_t count, const QLocale& locale) {
  QLocale numbers = locale;
  // Grouping is switched back on even when the caller's locale omits it.
  numbers.setNumberOptions(QLocale::DefaultNumberOptions);
  return numbers.toString(static_cast<qulonglong>(count));
}

QString FormatPercent(double percent, const QLocale& locale) {
  return FormatNumber(percent, 1, false, locale) + QStringLiteral(" %");
}

QString FormatShare(double percent, const QLocale& locale) {
  return QLatin1Char('(') + FormatNumber(percent, 2, false, locale) + QStringLiteral("%)");
}

QString FormatSeconds(double seconds, const QLocale& locale) {
  return FormatNumber(seconds, 2, false, locale) + QStringLiteral(" seconds");
}

}  // namespace tarvelo
