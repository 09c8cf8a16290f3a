/*
 * Drives a FrameForm placed at 320 x 240 inside an 800 x 600 parent widget. Camera frames are
 * pushed from std::thread producers and read back through frameCopy and grab. Still pictures are
 * loaded through MessagePassing or setEditImageSLOT, then zoomed and snapped. Each case gets a
 * fresh TestDataFolder and window from init, and cleanup tears the window down and puts the hub
 * back into camera mode, so a case that switches camera mode off does not affect the next. Modal
 * error boxes are handled with ModalScript or a zero-delay timer, so the synchronous calls that
 * raise them can return.
 */
#include "FrameForm.h"
#include "HostilePictures.h"
#include "MessagePassing.h"
#include "ModalScript.h"
#include "TestDataFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

QImage solid(int width, int height, QColor colour)
{
    // RGB888 so the colour comparisons are exact 8-bit channel values.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        // Returning false lets the paint reach the widget, so counting does not change what is
        // drawn.
        return false;
    }
    int m_nPaints = 0;
};

} // namespace

// The picture area: live frames from other threads, the 35 ms repaint, the
// pending size, and still pictures with their zoom list and saving.
class tst_FrameForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formAndRepaintTick();
    void framesAreScaledToTheWidgetOnTheirOwnThread_data();
    void framesAreScaledToTheWidgetOnTheirOwnThread();
    void paintShowsTheNewestFrame();
    void pendingSizeIsConsumedByTheNextPaint();
    void editImageZoomList_data();
    void editImageZoomList();
    void failedEditLoadKeepsTheZoomListAndPaintsNothing();
    void hostilePictureOpenedForViewShowsTheErrorBox_data();
    void hostilePictureOpenedForViewShowsTheErrorBox();
    void zoomEditImageCentresOrKeepsTheAnchor();
    void snapshotOfTheEditImage_data();
    void snapshotOfTheEditImage();
    void snapshotWithoutEditImageWritesNothing();
    void snapshotIntoAnUnwritableFolderReportsIt();

private:
    std::unique_ptr<TestDataFolder> m_data;
    std::unique_ptr<QWidget> m_pView;
    FrameForm* m_pForm = nullptr;
};

void tst_FrameForm::init()
{
    // A fresh folder per case, so file names such as still.png never collide with an earlier case.
    m_data = std::make_unique<TestDataFolder>();
    // Each case starts in camera mode; the still-picture cases switch it off only when they grab.
    MessagePassing::instance()->setIsCameraMode(true);
    m_pView = std::make_unique<QWidget>();
    m_pView->resize(800, 600);
    // Owned by the view and deleted with it in cleanup; the fit values in editImageZoomList match
    // the 800 x 600 area of this parent.
    m_pForm = new FrameForm(m_pView.get());
    m_pForm->resize(320, 240);
    m_pView->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pView.get()));
}

void tst_FrameForm::cleanup()
{
    // The view goes first, so the form is destroyed before the hub's mode is reset and before the
    // folder its pictures came from is removed.
    m_pView.reset();
    MessagePassing::instance()->setIsCameraMode(true);
    m_data.reset();
}

void tst_FrameForm::formAndRepaintTick()
{
    QCOMPARE(m_pForm->objectName(), QStringLiteral("FrameForm"));
    auto* layout = m_pForm->findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"));
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    auto* timer = m_pForm->findChild<QTimer*>();
    QVERIFY(timer);
    // The repaints come from this 35 ms tick; the test never calls update itself.
    QCOMPARE(timer->interval(), 35);
    QVERIFY(timer->isActive());

    // The tick repaints: 20 paints come, however late a busy machine runs them,
    // and never more than one a tick (give or take the paint of the tick just
    // before counting began). Ticks are counted, not time: a busy machine runs
    // fewer ticks than the time would hold, or two at once after a stall.
    QSignalSpy ticks(timer, &QTimer::timeout);
    // Installed after the spy, so each counted paint falls within the counted ticks, except for
    // one that may already be queued.
    PaintCounter counter;
    m_pForm->installEventFilter(&counter);
    // 20 s is headroom for a slow machine; the paint count is what passes, not the elapsed time.
    QTRY_VERIFY_WITH_TIMEOUT(counter.m_nPaints >= 20, 20000);
    QVERIFY2(counter.m_nPaints <= ticks.count() + 1,
             qPrintable(QStringLiteral("%1 paints in %2 ticks").arg(counter.m_nPaints).arg(ticks.count())));
}

void tst_FrameForm::framesAreScaledToTheWidgetOnTheirOwnThread_data()
{
    QTest::addColumn<bool>("rgbSwapped");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("USB, shrink") << false << QSize(1280, 960);
    QTest::newRow("USB, same size") << false << QSize(320, 240);
    QTest::newRow("network, grow") << true << QSize(160, 120);
}

void tst_FrameForm::framesAreScaledToTheWidgetOnTheirOwnThread()
{
    QFETCH(bool, rgbSwapped);
    QFETCH(QSize, frame);
    const QImage source = solid(frame.width(), frame.height(), QColor(200, 100, 20));
    // The frame is set from a non-GUI thread and joined before reading, so frameCopy sees the
    // result of that one call.
    std::thread producer([&] { m_pForm->setCameraImage(source, rgbSwapped); });
    producer.join();
    const QImage shown = m_pForm->frameCopy();
    // Whatever the source size, the stored frame is scaled to the form's 320 x 240.
    QCOMPARE(shown.size(), QSize(320, 240));
    // rgbSwapped exchanges red and blue, so 200, 100, 20 becomes 20, 100, 200 whether the frame
    // was shrunk, kept or grown.
    const QColor expected = rgbSwapped ? QColor(20, 100, 200) : QColor(200, 100, 20);
    QCOMPARE(shown.pixelColor(0, 0), expected);
    QCOMPARE(shown.pixelColor(319, 239), expected);
    QCOMPARE(source.pixelColor(0, 0), QColor(200, 100, 20));  // the caller's frame is left alone
}

void tst_FrameForm::paintShowsTheNewestFrame()
{
    // Before the first frame nothing is drawn.
    m_pView->setStyleSheet(QStringLiteral("background: rgb(0, 0, 0);"));
    // The black comes from the parent's style sheet, so black at 5, 5 means the form painted
    // nothing of its own.
    QCOMPARE(m_pForm->grab().toImage().pixelColor(5, 5), QColor(0, 0, 0));

    std::atomic<bool> stop{false};
    std::thread producer([&] {
        const QImage a = solid(640, 480, Qt::red);
        const QImage b = solid(640, 480, Qt::blue);
        // Alternating red and blue keeps frames arriving while the GUI thread paints; the final
        // green frame is the one the checks look for.
        for (int i = 0; !stop.load(); ++i)
            m_pForm->setCameraImage(i % 2 ? b : a, false);
        m_pForm->setCameraImage(solid(640, 480, Qt::green), false);
    });
    // qWait runs the event loop, so ticks and paints happen while the producer is still running.
    QTest::qWait(150);  // paints while frames arrive
    stop.store(true);
    producer.join();
    // Made off the GUI thread and swapped in by the next tick.
    QTRY_COMPARE(m_pForm->grab().toImage().pixelColor(100, 100), QColor(Qt::green));

    // A widget of another width draws the frame scaled to its size.
    m_pForm->resize(200, 100);
    const QImage grabbed = m_pForm->grab().toImage();
    QCOMPARE(grabbed.size(), QSize(200, 100));
    // The bottom-right pixel of the 200 x 100 widget is green, so the 640 x 480 frame fills the
    // new size rather than being clipped.
    QCOMPARE(grabbed.pixelColor(199, 99), QColor(Qt::green));
}

void tst_FrameForm::pendingSizeIsConsumedByTheNextPaint()
{
    m_pForm->setCameraImage(solid(320, 240, Qt::red), false);
    // Two requests before any paint: only the later 240 x 120 takes effect.
    m_pForm->setPendingSize(100, 50);
    m_pForm->setPendingSize(240, 120);
    // Setting a pending size does not resize at once; the next tick's paint applies it.
    QCOMPARE(m_pForm->size(), QSize(320, 240));
    QTRY_COMPARE(m_pForm->size(), QSize(240, 120));
    // Consumed: a paint after a resize leaves the size alone.
    PaintCounter counter;
    m_pForm->installEventFilter(&counter);
    // A later resize must stick, which shows the pending size was cleared once it was used.
    m_pForm->resize(300, 200);
    QTRY_VERIFY(counter.m_nPaints >= 1);
    QCOMPARE(m_pForm->size(), QSize(300, 200));
}

void tst_FrameForm::editImageZoomList_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<float>("fit");
    QTest::addColumn<int>("index");
    // Fits follow min(800 / width, 600 / height): 400 x 300 gives 2.0 in the last of 11 slots,
    // 1600 x 600 gives 0.5 and 800 x 2400 gives 0.25.
    QTest::newRow("smaller than the area") << QSize(400, 300) << 2.0f << 10;
    QTest::newRow("fit equals a step") << QSize(1600, 600) << 0.5f << 4;
    QTest::newRow("taller") << QSize(800, 2400) << 0.25f << 2;
}

void tst_FrameForm::editImageZoomList()
{
    QFETCH(QSize, image);
    QFETCH(float, fit);
    QFETCH(int, index);
    const QString path = m_data->file(QStringLiteral("still.png"));
    QVERIFY(solid(image.width(), image.height(), Qt::darkCyan).save(path));
    QSignalSpy ok(MessagePassing::instance(), &MessagePassing::setEditImageOKSIGNAL);

    // Loading through the hub reaches the form and must report success exactly once.
    MessagePassing::instance()->setEditImage(path);
    QCOMPARE(ok.count(), 1);
    QVERIFY(m_pForm->isEditImageLoaded());
    QCOMPARE(m_pForm->editImageSize(), image);
    QCOMPARE(m_pForm->fitScaleIndex(), index);
    const QList<float> list = m_pForm->zoomList();
    QCOMPARE(list.size(), 11);
    QVERIFY(std::is_sorted(list.begin(), list.end()));
    QCOMPARE(list.at(index), fit);
    // indexOf returns the first match, so if the fit appears twice in the list, fitScaleIndex must
    // point at the first copy.
    QCOMPARE(list.indexOf(fit), index);

    // Out of camera mode the form paints the still picture; at 80 x 60 its centre pixel carries
    // the picture's colour.
    MessagePassing::instance()->setIsCameraMode(false);
    m_pForm->resize(80, 60);
    QCOMPARE(m_pForm->grab().toImage().pixelColor(40, 30), QColor(Qt::darkCyan));
}

void tst_FrameForm::failedEditLoadKeepsTheZoomListAndPaintsNothing()
{
    const QString good = m_data->file(QStringLiteral("still.png"));
    QVERIFY(solid(400, 300, Qt::yellow).save(good));
    m_pForm->setEditImageSLOT(good);
    const QList<float> list = m_pForm->zoomList();
    const int fit = m_pForm->fitScaleIndex();

    // A PNG signature followed by junk, so the file looks like a picture but cannot be decoded;
    // missing.jpg is never created.
    QVERIFY(m_data->write(QStringLiteral("broken.png"), QByteArray("\x89PNG not really")));
    QSignalSpy ok(MessagePassing::instance(), &MessagePassing::setEditImageOKSIGNAL);
    for (const QString& bad : {m_data->file(QStringLiteral("broken.png")), m_data->file(QStringLiteral("missing.jpg"))}) {
        // The operator opened it: an "Error" box names the file.
        ModalScript script;
        script.expectBox();
        // Armed before the call, so the box raised inside setEditImageSLOT is handled and recorded
        // in seen.
        script.arm();
        m_pForm->setEditImageSLOT(bad);
        QVERIFY(script.done());
        QCOMPARE(script.seen.first().title, QStringLiteral("Error"));
        QVERIFY(script.seen.first().text.contains(QDir::toNativeSeparators(bad)));
        QCOMPARE(ok.count(), 0);
        QVERIFY(!m_pForm->isEditImageLoaded());
        // A failed load keeps the zoom list and fit index the good picture set, but leaves no
        // picture loaded.
        QCOMPARE(m_pForm->zoomList(), list);
        QCOMPARE(m_pForm->fitScaleIndex(), fit);
        QVERIFY(m_pForm->editImageSize().isEmpty());
    }
    MessagePassing::instance()->setIsCameraMode(false);
    m_pView->setStyleSheet(QStringLiteral("background: rgb(0, 0, 0);"));
    // With no picture loaded, the still-picture paint also draws nothing over the black
    // background.
    QCOMPARE(m_pForm->grab().toImage().pixelColor(5, 5), QColor(0, 0, 0));
}

void tst_FrameForm::hostilePictureOpenedForViewShowsTheErrorBox_data()
{
    hostile::addColumns();
    hostile::addRows();
}

void tst_FrameForm::hostilePictureOpenedForViewShowsTheErrorBox()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    // A path under Export/Image, where hostile::make writes a picture of the row's kind.
    const QString path = m_data->file(QStringLiteral("Export/Image/opened.jpg"));
    QVERIFY(hostile::make(kind, path));
    QSignalSpy ok(MessagePassing::instance(), &MessagePassing::setEditImageOKSIGNAL);
    ModalScript script;
    // The first box of the run loads its fonts: not what is measured.
    script.expectBox();
    script.arm();
    m_pForm->setEditImageSLOT(m_data->file(QStringLiteral("missing.jpg")));
    QVERIFY(script.done());
    // The warm-up box is discarded, so only the box for the hostile file is examined.
    script.seen.clear();
    script.expectBox();
    script.arm();
    // Measurement starts right before the load, so the peak covers only what refusing this picture
    // takes.
    const hostile::PeakGrowth peak;
    m_pForm->setEditImageSLOT(path);
    QVERIFY2(peak.kib() < hostile::kRefusalPeakKiB, qPrintable(QString::number(peak.kib())));
    QVERIFY(script.done());
    QCOMPARE(script.seen.first().title, QStringLiteral("Error"));
    QCOMPARE(script.seen.first().icon, int(QMessageBox::Critical));
    QVERIFY(script.seen.first().text.contains(QDir::toNativeSeparators(path)));
    // The row's reason must appear in the text; on failure the whole text is printed.
    QVERIFY2(script.seen.first().text.contains(why), qPrintable(script.seen.first().text));
    QCOMPARE(ok.count(), 0);
    QVERIFY(!m_pForm->isEditImageLoaded());
}

void tst_FrameForm::zoomEditImageCentresOrKeepsTheAnchor()
{
    const QString path = m_data->file(QStringLiteral("still.png"));
    QVERIFY(solid(1600, 1200, Qt::gray).save(path));
    m_pForm->setEditImageSLOT(path);  // fit 0.5, index 4 (first of the two)
    QCOMPARE(m_pForm->fitScaleIndex(), 4);

    // Index 4 gives 0.5: 1600 x 1200 becomes 800 x 600, exactly the area, so it sits at 0, 0
    // whatever the far-off anchor.
    QCOMPARE(m_pForm->zoomEditImage(4, QPoint(-10000, -10000)), 0.5f);
    QCOMPARE(m_pForm->geometry(), QRect(0, 0, 800, 600));
    // At 0.2 the picture is 320 x 240, smaller than the area, so it is centred at ((800 − 320) /
    // 2, (600 − 240) / 2) = (240, 180) and the anchor is ignored.
    QCOMPARE(m_pForm->zoomEditImage(1, QPoint(700, 500)), 0.2f);
    QCOMPARE(m_pForm->geometry(), QRect(240, 180, 320, 240));

    m_pForm->zoomEditImage(4, QPoint(-10000, -10000));
    // At 0.8 the picture is 1280 x 960, larger than the area, so the anchor keeps its place: 200,
    // 150 was a quarter of the way across the 800 x 600 picture, so the origin becomes 200 − 0.25
    // × 1280 = −120 and 150 − 0.25 × 960 = −90.
    QCOMPARE(m_pForm->zoomEditImage(8, QPoint(200, 150)), 0.8f);
    const int w = int(1600 * 0.8f);
    const int h = int(1200 * 0.8f);
    QCOMPARE(m_pForm->geometry(), QRect(int(0 - (w * 0.25f - 200)), int(0 - (h * 0.25f - 150)), w, h));

    const QRect before = m_pForm->geometry();
    // An index past the list returns 1.0 and leaves the geometry as it was.
    QCOMPARE(m_pForm->zoomEditImage(99, QPoint(1, 1)), 1.0f);
    QCOMPARE(m_pForm->geometry(), before);
}

void tst_FrameForm::snapshotOfTheEditImage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("suffix");
    // Type 2 is expected to write a 1920 x 1440 jpg, and type 5 the picture at its own 64 x 48.
    QTest::newRow("workbook picture") << 2 << "jpg";
    QTest::newRow("still image saved") << 5 << "png";
}

void tst_FrameForm::snapshotOfTheEditImage()
{
    QFETCH(int, type);
    QFETCH(QString, suffix);
    const QString still = m_data->file(QStringLiteral("still.png"));
    QVERIFY(solid(64, 48, Qt::magenta).save(still));
    m_pForm->setEditImageSLOT(still);
    QSignalSpy relay(MessagePassing::instance(), &MessagePassing::saveItemSIGNAL);

    const QString base = m_data->file(QStringLiteral("out/image"));
    QDir().mkpath(m_data->file(QStringLiteral("out")));
    // The form answers the snap with saveItemSIGNAL instead of writing the file; arguments 1 and 2
    // are the type and the joined path.
    MessagePassing::instance()->emitSnapImageMode(base, suffix, type);
    QCOMPARE(relay.count(), 1);
    QCOMPARE(relay.first().at(1).toInt(), type);
    const QString target = relay.first().at(2).toString();
    QCOMPARE(target, base + QLatin1Char('.') + suffix);
    // The overlay finishes the relay.
    MessagePassing::instance()->saveItemImage(type, target);
    QImage written(target);
    QCOMPARE(written.size(), type == 2 ? QSize(1920, 1440) : QSize(64, 48));
    // Nothing but the result is left in the folder.
    QCOMPARE(QDir(m_data->file(QStringLiteral("out"))).entryList(QDir::Files), QStringList(QFileInfo(target).fileName()));
}

void tst_FrameForm::snapshotWithoutEditImageWritesNothing()
{
    QSignalSpy relay(MessagePassing::instance(), &MessagePassing::saveItemSIGNAL);
    const QString base = m_data->file(QStringLiteral("image"));
    // With no still picture loaded, a snap neither relays nor writes a file.
    MessagePassing::instance()->emitSnapImageMode(base, QStringLiteral("jpg"), 2);
    QCOMPARE(relay.count(), 0);
    QVERIFY(!QFile::exists(base + QStringLiteral(".jpg")));
}

void tst_FrameForm::snapshotIntoAnUnwritableFolderReportsIt()
{
    const QString still = m_data->file(QStringLiteral("still.png"));
    QVERIFY(solid(64, 48, Qt::magenta).save(still));
    m_pForm->setEditImageSLOT(still);
    QSignalSpy relay(MessagePassing::instance(), &MessagePassing::saveItemSIGNAL);

    QString boxTitle;
    // A zero-delay timer fires inside the modal box's own event loop, which emitSnapImageMode
    // enters; it reads the title and accepts the box so the call can return.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        boxTitle = box->windowTitle();
        box->accept();
    });
    // The folder is never created, so the save fails before anything is relayed.
    MessagePassing::instance()->emitSnapImageMode(m_data->file(QStringLiteral("no/such/folder/image")),
                                                  QStringLiteral("png"), 5);
    QCOMPARE(boxTitle, QStringLiteral("Error"));
    // No relay follows a failed save.
    QCOMPARE(relay.count(), 0);
}

QTEST_MAIN(tst_FrameForm)
#include "tst_frameform.moc"
