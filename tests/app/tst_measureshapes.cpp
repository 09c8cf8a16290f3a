#include "CaptureDevices.h"
#include "FrameForm.h"
#include "Globals.h"
#include "ImageConvert.h"
#include "ItemLayer.h"
#include "LiveWindow.h"
#include "MeasureModule.h"
#include "UVCCamera.h"
#include "XvfbRun.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>

#include <memory>

// The circle, angle, arc, lasso and the three markers drawn with their tools
// on the program's overlay over the virtual Q71's target, in a whole main
// window under Xvfb; the window is saved as a picture to look at.
class TestMeasureShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void oneOfEachOverTheTarget();

private:
    // Overlay point of a point of the 1920 x 1080 picture.
    QPoint at(int x, int y) const;
    void move(QPoint to, Qt::MouseButtons held = Qt::NoButton);
    void click(QPoint p);

    LiveWindowFixture m_live;
    std::unique_ptr<MainWindow> m_window;
    ItemLayer* m_pLayer = nullptr;
};

void TestMeasureShapes::initTestCase()
{
    m_live.initCase();
}

void TestMeasureShapes::cleanupTestCase()
{
    m_live.cleanupCase();
}

void TestMeasureShapes::init()
{
    m_window = m_live.newWindow();
    QVERIFY(openVirtualCamera(*m_window));
    QTRY_VERIFY(!m_window->mainWidget()->findChild<QLabel*>(QStringLiteral("labScale"))->text().isEmpty());
    m_pLayer = m_window->mainWidget()->findChild<ItemLayer*>(QStringLiteral("itemLayer"));
    QVERIFY(m_pLayer);
    QTRY_VERIFY(m_pLayer->width() > 100);
}

void TestMeasureShapes::cleanup()
{
    MessagePassing::instance()->setCamera(nullptr);
    m_window.reset();
    m_live.m_folder.reset();
}

QPoint TestMeasureShapes::at(int x, int y) const
{
    return QPoint(x * m_pLayer->width() / 1920, y * m_pLayer->height() / 1080);
}

void TestMeasureShapes::move(QPoint to, Qt::MouseButtons held)
{
    QMouseEvent event(QEvent::MouseMove, to, m_pLayer->mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(m_pLayer, &event);
}

void TestMeasureShapes::click(QPoint p)
{
    move(p);
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, p);
}

void TestMeasureShapes::oneOfEachOverTheTarget()
{
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    hub->emitSetMeasureFontSize(16);
    hub->emitSetMeasurePenSize(2);

    // Circle: three clicks on the ring's outer edge (centre 960, 540, radius 200).
    hub->emitUseMeasureTool(11);
    click(at(960, 340));
    click(at(1160, 540));
    click(at(960, 740));
    // Angle: just outside the lower and left edges of the black square right of the ring.
    hub->emitUseMeasureTool(3);
    click(at(1300, 650));
    click(at(1450, 650));
    click(at(1250, 460));
    click(at(1250, 700));
    // Arc: the upper half of the ring's inner edge (radius 100).
    hub->emitUseMeasureTool(4);
    click(at(1060, 540));
    click(at(960, 440));
    click(at(860, 540));
    // Lasso: round the upper left dot (centre 360, 240, radius 50).
    hub->emitUseMeasureTool(25);
    const QPoint start = at(420, 240);
    QTest::mousePress(m_pLayer, Qt::LeftButton, {}, start);
    for (int i = 1; i <= 72; ++i) {
        const double t = i * 2 * 3.14159265 / 72;
        move(at(360 + int(60 * std::cos(t)), 240 + int(60 * std::sin(t))), Qt::LeftButton);
    }
    QTest::mouseRelease(m_pLayer, Qt::LeftButton, {}, start);
    // Markers along the bottom.
    const int signs[3] = {22, 23, 24};
    for (int i = 0; i < 3; ++i) {
        hub->emitUseMeasureTool(signs[i]);
        click(at(1300 + 90 * i, 920));
    }
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, at(100, 1000));

    const CCLObjectContainer& store = m_pLayer->m_pMeasureSys->m_objContainer;
    QCOMPARE(store.AllObjects().size(), 7);
    const int types[7] = {TypeCircle, TypeAngle, TypeArc, TypeLasso, TypeSign1, TypeSign2, TypeSign3};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(store.AllObjects().at(i)->objectType, types[i]);
    // Four data rows, named in the program's first language: circle, angle,
    // arc (numbered after the angle), lasso; the markers have none.
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last().at(2).value<QList<QString>>(),
             (QList<QString>{QString::fromUtf8("圆1"), QString::fromUtf8("角1"), QString::fromUtf8("弧2"),
                             QString::fromUtf8("套索1")}));
    const QStringList values = rows.last().at(3).value<QList<QString>>();
    // Clicks land on whole overlay pixels of the fitted picture.
    QVERIFY2(qAbs(values.value(KindRadius).toDouble() - 200.0) < 2.0, qPrintable(values.value(KindRadius)));

    QTest::qWait(200); // a few frames of the picture under the shapes
    const QImage shot = convertedImage(m_window->grab().toImage(), QImage::Format_RGB32);
    const QString file = QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(QStringLiteral("measure_shapes.png"));
    QVERIFY(shot.save(file));
    qInfo() << "screenshot:" << file;
}

int main(int argc, char** argv)
{
    const int xvfbRun = rerunUnderXvfb(argc, argv);
    if (xvfbRun >= 0)
        return xvfbRun;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMeasureShapes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_measureshapes.moc"
