// The circle tools in the whole window on a real X server (Xvfb, started by
// the test itself): the virtual Q71 shows its target, tools 13, 14 and 15 of
// the measuring panel relate the ring to a dot, a dot's centre and a grid
// column, and the data table lists the known distances. Leaves a screenshot.
#include "ItemLayer.h"
#include "LiveWindow.h"
#include "MeasureForm.h"
#include "ScaleSet.h"
#include "TargetPicture.h"
#include "XvfbRun.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Picture points of the target, top-down, on the 1920 x 1080 fast-mode frame.
constexpr double kCx = 960;
constexpr double kCy = 540;
const double kOuter = specimen::kRingOuterRadius;
const double kDot = specimen::kDotRadius;
const QPointF kDotTopLeft(kCx - specimen::kDotOffsetX, kCy - specimen::kDotOffsetY);
const QPointF kDotBottomRight(kCx + specimen::kDotOffsetX, kCy + specimen::kDotOffsetY);

QVector<QPointF> onCircle(QPointF centre, double r)
{
    return {centre + QPointF(r, 0), centre + QPointF(0, -r), centre + QPointF(-r, 0)};
}

void moveMouse(QWidget* widget, QPoint to)
{
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

class TestCircleMeasure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ringAgainstDotsAndGrid();

private:
    LiveWindowFixture m_live;
};

void TestCircleMeasure::initTestCase()
{
    m_live.initCase();
    installFontSubstitutions();
}

void TestCircleMeasure::cleanupTestCase()
{
    m_live.cleanupCase();
}

void TestCircleMeasure::ringAgainstDotsAndGrid()
{
    std::unique_ptr<MainWindow> window = m_live.newWindow();
    MainWidget* main = window->mainWidget();
    QTRY_VERIFY(main->isVisible() && window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(openVirtualCamera(*window));
    auto* layer = main->findChild<ItemLayer*>(QStringLiteral("itemLayer"));
    QVERIFY(layer);
    QTRY_VERIFY(layer->isVisible());
    QTRY_COMPARE(layer->imageSize(), QSize(1920, 1080));
    QTRY_VERIFY(layer->viewSize().width() > 400);

    // The measuring panels, lengths in picture pixels.
    QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("btnMeasure")), Qt::LeftButton);
    auto* tools = main->findChild<MeasureForm*>();
    auto* scale = main->findChild<ScaleSet*>();
    QVERIFY(tools && scale);
    QTRY_VERIFY(tools->isVisible());
    auto* unit = scale->findChild<QComboBox*>(QStringLiteral("combo_unit"));
    unit->setCurrentIndex(unit->findText(QStringLiteral("pix")));
    QCOMPARE(unit->currentText(), QStringLiteral("pix"));
    // Edge snapping, on by default, would pull the dot's centre onto its edge.
    auto* autoEdge = tools->findChild<QToolButton*>(QStringLiteral("btn_21"));
    if (autoEdge->isChecked())
        autoEdge->click();
    QVERIFY(!layer->m_bAutoEdge);

    const QSize view = layer->viewSize();
    auto toOverlay = [&](QPointF picture) {
        return QPoint(qRound(picture.x() * view.width() / 1920.0), qRound(picture.y() * view.height() / 1080.0));
    };
    auto measure = [&](int tool, const QVector<QPointF>& picturePoints) {
        tools->findChild<QToolButton*>(QStringLiteral("btn_%1").arg(tool))->click();
        for (const QPointF& p : picturePoints) {
            const QPoint at = toOverlay(p);
            moveMouse(layer, at + QPoint(5, 3));
            moveMouse(layer, at);
            QTest::mouseClick(layer, Qt::LeftButton, {}, at);
        }
    };
    const QVector<QPointF> ring = onCircle({kCx, kCy}, kOuter);
    // Tool 14: the ring to the centre of the lower right dot, (600, 300) away.
    measure(14, ring + QVector<QPointF>{kDotBottomRight});
    // Tool 13: the ring to the upper left dot.
    measure(13, ring + onCircle(kDotTopLeft, kDot));
    // Tool 15: the ring to the grid column at x = 1500, 540 px from the centre.
    measure(15, ring + QVector<QPointF>{{1500, 100}, {1500, 1000}});
    // A right click on empty ground puts the tool away.
    QTest::mouseClick(layer, Qt::RightButton, {}, toOverlay({1800, 1000}));

    QTest::qWait(300);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString shot = QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(QStringLiteral("circlemeasure.png"));
    QVERIFY(screen.save(shot));
    qInfo() << "screenshot:" << shot;

    auto* table = main->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QVERIFY(table);
    const double known[] = {std::hypot(600.0, 300.0), std::hypot(600.0, 300.0), 540.0};
    // The window starts in its saved language, Simplified Chinese by default.
    const QString names[] = {QString::fromUtf8("点心距1"), QString::fromUtf8("圆心距2"), QString::fromUtf8("线心距3")};
    for (int row = 0; row < 3; ++row) {
        QTRY_VERIFY(table->item(row, 1) != nullptr);
        QCOMPARE(table->item(row, 0)->text(), names[row]);
        // Clicks land on whole overlay pixels, a little off the picture points.
        const double value = table->item(row, 1)->text().toDouble();
        QVERIFY2(std::fabs(value - known[row]) < 3.0, qPrintable(table->item(row, 1)->text()));
    }

    MessagePassing::instance()->setCamera(nullptr);
}

int main(int argc, char** argv)
{
    const int xvfbRun = rerunUnderXvfb(argc, argv);
    if (xvfbRun >= 0)
        return xvfbRun;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestCircleMeasure test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_circlemeasure.moc"
