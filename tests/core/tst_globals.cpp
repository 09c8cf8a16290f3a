/*
 * Tests helpers from Globals: the size index and font pixel size picked for a screen width, the
 * Windows generation reported on this machine, and the font substitution that maps the label font
 * family onto an installed Noto font able to draw Chinese.
 */
#include "Globals.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>

class TestGlobals : public QObject
{
    Q_OBJECT

private slots:
    void sizeIndexFromScreenWidth_data();
    void sizeIndexFromScreenWidth();
    void windowsGenerationIsTenHere();
    void labelFontMapsToInstalledCjkFont();
};

void TestGlobals::sizeIndexFromScreenWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("font");
    // In every row the font pixel size is 1.5 times the index; each step begins one pixel past the
    // last width of the step below, at 2112, 2497, 2881, 3264 and 3649.
    QTest::newRow("1024") << 1024 << 10 << 15;
    QTest::newRow("1920") << 1920 << 10 << 15;
    QTest::newRow("2111") << 2111 << 10 << 15;
    QTest::newRow("2112 single-precision ratio") << 2112 << 12 << 18;
    QTest::newRow("2496") << 2496 << 12 << 18;
    QTest::newRow("2497") << 2497 << 14 << 21;
    QTest::newRow("2880") << 2880 << 14 << 21;
    QTest::newRow("2881") << 2881 << 16 << 24;
    QTest::newRow("3263") << 3263 << 16 << 24;
    QTest::newRow("3264 single-precision ratio") << 3264 << 18 << 27;
    QTest::newRow("3648") << 3648 << 18 << 27;
    QTest::newRow("3649") << 3649 << 20 << 30;
    QTest::newRow("3840") << 3840 << 20 << 30;
    // Widths past 3648 all stay at index 20, even 7680.
    QTest::newRow("7680") << 7680 << 20 << 30;
}

void TestGlobals::sizeIndexFromScreenWidth()
{
    QFETCH(int, width);
    QFETCH(int, index);
    QFETCH(int, font);
    const ResolutionChoice choice = resolutionForScreenWidth(width);
    QCOMPARE(choice.sizeIndex, index);
    QCOMPARE(choice.fontPixelSize, font);
}

void TestGlobals::windowsGenerationIsTenHere()
{
    // Anything but Windows 7/8 counts as 10, so the 4K decoder set-up applies.
    QCOMPARE(detectWindowsVersion(), 10);
}

void TestGlobals::labelFontMapsToInstalledCjkFont()
{
    installFontSubstitutions();
    QFont font(QStringLiteral("FZLanTingHeiS-R-GB"));
    font.setPixelSize(20);
    // QFontInfo reports the family Qt actually matched after substitution, not the one requested.
    const QString family = QFontInfo(font).family();
    QVERIFY2(family.contains(QLatin1String("Noto"), Qt::CaseInsensitive), qPrintable(family));
    // The substitute really draws Chinese, not boxes.
    QVERIFY(QFontMetrics(font).inFont(QChar(0x6D4B))); // 测
}

QTEST_MAIN(TestGlobals)
#include "tst_globals.moc"
