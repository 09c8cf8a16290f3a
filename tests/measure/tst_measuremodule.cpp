/*
 * Qt Test cases for the mapping between world points (picture pixels, y up) and widget points (y
 * down), plus unit rates, size guards and the colour table. The mapping consults the global
 * g_listMeasureSys registry. init therefore registers a FakeSys whose active flag a test can
 * clear, and cleanup empties the registry again. init also resets the image and view to 1920 x
 * 1080 before each test.
 */
#include "MeasureModule.h"
#include "MeasureSysServices.h"

#include <QtTest>

#include <cmath>

namespace {

// Stands in for the facade in the registry that the mapping consults.
class FakeSys : public MeasureSysServices
{
public:
    // Returns the active field, so a test can switch the mapping off without touching the
    // registry.
    bool IsMappingActive() const override { return active; }
    QSize LabelTextSize(const QString&) const override { return QSize(0, 0); }
    int LabelFontSize() const override { return 22; }
    QSize TextMarkSize(const QString&) const override { return QSize(0, 0); }
    int TextFontSize() const override { return 22; }
    int CurrentSequence(int) const override { return 1; }
    bool active = true;
};

} // namespace

class TestMeasureModule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void worldToWidgetMapsWithYUp_data();
    void worldToWidgetMapsWithYUp();
    void roundTripAtZoom_data();
    void roundTripAtZoom();
    void nothingIsMappedBeforeAFacadeIsActive();
    void sizesOfOneOrLessAreIgnored();
    void units_data();
    void units();
    void widgetLengthToWorldUsesHorizontalRatio_data();
    void widgetLengthToWorldUsesHorizontalRatio();
    void imageAndRectangleMapping();
    void colourTableAcceptsOnlyItsSeven();

private:
    // Owned by the test object; its address is put into the global registry, and cleanup removes
    // it again.
    FakeSys m_sys;
};

void TestMeasureModule::init()
{
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    m_sys.active = true;
    // Cleared first so exactly one facade is registered.
    g_listMeasureSys.clear();
    g_listMeasureSys.append(&m_sys);
}

void TestMeasureModule::cleanup()
{
    g_listMeasureSys.clear();
}

void TestMeasureModule::worldToWidgetMapsWithYUp_data()
{
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QSizeF>("view");
    QTest::addColumn<QPointF>("world");
    QTest::addColumn<QPoint>("widget");
    const QSizeF hd(1920, 1080);
    QTest::newRow("half view") << hd << QSizeF(960, 540) << QPointF(100, 100) << QPoint(50, 490);
    QTest::newRow("origin is bottom-left") << hd << hd << QPointF(0, 0) << QPoint(0, 1080);
    QTest::newRow("top edge is row 0") << hd << hd << QPointF(0, 1080) << QPoint(0, 0);
    QTest::newRow("zoom 2x") << hd << QSizeF(3840, 2160) << QPointF(100, 100) << QPoint(200, 1960);
    QTest::newRow("4K picture in HD view") << QSizeF(3840, 2160) << hd << QPointF(1001, 1001) << QPoint(501, 580);
    QTest::newRow("rounds half up") << hd << QSizeF(960, 540) << QPointF(101, 99) << QPoint(51, 491);
}

void TestMeasureModule::worldToWidgetMapsWithYUp()
{
    QFETCH(QSizeF, image);
    QFETCH(QSizeF, view);
    QFETCH(QPointF, world);
    QFETCH(QPoint, widget);
    setMeasureImageSize(float(image.width()), float(image.height()));
    setMeasureViewSize(float(view.width()), float(view.height()));
    QCOMPARE(worldToWidget(world), widget);
    // With no panning set, the no-pan variant gives the same widget point.
    QCOMPARE(worldToWidgetNoPan(world), widget);
}

void TestMeasureModule::roundTripAtZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("fit 0.25") << 0.25;
    QTest::newRow("fit 0.5") << 0.5;
    QTest::newRow("1:1") << 1.0;
    QTest::newRow("zoom 1.7") << 1.7;
    QTest::newRow("zoom 4") << 4.0;
}

void TestMeasureModule::roundTripAtZoom()
{
    QFETCH(double, zoom);
    // Panning moves the overlay with the picture, so only the zoom (view
    // size against picture size) enters the mapping.
    setMeasureImageSize(3840, 2160);
    setMeasureViewSize(float(3840 * zoom), float(2160 * zoom));
    // Rounding to a widget pixel loses up to half a widget pixel, which is 0.5 / zoom world units;
    // at zoom 0.25 that allows 2.001.
    const double tolerance = 0.5 / zoom + 1e-3;
    for (int x = 0; x <= 3840; x += 317) {
        for (int y = 0; y <= 2160; y += 211) {
            // The fractional offsets make every point land between pixels, so the rounding is
            // exercised.
            const QPointF world(x + 0.3, y + 0.7);
            const QPointF back = widgetToWorld(worldToWidget(world));
            QVERIFY2(std::fabs(back.x() - world.x()) <= tolerance && std::fabs(back.y() - world.y()) <= tolerance,
                     qPrintable(QStringLiteral("(%1, %2) came back as (%3, %4)")
                                    .arg(world.x()).arg(world.y()).arg(back.x()).arg(back.y())));
        }
    }
    // A widget point comes back exactly where the ratio divides evenly.
    setMeasureViewSize(960, 540);
    // The 3840 / 960 ratio is 4: x 50 gives 200, and y gives (540 − 490) × 4 = 200.
    QCOMPARE(widgetToWorld(QPoint(50, 490)), QPointF(200, 200));
    QCOMPARE(worldToWidget(widgetToWorld(QPoint(50, 490))), QPoint(50, 490));
    QCOMPARE(widgetToWorld(QPoint(0, 0)), QPointF(0, 2160));
}

// With no active facade, a point maps to (0, 0) and a rectangle keeps its size at the origin. The
// no-pan form still maps (500, 500) to (500, 1080 − 500).
void TestMeasureModule::nothingIsMappedBeforeAFacadeIsActive()
{
    m_sys.active = false;
    QCOMPARE(worldToWidget(QPointF(500, 500)), QPoint(0, 0));
    QCOMPARE(worldRectToWidget(QRect(500, 500, 40, 30)), QRect(0, 0, 40, 30));
    // The cross-line items map without the registry.
    QCOMPARE(worldToWidgetNoPan(QPointF(500, 500)), QPoint(500, 580));
    g_listMeasureSys.clear();
    QCOMPARE(worldToWidget(QPointF(500, 500)), QPoint(0, 0));
}

void TestMeasureModule::sizesOfOneOrLessAreIgnored()
{
    // A size of 1 or less is ignored and the previous value kept, so only the 700 height takes
    // effect here.
    setMeasureImageSize(0.5f, 700);
    QCOMPARE(g_fImageWidth, 1920.0f);
    QCOMPARE(g_fImageHeight, 700.0f);
    setMeasureViewSize(-3, 1);
    QCOMPARE(g_fViewWidth, 1920.0f);
    QCOMPARE(g_fViewHeight, 1080.0f);
}

// Rates are per millimetre. Matching is exact: capitals, an empty string and a trailing space are
// all rejected.
void TestMeasureModule::units_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<float>("rate");
    QTest::newRow("m") << "m" << true << 0.001f;
    QTest::newRow("cm") << "cm" << true << 0.1f;
    QTest::newRow("mm") << "mm" << true << 1.0f;
    QTest::newRow("um") << "um" << true << 1000.0f;
    QTest::newRow("mil") << "mil" << true << 39.37f;
    QTest::newRow("inch") << "inch" << true << 0.03937f;
    QTest::newRow("pix") << "pix" << true << 1.0f;
    QTest::newRow("capitals") << "MM" << false << 0.0f;
    QTest::newRow("empty") << "" << false << 0.0f;
    QTest::newRow("space") << "mm " << false << 0.0f;
}

void TestMeasureModule::units()
{
    QFETCH(QString, unit);
    QFETCH(bool, valid);
    QFETCH(float, rate);
    QCOMPARE(isValidUnit(unit), valid);
    // A negative index marks an unknown unit.
    const int index = unitIndex(unit);
    QCOMPARE(index >= 0, valid);
    if (valid)
        QCOMPARE(g_fUnitRates[index], rate);
}

// The horizontal ratio 3840 / 960 = 4 applies even though the vertical one is 1, so 10 widget px
// become 40. Lengths of 0 or less give 0.
void TestMeasureModule::widgetLengthToWorldUsesHorizontalRatio_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<float>("world");
    QTest::newRow("zero") << 0 << 0.0f;
    QTest::newRow("negative") << -3 << 0.0f;
    QTest::newRow("ten") << 10 << 40.0f;
}

void TestMeasureModule::widgetLengthToWorldUsesHorizontalRatio()
{
    QFETCH(int, length);
    QFETCH(float, world);
    setMeasureImageSize(3840, 1080); // different vertical ratio on purpose
    setMeasureViewSize(960, 1080);
    QCOMPARE(widgetLengthToWorld(length), world);
}

void TestMeasureModule::imageAndRectangleMapping()
{
    // Only y is flipped, by the image height: 1080 − 80 = 1000.
    QCOMPARE(worldToImage(QPointF(12.5, 80)), QPointF(12.5, 1000));
    setMeasureViewSize(960, 540);
    // The top-left corner is mapped like a point, but the size stays 30 x 20; worldSizeToWidget is
    // the one that scales, halving 100 x 50.
    QCOMPARE(worldRectToWidget(QRect(100, 100, 30, 20)), QRect(50, 490, 30, 20));
    QCOMPARE(worldSizeToWidget(100, 50), QSize(50, 25));
}

void TestMeasureModule::colourTableAcceptsOnlyItsSeven()
{
    // Red and black are accepted; dark red, white and an invalid QColor are rejected.
    QVERIFY(isTableColor(QColor(Qt::red)));
    QVERIFY(isTableColor(QColor(Qt::black)));
    QVERIFY(!isTableColor(QColor(Qt::darkRed)));
    QVERIFY(!isTableColor(QColor(Qt::white)));
    QVERIFY(!isTableColor(QColor()));
}

QTEST_MAIN(TestMeasureModule)
#include "tst_measuremodule.moc"
