// The scale bar and the drawing layer that holds it with the axis marker.
#include "CPlottingScale.h"
#include "DrawingLayer.h"
#include "Globals.h"
#include "MeasureModule.h"
#include "RulerSettings.h"
#include "Rulers.h"
#include "TQMeasureSys.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Measures text the same way the tests expect the bar to measure its box: the advance width of the
// string, and the font's full line height rather than the ink height.
QSize textSize(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// A full 1920 x 1080 frame, the size init sets for both picture and view, filled black so any
// coloured ink the layer paints stands out.
QImage blank()
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

} // namespace

class TestPlottingScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void barFollowsTheRatio_data();
    void barFollowsTheRatio();
    void unusableRatioKeepsTheBar();
    void textBoxFitsTheWiderText_data();
    void textBoxFitsTheWiderText();
    void valueShowsAboveTheBarAtEveryZoom_data();
    void valueShowsAboveTheBarAtEveryZoom();
    void dragByTheWidthRatioAndRestart();
    void badPositionReadsAsDefault_data();
    void badPositionReadsAsDefault();
    void snapshotMapsAgainstThePicture();
    void hitTestAlongTheBar();

    void axisMarkerUntilTheBarIsSwitched();
    void fontSizeReachesTheBar();
    void crossLinesTakeTheirStepFromTheBar();
};

void TestPlottingScale::initTestCase()
{
    installFontSubstitutions();
}

void TestPlottingScale::init()
{
    // Picture and view are the same size, so one view pixel is one picture pixel unless a test
    // changes either size itself.
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
}

void TestPlottingScale::barFollowsTheRatio_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    // Each row ends in the bar length and the rounded value it spans. For example, 250 pixels at 2
    // mm give 500 mm; 192 pixels at 1/96 mm give 2 mm; 200 pixels at 0.001 mm give 0.2 mm, shown
    // as 200 um; 250 pixels at 0.0004 inch give 0.1 inch, shown as 100 mil; 333 pixels at 0.0003
    // cm give 0.0999 cm, shown as 1 mm. At 0.0001 um, 200 pixels span only 0.02 um, which shows as
    // 0 because um has no smaller step.
    QTest::newRow("1 mm per pixel") << 1.0 << "mm" << 200 << 200 << "200 mm";
    QTest::newRow("96 pixels per mm") << 1.0 / 96 << "mm" << 192 << 2 << "2 mm";
    QTest::newRow("mm steps down to um") << 0.001 << "mm" << 200 << 200 << "200 um";
    QTest::newRow("2 mm per pixel") << 2.0 << "mm" << 250 << 500 << "500 mm";
    QTest::newRow("m steps down twice") << 0.00001 << "m" << 200 << 2 << "2 mm";
    QTest::newRow("inch steps down to mil") << 0.0004 << "inch" << 250 << 100 << "100 mil";
    QTest::newRow("pixels") << 1.0 << "pix" << 200 << 200 << "200 pix";
    QTest::newRow("um does not step down") << 0.0001 << "um" << 200 << 0 << "0 um";
    QTest::newRow("cm to mm") << 0.0003 << "cm" << 333 << 1 << "1 mm";
}

void TestPlottingScale::barFollowsTheRatio()
{
    QFETCH(double, ratio);
    QFETCH(QString, unit);
    QFETCH(int, length);
    QFETCH(int, value);
    QFETCH(QString, text);
    CPlottingScale bar;
    bar.SetCurScale(QStringLiteral("cal"), unit, ratio);
    QCOMPARE(bar.GetBarLength(), length);
    // Whatever the ratio, the chosen length must stay within 150 to 375 pixels.
    QVERIFY(bar.GetBarLength() >= 150 && bar.GetBarLength() <= 375);
    QCOMPARE(bar.GetBarValue(), value);
    QCOMPARE(bar.GetValueText(), text);
    QCOMPARE(bar.GetName(), QStringLiteral("cal"));
}

void TestPlottingScale::unusableRatioKeepsTheBar()
{
    CPlottingScale bar;
    // A usable ratio is set first, giving a 250 pixel bar that reads 500 mm. Each bad ratio in the
    // loop is then applied to the same bar, which must keep that result.
    bar.SetUnit(QStringLiteral("mm"), 2.0);
    for (double ratio : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        bar.SetUnit(QStringLiteral("mm"), ratio);
        QCOMPARE(bar.GetBarLength(), 250);
        QCOMPARE(bar.GetValueText(), QStringLiteral("500 mm"));
    }
}

void TestPlottingScale::textBoxFitsTheWiderText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("short name") << "a";
    QTest::newRow("long name") << "a calibration with a rather long name, wider than the bar";
    QTest::newRow("Chinese name") << "默认定标";
}

void TestPlottingScale::textBoxFitsTheWiderText()
{
    QFETCH(QString, name);
    CPlottingScale bar;
    bar.SetCurScale(name, QStringLiteral("mm"), 1.0);
    const QSize nameSize = textSize(bar.GetFont(), name);
    const QSize valueSize = textSize(bar.GetFont(), bar.GetValueText());
    const QSize box = bar.GetBoxSize();
    // The box is 10 pixels wider than the wider of the two texts, but never narrower than 200
    // pixels. The long name goes past that floor, and the Chinese name checks the measurement for
    // non-Latin glyphs.
    QCOMPARE(box.width(), qMax(qMax(nameSize.width() + 10, valueSize.width() + 10), 200));
    QCOMPARE(box.height(), nameSize.height() + valueSize.height() + 10);
}

void TestPlottingScale::valueShowsAboveTheBarAtEveryZoom_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("fontSize");
    // The label font at its default size, the bar at its default place; the
    // fitted zooms are those of the maximised live window at 1920 x 1080
    // (picture area 1166 x 655) and 1366 x 768 (738 x 470).
    QTest::newRow("4K fitted at 1920 x 1080") << QSize(3840, 2160) << 1166.0 / 3840 << 22;
    QTest::newRow("4K fitted at 1366 x 768") << QSize(3840, 2160) << 738.0 / 3840 << 22;
    QTest::newRow("4K at 20 %") << QSize(3840, 2160) << 0.2 << 22;
    QTest::newRow("4K at 50 %") << QSize(3840, 2160) << 0.5 << 22;
    QTest::newRow("4000 x 3000 fitted at 1920 x 1080") << QSize(4000, 3000) << 655.0 / 3000 << 22;
    QTest::newRow("1080p at 70 %") << QSize(1920, 1080) << 0.7 << 22;
    QTest::newRow("1080p at 100 %") << QSize(1920, 1080) << 1.0 << 22;
    QTest::newRow("1080p at 200 %") << QSize(1920, 1080) << 2.0 << 22;
    QTest::newRow("smallest label font, 4K fitted") << QSize(3840, 2160) << 1166.0 / 3840 << 11;
}

// Painted as the overlay paints it; the texts are found by their ink, in a
// picture that reaches beyond the view's top-left corner so that ink the
// view would cut off is seen too.
void TestPlottingScale::valueShowsAboveTheBarAtEveryZoom()
{
    QFETCH(QSize, picture);
    QFETCH(double, zoom);
    QFETCH(int, fontSize);
    // The truncation here matches the int view size that the measure module is given.
    const QSize view(int(picture.width() * zoom), int(picture.height() * zoom));
    setMeasureImageSize(picture.width(), picture.height());
    setMeasureViewSize(view.width(), view.height());
    CPlottingScale bar;
    bar.SetFontPixelSize(fontSize);
    bar.SetCurScale(QStringLiteral("default"), QStringLiteral("mm"), 1.0);
    // The text scale is the view to picture width ratio, and UpdateTextSize applies it before
    // painting.
    bar.SetTextScale(float(view.width()) / float(picture.width()));
    bar.UpdateTextSize();

    // The painter is shifted by this margin, so ink up to 100 pixels left of and 200 pixels above
    // the view origin still lands inside the image.
    const QPoint margin(100, 200);
    QImage image(1400, 700, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.translate(margin);
        painter.setPen(Qt::red);
        bar.Paint(&painter);
    }
    // The bar and its ticks take the rows within 5 of its centre.
    const QPoint at = bar.MapPos();
    // Gives the bounding box, in painter coordinates, of every strongly red pixel in the rows top
    // to bottom, with those rows clamped to the image. An empty rect means nothing was painted
    // there.
    const auto ink = [&](int top, int bottom) {
        QRect found;
        for (int y = qMax(0, top + margin.y()); y <= qMin(image.height() - 1, bottom + margin.y()); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qRed(row[x]) > 60)
                    found |= QRect(x - margin.x(), y - margin.y(), 1, 1);
            }
        }
        return found;
    };
    // The rows from the top of the image down to 6 above the bar centre hold only the value; the
    // rows from 6 below the centre to the bottom hold only the name.
    const QRect value = ink(-margin.y(), at.y() - 6);
    const QRect name = ink(at.y() + 6, image.height());
    const QString why = QStringLiteral("bar at (%1, %2), value ink %3,%4 %5 x %6")
                            .arg(at.x())
                            .arg(at.y())
                            .arg(value.x())
                            .arg(value.y())
                            .arg(value.width())
                            .arg(value.height());
    QVERIFY2(!value.isEmpty(), qPrintable(why));
    // The value must lie wholly inside the view, with none of it cut off at the top or left edge.
    QVERIFY2(QRect(QPoint(0, 0), view).contains(value), qPrintable(why));
    // The whole value, not a part of it: as wide as its text in the painted
    // font, centred over the bar.
    const QFontMetrics metrics(bar.PaintFont());
    const QRect glyphs = metrics.tightBoundingRect(bar.GetValueText());
    // The ink width within 3 pixels of the tight glyph bounds shows that the whole value was
    // drawn, in PaintFont, not a clipped or smaller piece of it.
    QVERIFY2(qAbs(value.width() - glyphs.width()) <= 3, qPrintable(why + QStringLiteral(" vs %1").arg(glyphs.width())));
    QVERIFY2(qAbs(value.center().x() - at.x()) <= 3, qPrintable(why));
    // The name below the bar.
    QVERIFY(!name.isEmpty());
    QVERIFY(name.top() > at.y() + 5);
}

void TestPlottingScale::dragByTheWidthRatioAndRestart()
{
    TestDataFolder folder;
    // A 960 pixel view on the 1920 pixel picture makes the ratio 2, so the default position (200,
    // 60) shows at (100, 30).
    setMeasureViewSize(960, 540);
    CPlottingScale bar;
    bar.SetCurScale(QStringLiteral("default"), QStringLiteral("mm"), 1.0);
    QCOMPARE(bar.GetPos(), QPointF(200, 60));
    QCOMPARE(bar.MapPos(), QPoint(100, 30));
    bar.BeginMove();
    // Each MoveBy carries the whole offset since BeginMove, so only the last one counts: 200 + 50
    // x 2 = 300 and 60 + 20 x 2 = 100. Adding up both offsets would give (320, 106).
    bar.MoveBy(QPoint(10, 3));
    bar.MoveBy(QPoint(50, 20));
    QCOMPARE(bar.GetPos(), QPointF(300, 100));
    bar.SavePos();

    CPlottingScale again;
    // A new bar starts at the default position; it takes the saved position only once ReadPos is
    // called.
    QCOMPARE(again.GetPos(), QPointF(200, 60));
    again.ReadPos();
    QCOMPARE(again.GetPos(), QPointF(300, 100));
}

void TestPlottingScale::badPositionReadsAsDefault_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QPointF>("read");
    const double nan = std::nan("");
    QTest::newRow("usable") << QVariant(QPointF(12.5, 40)) << QPointF(12.5, 40);
    QTest::newRow("text") << QVariant(QStringLiteral("over there")) << QPointF(200, 60);
    QTest::newRow("not a number") << QVariant(QPointF(nan, 40)) << QPointF(200, 60);
    QTest::newRow("endless") << QVariant(QPointF(10, std::numeric_limits<double>::infinity())) << QPointF(200, 60);
    QTest::newRow("far beyond any picture") << QVariant(QPointF(1e15, 3)) << QPointF(200, 60);
    QTest::newRow("a number") << QVariant(17) << QPointF(200, 60);
}

void TestPlottingScale::badPositionReadsAsDefault()
{
    QFETCH(QVariant, stored);
    QFETCH(QPointF, read);
    TestDataFolder folder;
    SettingsFile(CPlottingScale::PosFile()).setValue(QStringLiteral("pos"), stored);
    CPlottingScale bar;
    // Starting from (1, 1) shows that a rejected value sets the default, rather than leaving the
    // earlier position in place.
    bar.SetPos(QPointF(1, 1));
    bar.ReadPos();
    QCOMPARE(bar.GetPos(), read);
}

void TestPlottingScale::snapshotMapsAgainstThePicture()
{
    setMeasureViewSize(960, 540);
    CPlottingScale bar;
    bar.SetCurScale(QStringLiteral("default"), QStringLiteral("mm"), 1.0);
    bar.SetPos(QPointF(301, 101));
    // 150.5 rounds up to 151, 50.5 to 51.
    QCOMPARE(bar.MapPos(), QPoint(151, 51));
    QCOMPARE(bar.UpdateTextSizeForImage(QSize(3840, 2160)), 200);
    // Against a 3840 pixel snapshot, the same picture position maps at twice its value, 301 x 2 =
    // 602. UpdateTextSize then returns the mapping to the view.
    QCOMPARE(bar.MapPos(), QPoint(602, 202));
    bar.UpdateTextSize();
    QCOMPARE(bar.MapPos(), QPoint(151, 51));
}

void TestPlottingScale::hitTestAlongTheBar()
{
    CPlottingScale bar;
    bar.SetCurScale(QStringLiteral("default"), QStringLiteral("mm"), 1.0);
    // Centre (200, 60), 200 pixels long.
    QVERIFY(bar.HitTest(QPoint(200, 60)));
    // The bar runs from x 100 to 300. (105, 66) is inside it and 6 rows below the centre, so it
    // hits. (200, 75) is 15 rows off and (320, 60) is 20 pixels past the end, so both miss.
    QVERIFY(bar.HitTest(QPoint(105, 66)));
    QVERIFY(!bar.HitTest(QPoint(200, 75)));
    QVERIFY(!bar.HitTest(QPoint(320, 60)));
}

void TestPlottingScale::axisMarkerUntilTheBarIsSwitched()
{
    TQMeasureSys sys;
    sys.m_bActive = true;
    installRulers(&sys);
    auto* layer = static_cast<DrawingLayer*>(sys.Drawing());
    // The marker near the bottom-left corner is not something HitTestBrush picks, so it answers -1
    // there.
    QCOMPARE(layer->HitTestBrush(QPoint(10, 1070)), -1);
    QImage image = blank();
    {
        QPainter painter(&image);
        layer->DrawLayer(&painter);
    }
    // Yellow arrows from the bottom-left corner, 100 pixels up and right.
    const auto yellow = [&](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80;
    };
    const auto yellowIn = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (yellow(x, y))
                    return true;
            }
        }
        return false;
    };
    // The upward arrow runs along the left edge, 50 pixels above the bottom.
    QVERIFY(yellow(0, 1080 - 50));
    // The right arrow lies on the view's bottom edge: its head shows.
    QVERIFY(yellowIn(QRect(85, 1070, 15, 10)));
    // The square the two arrows enclose stays empty: only the arrows are drawn, with no fill.
    QVERIFY(!yellowIn(QRect(30, 1000, 40, 60)));
    // "Y" above the upper tip.
    bool label = false;
    // Searches the rows 3 to 25 pixels above the upper tip at 980, within the first 20 columns.
    for (int y = 1080 - 100 - 25; y < 1080 - 100 - 3; ++y) {
        for (int x = 0; x < 20; ++x)
            label = label || yellow(x, y);
    }
    QVERIFY(label);
    // The red bar at (200, 60).
    QCOMPARE(QColor(image.pixel(200, 60)), QColor(Qt::red));

    // Switching the bar on hides the marker for good.
    sys.SetPlottingScaleVisible(0, true);
    // The second call checks that switching the bar on again does not toggle it back off or bring
    // the marker back.
    sys.SetPlottingScaleVisible(0, true);
    image = blank();
    {
        QPainter painter(&image);
        layer->DrawLayer(&painter);
    }
    QVERIFY(!yellow(0, 1080 - 50));
    QCOMPARE(QColor(image.pixel(200, 60)), QColor(Qt::red));
    sys.SetPlottingScaleVisible(0, false);
    image = blank();
    {
        QPainter painter(&image);
        layer->DrawLayer(&painter);
    }
    // Switching the bar off removes it from the layer's painting.
    QCOMPARE(QColor(image.pixel(200, 60)), QColor(Qt::black));
}

void TestPlottingScale::fontSizeReachesTheBar()
{
    DrawingLayer layer;
    layer.SetFontSize(20);
    QCOMPARE(layer.FontSize(), 20);
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(20);
    const QSize name = textSize(font, QStringLiteral("default"));
    const QSize value = textSize(font, QStringLiteral("200 mm"));
    // The size set on the layer must reach the bar it holds, both as the font pixel size and in
    // the box that font produces.
    QCOMPARE(layer.Scale().GetFont().pixelSize(), 20);
    // The expected texts are the layer bar's name and its value at 1 mm per pixel. Adding 10 to
    // the larger width equals the larger of each width plus 10.
    QCOMPARE(layer.Scale().GetBoxSize(), QSize(qMax(qMax(name.width(), value.width()) + 10, 200),
                                              name.height() + value.height() + 10));
}

void TestPlottingScale::crossLinesTakeTheirStepFromTheBar()
{
    TestDataFolder folder;
    TQMeasureSys sys;
    sys.m_bActive = true;
    installRulers(&sys);
    sys.SelectScale(QStringLiteral("default"));
    sys.SetSysUnit(QStringLiteral("inch"));
    // 1 mm per pixel in inches: 0.03937 inch per pixel -> 10 inch on 254 pixels.
    QCOMPARE(sys.Drawing()->GetBarLength(), 254);
    QCOMPARE(sys.Drawing()->GetBarValue(), 10);
    sys.CrossLines()->SetLineCount(1, true);
    // The check reads the INI file only after flushWrites, and the saved step must equal the bar
    // length.
    sys.CrossLines()->ReadOrSaveData(false);
    RulerSettings::flushWrites();
    QCOMPARE(SettingsFile(QStringLiteral("SINGLE_CROSSINFO.ini"))
                 .value(QStringLiteral("Camera_0/ScaleRate"))
                 .toInt(),
             254);
}

QTEST_MAIN(TestPlottingScale)
#include "tst_plottingscale.moc"
