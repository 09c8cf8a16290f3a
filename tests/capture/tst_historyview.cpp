#include "FrameForm.h"
#include "ImageConvert.h"
#include "LiveWindow.h"
#include "SnapHistory.h"
#include "SnapHistoryGrid.h"
#include "XvfbRun.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

QImage grabScreen()
{
    return convertedImage(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QImage::Format_RGB32);
}

bool saveShot(const QString& name)
{
    return grabScreen().save(QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(name));
}

} // namespace

// The photo column of the whole window on a real X server (Xvfb) with the
// virtual Q71: a snapshot appears as the top tile with its picture, and a
// click on it shows it as the still image. Leaves screenshots behind.
class TestHistoryView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_live.initCase(); }
    void cleanupTestCase() { m_live.cleanupCase(); }
    void snapshotTileOpensAsStillImage();

private:
    LiveWindowFixture m_live;
};

void TestHistoryView::snapshotTileOpensAsStillImage()
{
    std::unique_ptr<MainWindow> window = m_live.newWindow();
    // The export folders, as the hub makes them in its folder at start.
    QVERIFY(QDir().mkpath(QStringLiteral("Export/Image")));
    MainWidget* main = window->mainWidget();
    QTRY_VERIFY(main->isVisible() && window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // Built with the main widget, in the photo column.
    auto* column = main->findChild<QWidget*>(QStringLiteral("widgetRightGrid"));
    auto* panel = main->findChild<SnapHistory*>();
    QVERIFY(column && panel);
    QCOMPARE(panel->parentWidget(), column);
    QVERIFY(panel->isVisible());

    QVERIFY(openVirtualCamera(*window));
    QTRY_COMPARE(panel->geometry(), QRect(QPoint(0, 0), column->size()));
    QVERIFY(column->width() > 200 && column->height() > 400);
    const int before = panel->tiles().size();

    MessagePassing* hub = MessagePassing::instance();
    QVERIFY(hub->isCameraMode());
    auto* snap = main->findChild<QToolButton*>(QStringLiteral("btnCamera"));
    QVERIFY(snap);
    QTRY_VERIFY(snap->isEnabled());
    QTest::qWait(500); // a few live frames first
    QTest::mouseClick(snap, Qt::LeftButton);

    // The writer records it; the tile goes on top and its picture arrives.
    QTRY_VERIFY_WITH_TIMEOUT(panel->tiles().size() == before + 1, 30000);
    SnapHistoryGrid* tile = panel->tiles().first();
    const QString picture = tile->fileInfo().filePath();
    QVERIFY2(QFileInfo(picture).isFile(), qPrintable(picture));
    QCOMPARE(tile->findChild<QLabel*>(QStringLiteral("labName"))->text(), QFileInfo(picture).fileName());
    QCOMPARE(tile->y(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(tile->imageLabel()->pixmap() && !tile->imageLabel()->pixmap()->isNull(), 30000);
    QCOMPARE(tile->imageLabel()->pixmap()->width(), tile->imageLabel()->width());
    // The specimen: a light target with dark marks, not an empty picture.
    const QImage thumb = tile->imageLabel()->pixmap()->toImage();
    int light = 0;
    int dark = 0;
    for (int y = 0; y < thumb.height(); y += 2) {
        for (int x = 0; x < thumb.width(); x += 2) {
            const int g = qGray(thumb.pixel(x, y));
            light += g > 180 ? 1 : 0;
            dark += g < 90 ? 1 : 0;
        }
    }
    QVERIFY2(light > 100 && dark > 10, qPrintable(QStringLiteral("light %1 dark %2").arg(light).arg(dark)));
    QTest::qWait(300);
    QVERIFY(saveShot(QStringLiteral("history_snapshot.png")));

    // A click on the tile opens the picture as the still image.
    QTest::mouseClick(tile->imageLabel(), Qt::LeftButton);
    QVERIFY(tile->isSelected());
    QCOMPARE(hub->editImage(), picture);
    QTRY_VERIFY(!hub->isCameraMode());
    auto* frame = window->findChild<FrameForm*>();
    QVERIFY(frame);
    QTRY_VERIFY(frame->isEditImageLoaded());
    const QSize size = QImageReader(picture).size();
    auto* sizeLabel = main->findChild<QLabel*>(QStringLiteral("labImagSize"));
    QTRY_VERIFY(sizeLabel->isVisible());
    QCOMPARE(sizeLabel->text(), QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height()));
    QTest::qWait(300);
    QVERIFY(saveShot(QStringLiteral("history_still.png")));

    hub->setCamera(nullptr);
}

int main(int argc, char** argv)
{
    const int xvfbRun = rerunUnderXvfb(argc, argv);
    if (xvfbRun >= 0)
        return xvfbRun;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHistoryView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historyview.moc"
