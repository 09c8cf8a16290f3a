/*
 * Drives zoom, scrolling, full screen and the small/big window of a whole main window fed by a
 * virtual camera, and a still image shown in the same window. Each case gets a fresh window in
 * init(), which opens the camera and waits for the start fit to fill the scale label. Cases move
 * the slider, click buttons or emit hub signals. They compare the picture's size with the camera's
 * frame size times the factor from the camera's own zoom list, and check that the overlay layer
 * keeps the picture's exact geometry. Cleanup clears the camera, then drops the window, then the
 * fixture's folder.
 */
#include "CaptureDevices.h"
#include "FrameForm.h"
#include "Globals.h"
#include "ImageConvert.h"
#include "LiveWindow.h"
#include "TestDataFolder.h"
#include "TimerFence.h"
#include "UVCCamera.h"

#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>

#include <QSettings>

#include <memory>

namespace {
// The main widget zooms this long after the slider moved.
constexpr int kZoomDelayMs = 100;
} // namespace

// Zoom, scrolling, full screen and window size of the live picture and of a
// still image, with the virtual Q71 in a whole main window.
class TestZoomView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sliderZoomsWithOverlayOverPicture_data();
    void sliderZoomsWithOverlayOverPicture();
    void fitRequestShowsFitPercent();
    void wheelKeepsPointUnderCursor_data();
    void wheelKeepsPointUnderCursor();
    void scrollBarsFollowPictureAndMoveIt();
    void fullScreenAndBack();
    void wheelInFullScreenMovesSliderOnly();
    void smallAndBigWindow();
    void stillImageZoom();
    void screenshotsAtTwoZoomsAndFullScreen();

private:
    // Looked up by object name on every call, so it always finds the widget of the current window.
    QWidget* centre() const { return m_window->mainWidget()->findChild<QWidget*>(QStringLiteral("widget_center")); }
    QWidget* overlay() const { return m_window->mainWidget()->findChild<QWidget*>(QStringLiteral("itemLayer")); }
    template<typename T>
    T* child(const char* name) const
    {
        return m_window->mainWidget()->findChild<T*>(QLatin1String(name));
    }
    // Zoom factor the camera would apply at index.
    float factorAt(int index) const;
    // Compares position and size together, so an overlay that lags one zoom step or one scroll
    // step fails.
    bool overlayOverPicture() const { return overlay()->geometry() == m_window->frameForm()->geometry(); }

    LiveWindowFixture m_live;
    // Built in init() and destroyed in cleanup(), so no zoom, scroll or window size carries over
    // from one case to the next.
    std::unique_ptr<MainWindow> m_window;
};

void TestZoomView::initTestCase()
{
    m_live.initCase();
}

void TestZoomView::cleanupTestCase()
{
    m_live.cleanupCase();
}

void TestZoomView::init()
{
    m_window = m_live.newWindow();
    QVERIFY(openVirtualCamera(*m_window));
    // The start zooms to the fit 100 ms later.
    QTRY_VERIFY(!child<QLabel>("labScale")->text().isEmpty());
}

void TestZoomView::cleanup()
{
    // The camera is cleared before the window is destroyed, and the folder goes last.
    MessagePassing::instance()->setCamera(nullptr);
    m_window.reset();
    m_live.m_folder.reset();
}

float TestZoomView::factorAt(int index) const
{
    // The cast relies on the camera opened in init() being a UVCCamera; the list is indexed by
    // slider position.
    auto* camera = static_cast<UVCCamera*>(MessagePassing::instance()->camera());
    return camera->m_listZoomScale.at(index);
}

void TestZoomView::sliderZoomsWithOverlayOverPicture_data()
{
    QTest::addColumn<int>("index");
    // Both ends and the middle of the 0..10 slider range.
    QTest::newRow("smallest") << 0;
    QTest::newRow("middle") << 5;
    QTest::newRow("largest") << 10;
}

void TestZoomView::sliderZoomsWithOverlayOverPicture()
{
    QFETCH(int, index);
    auto* slider = child<QSlider>("slider");
    const QSize frame = MessagePassing::instance()->camera()->getFrameSize();
    // From another index, so the slider reports a change.
    slider->setValue(index == 0 ? 1 : index - 1);
    slider->setValue(index);
    // int() truncates; for example, a 1920x1080 frame at factor 0.25 gives 480x270.
    const QSize expected(int(frame.width() * factorAt(index)), int(frame.height() * factorAt(index)));
    // QTRY, because the picture is resized only after the zoom delay.
    QTRY_COMPARE(m_window->frameForm()->size(), expected);
    QVERIFY(overlayOverPicture());
    // One decimal-free percentage; for example, factor 0.75 shows "75%".
    QCOMPARE(child<QLabel>("labScale")->text(),
             QString::number(double(factorAt(index)) * 100.0, 'f', 0) + QLatin1Char('%'));

    // The buttons step by one and stop at the ends.
    child<QToolButton>(index == 10 ? "btnScaleAdd" : "btnScaleSub")->click();
    // At 10 "add" leaves the slider at 10, and at 0 "sub" leaves it at 0; index 5 goes to 4.
    QCOMPARE(slider->value(), index == 10 ? 10 : qMax(0, index - 1));
}

void TestZoomView::fitRequestShowsFitPercent()
{
    auto* slider = child<QSlider>("slider");
    BaseCamera* camera = MessagePassing::instance()->camera();
    slider->setValue(10);
    // At the largest index the picture overflows the centre, so the fit request has something to
    // shrink.
    QTRY_VERIFY(m_window->frameForm()->width() > centre()->width());
    MessagePassing::instance()->emitBtnScaleOK();
    // Checked without waiting: the slider takes the camera's fit index as soon as the signal
    // returns.
    QCOMPARE(slider->value(), camera->getZoomIndex());
    const float fit = factorAt(camera->getZoomIndex());
    // Rounded by adding 0.5 and truncating; for example, fit 0.456 gives 45.6 + 0.5 = 46.1, so
    // "46%".
    QTRY_COMPARE(child<QLabel>("labScale")->text(), QString::number(int(fit * 100.0f + 0.5f)) + QLatin1Char('%'));
    // Fitted: the whole picture inside the centre, centred.
    const QRect picture = m_window->frameForm()->geometry();
    QVERIFY(QRect(QPoint(0, 0), centre()->size()).contains(picture));
    // A fitted picture fills one side only, so the picture has to be centred within a pixel on at
    // least one axis.
    QVERIFY(qAbs(picture.center().x() - centre()->width() / 2) <= 1 || qAbs(picture.center().y() - centre()->height() / 2) <= 1);
    QVERIFY(overlayOverPicture());
}

void TestZoomView::wheelKeepsPointUnderCursor_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("in");
    QTest::addColumn<QPoint>("cursor");
    QTest::newRow("in from 7 near left top") << 7 << true << QPoint(40, 30);
    QTest::newRow("in from 9 near right bottom") << 9 << true << QPoint(500, 300);
    // Zooming in at the top stays at 10, through the qBound below.
    QTest::newRow("in at 10 stays 10") << 10 << true << QPoint(200, 100);
    QTest::newRow("out from 10") << 10 << false << QPoint(300, 200);
}

void TestZoomView::wheelKeepsPointUnderCursor()
{
    QFETCH(int, start);
    QFETCH(bool, in);
    QFETCH(QPoint, cursor);
    auto* slider = child<QSlider>("slider");
    const int fit = MessagePassing::instance()->camera()->getZoomIndex();
    // The rows start at 7 or 9; a window whose fit index is at or above the start cannot run them.
    if (start <= fit)
        QSKIP("the fit factor of this window is above the start factor");
    slider->setValue(start);
    FrameForm* picture = m_window->frameForm();
    QTRY_COMPARE(picture->width(), int(MessagePassing::instance()->camera()->getFrameSize().width() * factorAt(start)));

    // Where in the picture the cursor points, as a fraction, before and after.
    const QPointF before(double(cursor.x()) / picture->width(), double(cursor.y()) / picture->height());
    // The same point in the parent's coordinates; for example, a picture at (-100, -50) with the
    // cursor at (40, 30) gives (-60, -20).
    const QPoint onScreen = picture->pos() + cursor;
    if (in)
        MessagePassing::instance()->emitWheelEventAdd(cursor);
    else
        MessagePassing::instance()->emitWheelEventSub(cursor);
    const int expected = qBound(0, start + (in ? 1 : -1), 10);
    // Unlike the slider, the wheel resizes the picture at once, so neither check waits.
    QCOMPARE(slider->value(), expected);
    QCOMPARE(picture->width(), int(MessagePassing::instance()->camera()->getFrameSize().width() * factorAt(expected)));
    // Rebuilt from the fixed parent point and the new position, so a zoom that keeps the point
    // under the cursor gives the same fraction.
    const QPointF after(double(onScreen.x() - picture->x()) / picture->width(),
                        double(onScreen.y() - picture->y()) / picture->height());
    // The drift is measured in pixels of the new size, allowing 1.5.
    QVERIFY2(qAbs(after.x() - before.x()) * picture->width() <= 1.5 && qAbs(after.y() - before.y()) * picture->height() <= 1.5,
             qPrintable(QStringLiteral("before %1,%2 after %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    QVERIFY(overlayOverPicture());
    QCOMPARE(child<QLabel>("labScale")->text(), QString::number(double(factorAt(expected)) * 100.0, 'f', 0) + QLatin1Char('%'));
}

void TestZoomView::scrollBarsFollowPictureAndMoveIt()
{
    auto* barH = child<QScrollBar>("scrollBarH");
    auto* barV = child<QScrollBar>("scrollBarV");
    child<QSlider>("slider")->setValue(10);
    FrameForm* picture = m_window->frameForm();
    QTRY_VERIFY(picture->width() > centre()->width());
    QCOMPARE(barH->minimum(), 0);
    // The range is the width that overflows the centre.
    QCOMPARE(barH->maximum(), picture->width() - centre()->width());
    // qMax, because the zoomed picture can still be shorter than the centre.
    QCOMPARE(barV->maximum(), qMax(0, picture->height() - centre()->height()));
    // The bar's value mirrors the picture's negative x offset.
    QCOMPARE(barH->value(), qAbs(picture->x()));

    barH->setValue(120);
    // Moving the bar moves the picture and the overlay at once, without waiting.
    QCOMPARE(picture->x(), -120);
    QCOMPARE(overlay()->x(), -120);
    // The vertical bar is tried only when it has at least 50 pixels of range.
    if (barV->maximum() >= 50) {
        barV->setValue(50);
        QCOMPARE(picture->pos(), QPoint(-120, -50));
        QVERIFY(overlayOverPicture());
    }

    // Zooming out to the fit: no range left, and the picture stays centred
    // rather than being pulled to the corner by the clamped bar.
    child<QToolButton>("btnSacleOK")->click();
    QTRY_COMPARE(barH->maximum(), 0);
    QCOMPARE(barH->value(), 0);
    QVERIFY(picture->x() >= 0 && picture->y() >= 0);
    QVERIFY(overlayOverPicture());
}

void TestZoomView::fullScreenAndBack()
{
    MainWidget* main = m_window->mainWidget();
    const char* const hiddenInFullScreen[] = {"widget_top", "widget_down", "widget_Center_Left", "widgetRight",
                                              "widgetTop",  "widget_bottom", "widgetH",          "widgetV"};
    child<QToolButton>("btnFullScreen")->click();
    // The switch is immediate; only the picture's resize waits.
    QVERIFY(m_window->isFullScreen());
    for (const char* name : hiddenInFullScreen)
        QVERIFY2(!child<QWidget>(name)->isVisible(), name);
    // 100 ms later the picture fills the screen's limiting side.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QSize frame = MessagePassing::instance()->camera()->getFrameSize();
    // The smaller ratio limits the picture; for example, a 1920x1080 frame on a 1366x768 screen
    // gives min(0.7115, 0.7111), so 1365x768.
    const float s = qMin(float(screen.width()) / frame.width(), float(screen.height()) / frame.height());
    QTRY_COMPARE(m_window->frameForm()->size(), QSize(int(frame.width() * s), int(frame.height() * s)));
    QVERIFY(overlayOverPicture());
    QCOMPARE(main->size(), m_window->size());

    MessagePassing::instance()->emitQuitFullScreen();
    QVERIFY(!m_window->isFullScreen());
    for (const char* name : hiddenInFullScreen)
        QVERIFY2(child<QWidget>(name)->isVisible(), name);
    QVERIFY(child<QWidget>("btnSmall")->isVisible());
    QVERIFY(!child<QWidget>("btnBig")->isVisible());
    // After full screen the main widget sits at the window's origin again.
    QCOMPARE(main->pos(), QPoint(0, 0));
    // Fitted to the centre again.
    BaseCamera* camera = MessagePassing::instance()->camera();
    QTRY_COMPARE(child<QSlider>("slider")->value(), camera->getZoomIndex());
    QTRY_VERIFY(QRect(QPoint(0, 0), centre()->size()).contains(m_window->frameForm()->geometry()));
    QTRY_VERIFY(overlayOverPicture());

    // A second quit does nothing.
    MessagePassing::instance()->emitQuitFullScreen();
    // A second quit leaves the normal layout shown.
    QVERIFY(child<QWidget>("widget_top")->isVisible());
}

void TestZoomView::wheelInFullScreenMovesSliderOnly()
{
    child<QToolButton>("btnFullScreen")->click();
    FrameForm* picture = m_window->frameForm();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The full-screen fit fills the screen's limiting side, so one of the two sides has to match.
    QTRY_VERIFY(picture->width() == screen.width() || picture->height() == screen.height());
    const QRect fitted = picture->geometry();
    auto* slider = child<QSlider>("slider");
    const int before = slider->value();
    MessagePassing::instance()->emitWheelEventSub(QPoint(10, 10));
    QCOMPARE(slider->value(), qMax(0, before - 1));
    // Lets the zoom timer fire; the unchanged geometry shows that the wheel moved only the slider.
    QVERIFY(waitPastTimers(kZoomDelayMs));
    QCOMPARE(picture->geometry(), fitted);
    MessagePassing::instance()->emitQuitFullScreen();
    // Leaving full screen refits, which resets the slider to the fit index.
    QTRY_COMPARE(slider->value(), MessagePassing::instance()->camera()->getZoomIndex());
}

void TestZoomView::smallAndBigWindow()
{
    MainWidget* main = m_window->mainWidget();
    auto* small = child<QToolButton>("btnSmall");
    auto* big = child<QToolButton>("btnBig");
    const QSize full = main->size();
    small->click();
    // The small window is fixed at 1024x768.
    QTRY_COMPARE(m_window->size(), QSize(1024, 768));
    QCOMPARE(main->size(), QSize(1024, 768));
    QVERIFY(!small->isVisible() && big->isVisible());
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Centred in the available area; for example, an available 1920x1040 gives (448, 136).
    QTRY_COMPARE(m_window->pos(), QPoint((available.width() - 1024) / 2, (available.height() - 768) / 2));
    // The picture fits the smaller centre.
    QTRY_VERIFY(QRect(QPoint(0, 0), centre()->size()).contains(m_window->frameForm()->geometry()));
    QTRY_VERIFY(overlayOverPicture());

    big->click();
    QCOMPARE(main->size(), full);
    QTRY_COMPARE(m_window->pos(), QPoint(0, 0));
    QVERIFY(small->isVisible() && !big->isVisible());

    // The first shrink's size is kept: a later shrink from another size restores it.
    m_window->resize(full - QSize(10, 10));
    QTRY_COMPARE(main->size(), full - QSize(10, 10));
    small->click();
    big->click();
    QCOMPARE(main->size(), full);

    // Leaving full screen while shrunk returns maximised with "btnSmall" shown.
    small->click();
    child<QToolButton>("btnFullScreen")->click();
    MessagePassing::instance()->emitQuitFullScreen();
    QTRY_VERIFY(m_window->isMaximized());
    QVERIFY(small->isVisible() && !big->isVisible());
}

void TestZoomView::stillImageZoom()
{
    QImage still(1000, 800, QImage::Format_RGB32);
    still.fill(Qt::darkCyan);
    // Saved in the current directory.
    const QString path = QDir::current().filePath(QStringLiteral("still.png"));
    QVERIFY(still.save(path));
    MessagePassing* hub = MessagePassing::instance();
    hub->setIsCameraMode(false);
    // Called by name through the meta-object system, so the method must be a slot or be invokable.
    QMetaObject::invokeMethod(m_window->frameForm(), "setEditImageSLOT", Q_ARG(QString, path));
    hub->emitSetEditImageOK();
    FrameForm* picture = m_window->frameForm();
    // The still image's size is shown as "(width x height)".
    QCOMPARE(child<QLabel>("labImagSize")->text(), QStringLiteral("(1000x800)"));
    auto* slider = child<QSlider>("sliderEditImg");
    QCOMPARE(slider->value(), picture->fitScaleIndex());
    // The fit factor comes from the picture's own zoom list, not the camera's.
    const float fit = picture->zoomList().at(picture->fitScaleIndex());
    QCOMPARE(picture->size(), QSize(int(1000 * fit), int(800 * fit)));
    QVERIFY(overlay()->isVisible());
    QVERIFY(overlayOverPicture());

    // A second picture at the same fit index is placed too.
    picture->move(7, 7);
    hub->emitSetEditImageOK();
    QVERIFY(picture->pos() != QPoint(7, 7));
    QVERIFY(overlayOverPicture());

    child<QToolButton>("btnScaleAddEditImg")->click();
    QCOMPARE(child<QLabel>("labScaleEditImg")->text(),
             QString::number(double(picture->zoomList().at(slider->value())) * 100.0, 'f', 0) + QLatin1Char('%'));
    QVERIFY(overlayOverPicture());
    // The wheel steps the still image's slider, not the live one.
    const int live = child<QSlider>("slider")->value();
    // With camera mode off, the wheel has to step "sliderEditImg" and leave the live slider alone.
    hub->emitWheelEventAdd(QPoint(5, 5));
    QCOMPARE(child<QSlider>("slider")->value(), live);
    QVERIFY(overlayOverPicture());
    // "Auto Size" goes back to the fit in still-image view.
    hub->emitBtnScaleOK();
    QCOMPARE(slider->value(), picture->fitScaleIndex());
    QCOMPARE(picture->size(), QSize(int(1000 * fit), int(800 * fit)));
    // Camera mode is switched back here, because cleanup() does not reset it.
    hub->setIsCameraMode(true);
}

namespace {
// Share of sampled pixels inside area that show the centre's empty grey.
double backgroundShare(const QImage& shot, const QRect& area)
{
    int samples = 0;
    int grey = 0;
    // Every fourth pixel on each axis, starting two pixels in from each edge; an area from 0 to 99
    // gives x = 2, 6, …, 94, so 24 columns.
    for (int y = area.top() + 2; y < area.bottom() - 2; y += 4) {
        for (int x = area.left() + 2; x < area.right() - 2; x += 4) {
            const QRgb p = shot.pixel(x, y);
            ++samples;
            // All three channels must match exactly, so any tint counts as picture.
            grey += (qRed(p) == 96 && qGreen(p) == 96 && qBlue(p) == 96) ? 1 : 0;
        }
    }
    // An area too small to sample reads as all grey, so a waiting caller goes on waiting.
    return samples ? double(grey) / samples : 1.0;
}
} // namespace

void TestZoomView::screenshotsAtTwoZoomsAndFullScreen()
{
    const QDir shots(QStringLiteral(ZELTORA_SHOT_DIR));
    QWidget* pictureWidget = m_window->pictureWidget();
    // In window coordinates, because the screenshot is a grab of the window.
    const auto centreRect = [&] { return QRect(pictureWidget->mapTo(m_window.get(), QPoint(0, 0)), pictureWidget->size()); };
    const auto pictureRect = [&] {
        return QRect(pictureWidget->mapTo(m_window.get(), m_window->frameForm()->pos()), m_window->frameForm()->size());
    };
    // Whether the picture comes to cover all but the share of the area that
    // may stay grey: it shows once frames have come at the new size, at the
    // camera's pace, which a busy machine slows. The last look is kept.
    const auto shows = [&](const char* name, const std::function<QRect()>& area, double grey) {
        QImage shot;
        // qWaitFor polls until its default timeout; the last grab stays in shot for saving.
        const bool shown = QTest::qWaitFor([&] {
            shot = convertedImage(m_window->grab().toImage(), QImage::Format_RGB32);
            return backgroundShare(shot, area()) < grey;
        });
        // Saved whether or not the picture showed, so a failure leaves its image behind.
        shot.save(shots.filePath(QLatin1String(name)));
        return shown;
    };

    // Fitted: the picture inside the centre, the rest of the centre grey.
    child<QToolButton>("btnSacleOK")->click();
    QTRY_VERIFY(QRect(QPoint(0, 0), centre()->size()).contains(m_window->frameForm()->geometry()));
    // The picture's own rectangle may be up to a fifth grey.
    QVERIFY2(shows("zoom_fit.png", pictureRect, 0.2), "the fitted picture is not on screen");

    // Full size: the picture covers the whole centre.
    child<QSlider>("slider")->setValue(10);
    QTRY_VERIFY(m_window->frameForm()->width() > centre()->width());
    // At full size the whole centre is checked, and at most 5 % of it may stay grey.
    QVERIFY2(shows("zoom_100.png", centreRect, 0.05), "the zoomed picture leaves the centre empty");

    child<QToolButton>("btnFullScreen")->click();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QTRY_VERIFY(m_window->frameForm()->width() == screen.width() || m_window->frameForm()->height() == screen.height());
    // The centre covers the window (the offscreen screen may be smaller than the frame's minimum).
    QTRY_VERIFY(centre()->width() >= m_window->width() && centre()->height() >= m_window->height());
    QVERIFY2(shows("zoom_fullscreen.png", pictureRect, 0.2), "the full-screen picture is not on screen");
    // Leaves full screen before the case ends.
    MessagePassing::instance()->emitQuitFullScreen();
}

// Builds the application and runs every private slot above in declaration order.
QTEST_MAIN(TestZoomView)
#include "tst_zoomview.moc"
