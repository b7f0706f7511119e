// The file-type icon cache and the grey look of disabled pictures.
#include "DisabledIconStyle.h"
#include "FileAssociationDetails.h"
#include "IconTheme.h"

#include <QApplication>
#include <QTest>

using namespace tarvelo;

class IconsTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { EnsureIconTheme(); }

  void ExtensionOfName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("plain") << "notes.txt"
                           << ".TXT";
    QTest::newRow("last dot") << "archive.tar.gz"
                              << ".GZ";
    QTest::newRow("no dot") << "Makefile"
                            << "";
    QTest::newRow("dot in folder") << "/home/a.b/README"
                                   << "";
    QTest::newRow("dot in dump folder") << "C:\\a.b\\README"
                                        << "";
    QTest::newRow("hidden file") << "/home/ann/.bashrc"
                                 << ".BASHRC";
    QTest::newRow("only ascii upper-cased") << QString::fromUtf8("bild.jpé") << QString::fromUtf8(".JPé");
  }
  void ExtensionOfName() {
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(TFileAssociationDetails::ExtensionOf(name), extension);
  }

  void IconsStayAlignedWithExtensions() {
    TFileAssociationDetails cache;
    const int txt = cache.IconIndexFor("a.txt");
    QCOMPARE(cache.IconIndexFor("B.TXT"), txt);  // one extension, one icon
    QCOMPARE(cache.Extensions(), QStringList({".TXT"}));
    // A name without an extension adds nothing to the lists, so the next new extension still gets
    // index 1.
    QCOMPARE(cache.IconIndexFor("README"), -1);
    // An extension nobody knows still gets an icon (the generic one), keeping the lists aligned.
    QCOMPARE(cache.IconIndexFor("data.zz-unknown-zz"), 1);
    // AddExtension only queues. The blank text is dropped and .PNG repeats .png, which leaves
    // .TXT, .ZZ-UNKNOWN-ZZ and .PNG.
    cache.AddExtension(".png");
    cache.AddExtension("   ");
    cache.AddExtension(".PNG");
    QCOMPARE(cache.Extensions().size(), 3);
    QCOMPARE(cache.Icons().size(), 2);  // waiting for LoadNewIcons
    cache.LoadNewIcons();
    QCOMPARE(cache.Icons().size(), 3);
    for (const QIcon& icon : cache.Icons()) QVERIFY(!icon.isNull());
    QCOMPARE(cache.IconIndexFor("photo.png"), 2);  // met before: not fetched again
    QCOMPARE(cache.Icons().size(), 3);
  }

  void ExtensionsWithoutATypeIconShareOneIcon() {
    // No icon theme: every extension falls back to the style's file icon. Each extension is
    // fetched on its own, as the views meet them; the icon and its pixmaps are one for all.
    const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    QIcon::setThemeName(QStringLiteral("tarvelo-no-such-theme"));
    QIcon::setFallbackThemeName(QStringLiteral("tarvelo-no-such-theme"));
    TFileAssociationDetails cache;
    const int a = cache.IconIndexFor("a.txt"), b = cache.IconIndexFor("b.zz-unknown");
    const qint64 first = cache.Icons()[a].cacheKey(), second = cache.Icons()[b].cacheKey();
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallback);
    QCOMPARE(first, second);
  }

  void DisabledImageIsGreyThroughItsAlpha() {
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(10, 20, 40, 128));
    image.setPixel(2, 0, qRgba(200, 100, 50, 0));
    const QImage grey = MakeDisabledImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The grey is the plain mean of the three channels: (255 + 0 + 0) / 3 = 85.
    QCOMPARE(grey.pixel(0, 0), qRgba(85, 85, 85, 255));
    const QRgb half = grey.pixel(1, 0);  // mean 23 of the real colour, not of colour x alpha
    // (10 + 20 + 40) / 3 is 23.3; premultiplying by alpha 128 rounds each channel, hence the
    // tolerance of 1.
    QVERIFY(qAbs(qRed(half) - 23) <= 1 && qRed(half) == qGreen(half) && qGreen(half) == qBlue(half));
    QCOMPARE(qAlpha(half), 128);
    QCOMPARE(qAlpha(grey.pixel(2, 0)), 0);
  }

  void StyleGreysOnlyDisabledIcons() {
    QPixmap red(4, 4);
    red.fill(Qt::red);
    TDisabledIconStyle style;
    QCOMPARE(style.generatedIconPixmap(QIcon::Disabled, red, nullptr).toImage().pixel(1, 1), qRgb(85, 85, 85));
    QIcon icon(red);
    QApplication::setStyle(new TDisabledIconStyle);
    QCOMPARE(icon.pixmap(4, 4, QIcon::Disabled).toImage().pixel(1, 1), qRgb(85, 85, 85));
  }
};

QTEST_MAIN(IconsTest)
#include "IconsTest.moc"
