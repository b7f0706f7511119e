// Number and time texts in two locales.
#include "DateTimeFormat.h"
#include "FormatSize.h"

#include <QTest>
#include <ctime>

using namespace tarvelo;
using U = TDisplayUnit;

// QTest::addColumn and QFETCH carry TDisplayUnit inside a QVariant, so the type must be declared
// to Qt's metatype system, outside any namespace and before the first use below.
Q_DECLARE_METATYPE(tarvelo::TDisplayUnit)

class FormatTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    // Summer and winter dates must get their own offsets.
    qputenv("TZ", "Europe/Berlin");
    // The C library keeps the zone it has read; this makes it read the new TZ before any test
    // converts a time.
    tzset();
  }

  // Units step by 1024, and Dynamic picks one from the byte count, not from the rounded text:
  // 1048575 is still below 1 MB, and 1048575 / 1024 = 1023.999 shows as "1,024.0 KB". GB is the
  // largest unit, so bigger values just grow more digits. For MB the rounding edge is 0.05 *
  // 1048576 = 52428.8, between the rows 52428 and 52429.
  void FormatSizeInTwoLocales_data() {
    QTest::addColumn<U>("unit");
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("english");
    const struct {
      U Unit;
      quint64 Bytes;
      const char* Text;
    } table[] = {
        {U::Dynamic, 0, "0"},
        {U::Dynamic, 1, "1 Bytes"},
        {U::Dynamic, 1023, "1,023 Bytes"},
        {U::Dynamic, 1024, "1.0 KB"},
        {U::Dynamic, 1280, "1.3 KB"},
        {U::Dynamic, 1536, "1.5 KB"},
        {U::Dynamic, 1048575, "1,024.0 KB"},
        {U::Dynamic, 1048576, "1.0 MB"},
        {U::Dynamic, 1073741823, "1,024.0 MB"},
        {U::Dynamic, 1073741824, "1.0 GB"},
        {U::Dynamic, 5000000000000ull, "4,656.6 GB"},
        {U::Dynamic, 18446744073709551615ull, "17,179,869,184.0 GB"},
        {U::Bytes, 0, "0"},
        {U::Bytes, 1234567, "1,234,567"},
        {U::Bytes, 18446744073709551615ull, "18,446,744,073,709,551,615"},
        {U::KB, 0, "0.0 KB"},
        {U::KB, 100, "0.1 KB"},
        {U::KB, 3000000000ull, "2,929,687.5 KB"},
        {U::MB, 0, "0.0 MB"},
        {U::MB, 52428, "0.0 MB"},
        {U::MB, 52429, "0.1 MB"},
        {U::GB, 0, "0.0 GB"},
    };
    // The unit is part of the row's name because 0 bytes occurs under every unit.
    for (const auto& row : table)
      QTest::addRow("%d %llu", int(row.Unit), row.Bytes) << row.Unit << row.Bytes << QString::fromLatin1(row.Text);
  }
  void FormatSizeInTwoLocales() {
    QFETCH(U, unit);
    QFETCH(quint64, bytes);
    QFETCH(QString, english);
    QCOMPARE(FormatSize(bytes, unit, QLocale(QLocale::English, QLocale::UnitedStates)), english);
    // German swaps the separators.
    QString german = english;
    // Both swaps happen in one pass: "1,024.0" becomes "1.024,0". Two replacements in a row would
    // turn the first result back.
    for (QChar& c : german)
      if (c == u',') c = u'.';
      else if (c == u'.') c = u',';
    QCOMPARE(FormatSize(bytes, unit, QLocale(QLocale::German, QLocale::Germany)), german);
  }

  // Values such as 42.25 and 0.125 are exact in binary, so they are true ties and show that halves
  // round away from zero: rounding to even would give 42,2 and 0.12.
  void OtherNumberTexts() {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    QCOMPARE(FormatCount(1234567, en), QStringLiteral("1,234,567"));
    QCOMPARE(FormatCount(1234567, de), QStringLiteral("1.234.567"));
    QCOMPARE(FormatPercent(1234.25, en), QStringLiteral("1234.3 %"));  // no thousands separator
    QCOMPARE(FormatPercent(42.25, de), QStringLiteral("42,3 %"));
    QCOMPARE(FormatShare(42.125, en), QStringLiteral("(42.13%)"));  // an exact half
    QCOMPARE(FormatSeconds(0.125, en), QStringLiteral("0.13 seconds"));
    QCOMPARE(FormatNumber(-0.04, 1, false, en), QStringLiteral("0.0"));  // no "-0.0"
    QCOMPARE(FormatNumber(-2.25, 1, false, en), QStringLiteral("-2.3"));
  }

  void UtcToLocalUsesTheOffsetOfThatDate() {
    const QDateTime summerUtc(QDate(2021, 7, 1), QTime(12, 0), Qt::UTC);
    const QDateTime winterUtc(QDate(2021, 1, 1), QTime(12, 0), Qt::UTC);
    // UtcToLocal has already shifted the value, so it is read back as local time; Berlin is two
    // hours ahead in July and one in January.
    QCOMPARE(DateTimeToQt(UtcToLocal(QtToDateTime(summerUtc)), Qt::LocalTime).time(), QTime(14, 0));
    QCOMPARE(DateTimeToQt(UtcToLocal(QtToDateTime(winterUtc)), Qt::LocalTime).time(), QTime(13, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, UtcToLocal(std::numeric_limits<double>::infinity()));
  }

  void DateTimeValuesBefore1899CountTheTimeForward() {
    // -1.25 is 1899-12-29 06:00: the day counts back, the fraction forward.
    const QDateTime t = DateTimeToQt(-1.25, Qt::UTC);
    QCOMPARE(t, QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
    QCOMPARE(QtToDateTime(t), -1.25);
    // Day 0 is 1899-12-30, which makes 2000-01-01 day 36526; 18:00 is 0.75 of a day.
    QCOMPARE(QtToDateTime(QDateTime(QDate(2000, 1, 1), QTime(18, 0), Qt::UTC)), 36526.75);
  }

  void ModifiedTextIsShortDateAndLongTimeWithoutZone() {
    const double utc = QtToDateTime(QDateTime(QDate(2021, 7, 1), QTime(12, 0, 5), Qt::UTC));
    QCOMPARE(FormatModified(utc, QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("7/1/21 2:00:05 PM"));
    QCOMPARE(FormatModified(utc, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("01.07.21 14:00:05"));
    // NaN gives an empty text, not an exception.
    QCOMPARE(FormatModified(std::numeric_limits<double>::quiet_NaN()), QString());
  }
};

QTEST_GUILESS_MAIN(FormatTest)
#include "FormatTest.moc"
