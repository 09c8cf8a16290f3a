// The multi-item tools in the whole window on a real X server (Xvfb, started
// by the test itself): the virtual Q71 shows its target, tools 5, 6, 7 and 17
// of the measuring panel measure grid rows and columns, the ring and the
// square against reference lines, each ended with the right button, and the
// data table lists every item with Min, Max and Avg. Leaves a screenshot.
#include "ItemLayer.h"
#include "LiveWindow.h"
#include "MeasureForm.h"
#include "ScaleSet.h"
#include "TargetPicture.h"
#include "XvfbRun.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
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
const double kPitch = specimen::kGridPitch;
const double kRing = specimen::kRingOuterRadius;
// The sharp square's corners.
const QPointF kSquareTopLeft(kCx + 300, kCy - 100);
const QPointF kSquareBottomRight(kCx + 499, kCy + 99);
const QPointF kDotBottomRight(kCx + specimen::kDotOffsetX, kCy + specimen::kDotOffsetY);

void moveMouse(QWidget* widget, QPoint to)
{
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

struct Measure
{
    int tool;
    QVector<QPointF> clicks;
    QString name;
    QVector<double> values; // items, then Min, Max, Avg
};

} // namespace

class TestMultiItemMeasure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void parallelAndMultiPointOnTheTarget();
    void horizontalAndVerticalOnTheTarget();

private:
    // A new window on the virtual Q71; each measure drawn with its tool and
    // ended with the right button; a screenshot; the rows checked.
    void measureOnTheTarget(const QVector<Measure>& measures, const QString& shotName);

    LiveWindowFixture m_live;
};

void TestMultiItemMeasure::initTestCase()
{
    m_live.initCase();
    installFontSubstitutions();
}

void TestMultiItemMeasure::cleanupTestCase()
{
    m_live.cleanupCase();
}

// The window starts in its saved language, Simplified Chinese by default.
void TestMultiItemMeasure::parallelAndMultiPointOnTheTarget()
{
    measureOnTheTarget(
        {
            // Parallels to the grid row y = 1000 through the rows 800, 700 and 600, each
            // as long as the base line and well inside the picture.
            {5,
             {{100, 1000}, {500, 1000}, {250, 1000 - 2 * kPitch}, {450, 1000 - 3 * kPitch}, {250, 1000 - 4 * kPitch}},
             QString::fromUtf8("平行线1"),
             {200, 300, 400, 200, 400, 300}},
            // The square's corners and a dot's centre against the grid column x = 1800.
            {17,
             {{1800, 600}, {1800, 150}, kSquareTopLeft, kSquareBottomRight, kDotBottomRight},
             QString::fromUtf8("多点线距2"),
             {1800 - kSquareTopLeft.x(), 1800 - kSquareBottomRight.x(), 1800 - kDotBottomRight.x(),
              1800 - kDotBottomRight.x(), 1800 - kSquareTopLeft.x(),
              (3 * 1800 - kSquareTopLeft.x() - kSquareBottomRight.x() - kDotBottomRight.x()) / 3}},
        },
        QStringLiteral("multiitem_parallel_mp2l.png"));
}

void TestMultiItemMeasure::horizontalAndVerticalOnTheTarget()
{
    measureOnTheTarget(
        {
            // The ring's top and bottom and the square's top against the grid row y = 200.
            {6,
             {{700, 200}, {1300, 260}, {kCx, kCy - kRing}, {kCx, kCy + kRing}, kSquareTopLeft},
             QString::fromUtf8("水平平行线1"),
             {140, 540, 240, 140, 540, 920.0 / 3}},
            // Grid points against the grid column x = 300, drawn upwards.
            {7,
             {{300, 1000}, {330, 700}, {100, 600}, {650, 1000}},
             QString::fromUtf8("垂直平行线2"),
             {200, 350, 200, 350, 275}},
        },
        QStringLiteral("multiitem_h_v.png"));
}

void TestMultiItemMeasure::measureOnTheTarget(const QVector<Measure>& measures, const QString& shotName)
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

    // The measuring panels, lengths in picture pixels, no edge snapping.
    QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("btnMeasure")), Qt::LeftButton);
    auto* tools = main->findChild<MeasureForm*>();
    auto* scale = main->findChild<ScaleSet*>();
    QVERIFY(tools && scale);
    QTRY_VERIFY(tools->isVisible());
    auto* unit = scale->findChild<QComboBox*>(QStringLiteral("combo_unit"));
    unit->setCurrentIndex(unit->findText(QStringLiteral("pix")));
    QCOMPARE(unit->currentText(), QStringLiteral("pix"));
    auto* autoEdge = tools->findChild<QToolButton*>(QStringLiteral("btn_21"));
    if (autoEdge->isChecked())
        autoEdge->click();
    QVERIFY(!layer->m_bAutoEdge);

    const QSize view = layer->viewSize();
    auto toOverlay = [&](QPointF picture) {
        return QPoint(qRound(picture.x() * view.width() / 1920.0), qRound(picture.y() * view.height() / 1080.0));
    };
    for (const Measure& m : measures) {
        tools->findChild<QToolButton*>(QStringLiteral("btn_%1").arg(m.tool))->click();
        for (const QPointF& p : m.clicks) {
            const QPoint at = toOverlay(p);
            moveMouse(layer, at + QPoint(5, 3));
            moveMouse(layer, at);
            QTest::mouseClick(layer, Qt::LeftButton, {}, at);
        }
        // The right button ends the drawing with the items placed.
        QTest::mouseClick(layer, Qt::RightButton, {}, toOverlay({1850, 1050}));
    }
    // A right click on empty ground puts the tool away.
    QTest::mouseClick(layer, Qt::RightButton, {}, toOverlay({1850, 1050}));

    QTest::qWait(300);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString shot = QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(shotName);
    QVERIFY(screen.save(shot));
    qInfo() << "screenshot:" << shot;

    // n + 3 rows per shape, the first named, Min, Max and Avg last.
    auto* table = main->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QVERIFY(table);
    int row = 0;
    for (const Measure& m : measures) {
        for (int k = 0; k < m.values.size(); ++k, ++row) {
            QTRY_VERIFY(table->item(row, 1) != nullptr);
            QCOMPARE(table->item(row, 0)->text(), k == 0 ? m.name : QString());
            // Clicks land on whole overlay pixels, a little off the picture points.
            const QString text = table->item(row, 1)->text();
            const double value = QString(text).remove(QRegularExpression(QStringLiteral("[A-Za-z]+$"))).toDouble();
            QVERIFY2(std::fabs(value - m.values.at(k)) < 3.0, qPrintable(QStringLiteral("%1 row %2: %3").arg(m.name).arg(k).arg(text)));
            const int n = m.values.size() - 3;
            if (k >= n)
                QVERIFY(text.endsWith(QLatin1String(k == n ? "Min" : (k == n + 1 ? "Max" : "Avg"))));
        }
    }
    // Nothing after the last shape's rows.
    QVERIFY(!table->item(row, 0) || table->item(row, 0)->text().isEmpty());
    QVERIFY(!table->item(row, 1) || table->item(row, 1)->text().isEmpty());

    MessagePassing::instance()->setCamera(nullptr);
}

int main(int argc, char** argv)
{
    const int xvfbRun = rerunUnderXvfb(argc, argv);
    if (xvfbRun >= 0)
        return xvfbRun;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMultiItemMeasure test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_multiitemmeasure.moc"
