/*
 * Drives the stitching page through its buttons, its hub signals and a camera that logs its calls,
 * checking texts, camera checks, frame placement, pacing, reset, export, canvas growth, the flat
 * field and how a chain ends. A Specimen cuts textured 1920 x 1080 frames at known points. init
 * sets the camera's "snap" handler so that each type-3 snapshot counts one request; with auto
 * delivery on, deliverPending sends the next scripted frame through the hub 5 ms later. The same
 * handler records violations: a second request while one is outstanding, or a request during a
 * search. Tests call enterStitching first, may turn auto delivery off to hold a frame back, and
 * then read the form's state. Modal dialogs are answered by polling timers that onModal and
 * catchBox set up before the click that opens them.
 */
#include "AppFolder.h"
#include "CallLogCamera.h"
#include "FileDialogAnswer.h"
#include "FlatField.h"
#include "Globals.h"
#include "HistoryPaths.h"
#include "HostilePictures.h"
#include "MessagePassing.h"
#include "NoWheelGraphicsView.h"
#include "PinJieCanvas.h"
#include "PinJieCanvasItem.h"
#include "PinJieForm.h"
#include "TestDataFolder.h"
#include "UVCCamera_Q71.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

// Only the QTRY_*_WITH_TIMEOUT waits use this; plain QTRY waits keep the library's default of five
// seconds.
constexpr int kWaitMs = 60000; // searches in the sanitiser build on a busy machine

// A large specimen with texture everywhere, from which frames are cut at known positions.
class Specimen
{
public:
    // Builds a 4800 x 3600 picture with coarse texture from enlarged noise and fine texture from
    // added noise, so that every 1920 x 1080 cut has detail to match on.
    Specimen()
    {
        // A fixed seed gives the same specimen on every run, so the scripted positions and the
        // expected frame rectangles repeat.
        cv::RNG rng(20261214);
        // 800 x 600 uniform noise, enlarged six times in each direction by cubic interpolation,
        // gives smooth blobs about six pixels across.
        cv::Mat coarse(600, 800, CV_8UC3);
        rng.fill(coarse, cv::RNG::UNIFORM, 0, 255);
        cv::resize(coarse, m_mat, cv::Size(4800, 3600), 0, 0, cv::INTER_CUBIC);
        cv::Mat fine(m_mat.size(), CV_8UC3);
        // Stored in 8 bits, negative draws saturate to zero, so adding this noise only raises
        // pixels, and the sum saturates at 255.
        rng.fill(fine, cv::RNG::NORMAL, 0, 10);
        m_mat += fine;
        // No black pixel: black is the canvas's "empty".
        cv::max(m_mat, cv::Scalar(8, 8, 8), m_mat);
    }
    // The 1920 x 1080 frame whose top-left lies at p. Made once per position:
    // the paths hold each position for several frames and revisit a few.
    // The page only reads its frames (a writer would detach its own copy).
    QImage frameAt(QPoint p) const
    {
        // operator[] inserts a null QImage the first time a position is asked for, so a null image
        // marks a cut not made yet. Entries are never evicted: each distinct position keeps 1920 *
        // 1080 * 3, about 6.2 MB.
        QImage& img = m_frames[std::make_pair(p.x(), p.y())];
        if (!img.isNull())
            return img;
        // The cut must lie inside the specimen: x at most 4800 - 1920 = 2880 and y at most 3600 -
        // 1080 = 2520. Beyond that the region constructor fails.
        const cv::Mat roi = m_mat(cv::Rect(p.x(), p.y(), 1920, 1080));
        // RGB888 rows are padded to four bytes, but 1920 * 3 = 5760 is already a multiple of four,
        // so each scanline holds exactly one row of the region.
        img = QImage(roi.cols, roi.rows, QImage::Format_RGB888);
        // The copy goes row by row because the region's rows lie 4800 pixels apart in the
        // specimen, not next to each other. Channels go over in the order they are stored.
        for (int y = 0; y < roi.rows; ++y)
            memcpy(img.scanLine(y), roi.ptr(y), size_t(roi.cols) * 3);
        // The returned QImage shares its data with the cached one, so later calls for the same
        // position cost no copy.
        return img;
    }

private:
    // The full specimen; frames are views into it only until they are copied into QImages.
    cv::Mat m_mat;
    // Mutable so that the const frameAt can fill the cache. Keyed by (x, y) of the frame's
    // top-left corner.
    mutable std::map<std::pair<int, int>, QImage> m_frames;
};

// A function-local static is built once, on first call. initTestCase calls it so that the build
// time falls outside every test's timeouts.
const Specimen& specimen()
{
    static const Specimen s;
    return s;
}

// A Q71 whose firmware version is set directly, so cameraCheck can try versions 5 and 6 without a
// device.
class Q71AtFirmware : public UVCCamera_Q71
{
public:
    // Writes the base class's firmware field, which the page's camera check reads.
    explicit Q71AtFirmware(int version) { m_nFirmwareVersion = version; }
    // Overridden to do nothing, so no snapshot on this camera has any effect.
    void snap(const QString&, int, bool, bool, const QColor&, int, int) override {}
};

} // namespace

// The stitching page on a logging camera whose snapshots of type 3 bring
// frames cut from a textured specimen along a scripted path, delivered
// through the hub as the snapshot writer would.
class TestPinJieForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAndTexts();
    void cameraCheck_data();
    void cameraCheck();
    void stitchesConfirmedFramesAtTheirPlace();
    void stopWhileFrameRequested();
    void stillFramesSlowThePace();
    void resetWhileStopped();
    void resetWhileRunning();
    void exportWhileStoppedAndRunning();
    void exportOfBlackCanvasShowsError();
    void exportThatCannotBeWrittenShowsError();
    void algorithmCancelLeavesEverything();
    void algorithmOkResetsAtTheOtherSize();
    void cropLabelsSelectAndPassThePress();
    void previewSize_data();
    void previewSize();
    void neverTwoRequestsOrSearches();
    void growthMovesItemsAndRects_data();
    void growthMovesItemsAndRects();
    void markerHiddenWhenCovered();
    void missingTipPicturesLeaveStitchingGoing_data();
    void missingTipPicturesLeaveStitchingGoing();
    void flatFieldReference();
    void flatFieldRefusedWithoutCamera();
    void flatFieldWriteFailureNotArmed();
    void closeBuildsCanvasAndStops();
    void cameraGoneEndsTheChain_data();
    void cameraGoneEndsTheChain();
    void referenceThatNeverComesGivesPlayBack();

private:
    // findChild casts by type as well as matching the name, so a wrong type gives null just as a
    // missing name does.
    template<typename T>
    T* child(const char* name) const
    {
        return m_form->findChild<T*>(QLatin1String(name));
    }
    // The page's Play, Stop, Reset, Restore and Close are tool buttons; Export and the flat-field
    // button are push buttons and are reached through child instead.
    QToolButton* tool(const char* name) const { return child<QToolButton>(name); }
    // Play, the camera's 1080p answer, the shell's move of the view and
    // beginStitching; waits for the first canvas.
    void enterStitching();
    // Stops once the page can, and waits until no request is left in flight.
    void stopStitching();
    // Scripts the positions of the next frames (each repeated `hold` times).
    void setPath(const QList<QPoint>& positions, int hold);
    // Counts every logged "snap" call, of any type: flat-field snapshots of type 4 count too, not
    // only frame requests.
    int snaps() const { return m_camera->count(QStringLiteral("snap")); }
    // Delivers the frame the last snapshot asked for (manual mode).
    void deliverPending();
    // Accepts the next modal box, keeping its title and text.
    void catchBox(QString* seen, QMessageBox::StandardButton answer = QMessageBox::Ok);
    // Polls every 10 ms for the active modal widget and runs f on it once. Needed because a
    // dialog's exec blocks the clicking test until the dialog closes; the timer runs inside that
    // modal loop.
    void onModal(std::function<void(QWidget*)> f);

    std::unique_ptr<TestDataFolder> m_folder;
    // The logging camera the hub holds in each test; cleanup takes it out of the hub before
    // destroying it.
    std::unique_ptr<CallLogCamera> m_camera;
    // The 960 x 540 widget that the graphics view is moved into when the form emits
    // moveGraphicsView.
    std::unique_ptr<QWidget> m_centre;
    std::unique_ptr<PinJieForm> m_form;
    // Positions still to deliver. The last one is never removed, so the stage stays there once the
    // script runs out.
    QList<QPoint> m_listPath;
    QList<QPoint> m_listDelivered;
    // When false, requests stay pending until a test calls deliverPending itself, which lets a
    // test act while a frame is asked for but not yet delivered.
    bool m_bAutoDeliver = true;
    // Requests asked for but not yet answered. A type-3 snap while this is nonzero is recorded as
    // a second request.
    int m_nOutstanding = 0;
    // Frames owed to the page; deliverPending sends one and does nothing at zero. Tests wait for
    // it to reach 1 to know a request is in flight.
    int m_nPending = 0;
    QStringList m_listViolations;
};

// Runs once before all tests. previewSize changes the global set here and puts back 10 when it is
// done.
void TestPinJieForm::initTestCase()
{
    g_nResolutionType = 10;
    // Creates the hub singleton before any form connects to it.
    MessagePassing::instance();
    specimen();
}

// The test object lives across all tests, so every per-test field is reset here, and a new folder,
// camera and form are made for each test.
void TestPinJieForm::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QDir().mkpath(appFolder() + QStringLiteral("/Export"));
    // missingTipPicturesLeaveStitchingGoing deletes or replaces the tip pictures, so they are
    // installed again before every test.
    QVERIFY(PinJieForm::installTipPictures());
    MessagePassing* hub = MessagePassing::instance();
    // Language 1 gives the English texts that formAndTexts and the error checks compare against.
    hub->setLanguage(1);
    m_camera = std::make_unique<CallLogCamera>(QStringLiteral("UVCCamera_Q73"));
    hub->setCamera(m_camera.get());
    // The hub's stitching data is sized from the camera's frame and blend sizes, so it matches the
    // camera set just above.
    hub->initPinJieData(m_camera->getFrameSize(), m_camera->getBlendSize());
    m_listPath.clear();
    m_listDelivered.clear();
    m_bAutoDeliver = true;
    m_nOutstanding = 0;
    m_nPending = 0;
    m_listViolations.clear();
    // Argument 1 is the snapshot type. Only type 3 is a frame request for stitching; other types
    // are logged by the camera but not counted here.
    m_camera->onCall(QStringLiteral("snap"), [this](const QVariantList& args) {
        if (args.value(1).toInt() != 3)
            return;
        // Checked before counting, so a second request seen while one is outstanding is recorded
        // exactly once.
        if (m_nOutstanding != 0)
            m_listViolations << QStringLiteral("second request");
        if (m_form && m_form->worker().isSearching())
            m_listViolations << QStringLiteral("request during a search");
        ++m_nOutstanding;
        ++m_nPending;
        // Delivered from the event loop 5 ms later, never inside the page's own snap call.
        if (m_bAutoDeliver)
            QTimer::singleShot(5, this, [this] { deliverPending(); });
    });
    m_centre = std::make_unique<QWidget>();
    m_centre->resize(960, 540);
    m_form = std::make_unique<PinJieForm>();
    // Does what the shell does on moveGraphicsView: it takes the view into the centre widget and
    // starts stitching 10 ms later.
    connect(m_form.get(), &PinJieForm::moveGraphicsView, this, [this](QGraphicsView* view) {
        view->setParent(m_centre.get());
        view->setGeometry(0, 0, 960, 540);
        view->show();
        // With the form as context, the single shot is dropped if the form is destroyed before it
        // fires.
        QTimer::singleShot(10, m_form.get(), &PinJieForm::beginStitching);
    });
    // Leaving stitching through the hub gives the view back to the page; closeBuildsCanvasAndStops
    // checks that the view ends up there.
    connect(hub, &MessagePassing::goOutPinJieSIGNAL, m_form.get(), &PinJieForm::restoreGraphicsView);
    m_centre->show();
    m_form->show();
}

void TestPinJieForm::cleanup()
{
    // The form goes first, before the centre widget that may hold its view.
    m_form.reset();
    m_centre.reset();
    // The camera leaves the hub before it is destroyed, so the hub is not left pointing at a
    // destroyed camera.
    MessagePassing::instance()->setCamera(nullptr);
    m_camera.reset();
    m_folder.reset();
}

void TestPinJieForm::deliverPending()
{
    if (m_nPending == 0)
        return;
    --m_nPending;
    // Takes the next position while more than one remains and keeps the last one. For example, the
    // script A, A, B gives A, A, B, B, B, and so on; an empty script gives (1400, 1200).
    const QPoint p = m_listPath.size() > 1 ? m_listPath.takeFirst() : m_listPath.value(0, QPoint(1400, 1200));
    m_listDelivered << p;
    --m_nOutstanding;
    // The same hub signal the snapshot writer emits, so the page cannot tell this frame from a
    // camera's.
    emit MessagePassing::instance()->pinJieImageSIGNAL(specimen().frameAt(p));
}

// For example, {A, B} with hold 3 gives A A A B B B, and B then repeats through deliverPending.
void TestPinJieForm::setPath(const QList<QPoint>& positions, int hold)
{
    m_listPath.clear();
    for (const QPoint& p : positions)
        for (int i = 0; i < hold; ++i)
            m_listPath << p;
}

void TestPinJieForm::onModal(std::function<void(QWidget*)> f)
{
    // Parented to the test object. If no modal ever appears, it keeps polling until the object is
    // destroyed.
    auto* timer = new QTimer(this);
    timer->setInterval(10);
    // f is captured by value so that it outlives the caller's frame; the timer deletes itself
    // after its first hit.
    connect(timer, &QTimer::timeout, this, [timer, f] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

void TestPinJieForm::catchBox(QString* seen, QMessageBox::StandardButton answer)
{
    // Records "title|text", or "?" when the modal widget is not a message box. A window with no
    // title therefore gives a text that starts with "|".
    onModal([seen, answer](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        *seen = box ? box->windowTitle() + QLatin1Char('|') + box->text() : QStringLiteral("?");
        // done(answer) makes the box's exec return that button, so the page sees Cancel or Ok
        // exactly as if it had been clicked.
        if (box)
            box->done(answer);
        else
            w->close();
    });
}

void TestPinJieForm::enterStitching()
{
    MessagePassing* hub = MessagePassing::instance();
    // The spy must exist before Play is clicked, because the request is emitted inside the click.
    QSignalSpy asked(hub, &MessagePassing::changeFenBianLv1080pSIGNAL);
    tool("btnPlay")->click();
    QCOMPARE(asked.count(), 1);
    // Answers as the settings page would once the camera runs at 1080p; the page moves the view
    // only after this.
    hub->emitChangeFenBianLv1080pFinish();
    QTRY_COMPARE(m_form->graphicsView()->parentWidget(), m_centre.get());
    // The first canvas exists when one frame rectangle has been placed and the canvas item has
    // been made.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 1 && m_form->canvasItem(), kWaitMs);
    QVERIFY(tool("btnStop")->isVisible());
    QVERIFY(!tool("btnPlay")->isVisible());
    // The flat-field button stays disabled for as long as stitching runs.
    QVERIFY(!child<QPushButton>("btnXiaoZheng")->isEnabled());
}

void TestPinJieForm::stopStitching()
{
    // Stop can be disabled for a while, for example during an export, so the test waits until it
    // can be pressed.
    QTRY_VERIFY(tool("btnStop")->isEnabled());
    tool("btnStop")->click();
    // Stop only asks; a requested frame or a running search still ends the chain later, so the
    // test waits for that.
    QTRY_VERIFY(!m_form->isChainInFlight());
}

void TestPinJieForm::formAndTexts()
{
    struct Row
    {
        const char* name;
        QString en;
    };
    const Row rows[] = {{"btnXiaoZheng", "Flat-field"}, {"labR", "Algorithm Selection："}, {"rbtn1", "Precision"},
                        {"rbtn2", "Fast"},              {"label", "Size:"},                   {"labPath", "Path:"},
                        {"btnPath", "Select"},          {"btnExport", "Export"},              {"btnPlay", "Play"},
                        {"btnStop", "Stop"},            {"btnReset", "Reset"},                {"btnRestore", "Restore"},
                        {"btnClose", "Close"}};
    for (const Row& r : rows) {
        auto* w = child<QWidget>(r.name);
        QVERIFY2(w, r.name);
        // Labels and buttons keep their text in different classes, so the widget is cast to
        // whichever of the two it is.
        const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                      : qobject_cast<QAbstractButton*>(w)->text();
        QCOMPARE(text, r.en);
    }
    QCOMPARE(child<QGroupBox>("groupBox_2")->title(), QStringLiteral("Save Image"));
    // Texts change at once with the hub's language, without the form being rebuilt. init sets
    // language 1 again before the next test.
    MessagePassing::instance()->setLanguage(2);
    QCOMPARE(tool("btnRestore")->text(), QStringLiteral("還原場景"));
    QCOMPARE(child<QLabel>("label")->text(), QStringLiteral("大圖尺寸："));
    MessagePassing::instance()->setLanguage(0);
    QCOMPARE(tool("btnPlay")->text(), QStringLiteral("开始"));
    QCOMPARE(child<QGroupBox>("groupBox_2")->title(), QStringLiteral("保存图片"));
    // At home only Play (and the flat field) can be used.
    QVERIFY(tool("btnPlay")->isEnabled() && tool("btnPlay")->isVisible());
    QVERIFY(!tool("btnStop")->isVisible());
    // At home, before any canvas exists, every control that works on a canvas is disabled.
    for (const char* name : {"btnReset", "btnRestore", "btnClose", "btnStop", "btnExport", "widget_10"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    QVERIFY(child<QPushButton>("btnXiaoZheng")->isEnabled());
    QVERIFY(child<QRadioButton>("rbtn1")->isChecked() && child<QRadioButton>("rBtnOut")->isChecked());
    QVERIFY(!child<QLabel>("labOut")->pixmap(Qt::ReturnByValue).isNull());
    // With no canvas yet, the scene is 5000 x 5000.
    QCOMPARE(m_form->scene()->sceneRect(), QRectF(0, 0, 5000, 5000));
    // The folder service wrote the default export folder back.
    const QString folder = QSettings(QStringLiteral("./PinJieForm.ini"), QSettings::IniFormat).value("imgPath").toString();
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), folder);
}

void TestPinJieForm::cameraCheck_data()
{
    // An empty type means no camera. An empty message means no error box is expected. switches
    // says whether the camera is first asked to change to 1080p.
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("switches");
    const QString usbOnly = QStringLiteral("This camera does not support this feature,try again UVC camera.");
    const QString upgrade = QStringLiteral("Please upgrade the camera to the lastest version and try again!");
    const QString unsupported = QStringLiteral("This camera does not support this feature.");
    QTest::newRow("no camera") << QString() << false << 0 << usbOnly << false;
    QTest::newRow("network camera") << "NetCamera" << true << 0 << usbOnly << false;
    QTest::newRow("Q71 firmware 5") << "UVCCamera_Q71" << false << 5 << upgrade << false;
    QTest::newRow("Q71 firmware 6") << "UVCCamera_Q71" << false << 6 << QString() << true;
    QTest::newRow("Q73") << "UVCCamera_Q73" << false << 0 << QString() << true;
    QTest::newRow("Q75") << "UVCCamera_Q75" << false << 0 << QString() << true;
    QTest::newRow("Q57") << "UVCCamera_Q57" << false << 0 << QString() << false;
    QTest::newRow("Q31") << "UVCCamera_Q31" << false << 0 << unsupported << false;
}

void TestPinJieForm::cameraCheck()
{
    QFETCH(QString, type);
    QFETCH(bool, net);
    QFETCH(int, firmware);
    QFETCH(QString, message);
    QFETCH(bool, switches);
    std::unique_ptr<BaseCamera> camera;
    // Q71 rows use the firmware subclass. Other named types use a logging camera that reports
    // whether it is a network camera. An empty type leaves the pointer null, so the hub gets no
    // camera.
    if (type == QLatin1String("UVCCamera_Q71")) {
        camera = std::make_unique<Q71AtFirmware>(firmware);
    } else if (!type.isEmpty()) {
        auto* logged = new CallLogCamera(type);
        logged->setResult(QStringLiteral("isNetCamera"), net);
        camera.reset(logged);
    }
    MessagePassing* hub = MessagePassing::instance();
    hub->setCamera(camera.get());
    QSignalSpy asked(hub, &MessagePassing::changeFenBianLv1080pSIGNAL);
    QSignalSpy moved(m_form.get(), &PinJieForm::moveGraphicsView);
    QString shown;
    // Armed before the click, since the box is modal and shows inside the click; shown is already
    // filled when the click returns.
    if (!message.isEmpty())
        catchBox(&shown);
    QElapsedTimer clock;
    clock.start();
    tool("btnPlay")->click();
    if (!message.isEmpty()) {
        QCOMPARE(shown, QStringLiteral("Error|") + message);
        QCOMPARE(asked.count(), 0);
        // Waited out, so that a move delayed by 100 ms would still be seen before the count is
        // checked.
        QTest::qWait(300);
        QCOMPARE(moved.count(), 0);
        QVERIFY(tool("btnPlay")->isVisible() && tool("btnPlay")->isEnabled());
    } else if (switches) {
        QCOMPARE(asked.count(), 1);
        // Nothing moves until the settings page says the camera runs at 1080p, then 100 ms later.
        QTest::qWait(200);
        QCOMPARE(moved.count(), 0);
        // Timed from the finish signal. 95 rather than 100 allows a single shot that fires
        // slightly early.
        clock.restart();
        hub->emitChangeFenBianLv1080pFinish();
        QVERIFY(moved.wait(5000));
        QVERIFY(clock.elapsed() >= 95);
        QVERIFY(!child<QPushButton>("btnXiaoZheng")->isEnabled());
    } else {
        // The Q57 stays at its resolution and starts 100 ms later.
        QVERIFY(moved.wait(5000));
        QVERIFY(clock.elapsed() >= 95);
        QCOMPARE(asked.count(), 0);
    }
    // The form is destroyed while the local camera still lives, and the hub points back at the
    // test's camera before the local one goes out of scope.
    m_form.reset();
    hub->setCamera(m_camera.get());
}

void TestPinJieForm::stitchesConfirmedFramesAtTheirPlace()
{
    // Moves of up to a third of a frame, each position held for three frames.
    const QList<QPoint> path{{1400, 1200}, {1700, 1250}, {2000, 1150}, {2100, 1500}, {1800, 1700}};
    // Five positions held three frames each: fifteen frames in all.
    setPath(path, 3);
    enterStitching();
    // The first frame request goes to the page's folder with the name 0.
    QCOMPARE(m_camera->first(QStringLiteral("snap")).args.value(0).toString(), appFolder() + QStringLiteral("/pinjie/0"));
    QTRY_VERIFY_WITH_TIMEOUT(int(m_form->frameRects().size()) == path.size(), kWaitMs);
    // Every placed frame lies where the truth puts it, relative to the first.
    const cv::Rect first = m_form->frameRects().at(0);
    // Positions are compared with the first frame's, within one pixel. For example, frame 1 must
    // lie 300, 50 from frame 0, since the path moves from (1400, 1200) to (1700, 1250).
    for (int i = 1; i < path.size(); ++i) {
        const cv::Rect r = m_form->frameRects().at(i);
        const QPoint d = path[i] - path[0];
        QVERIFY2(qAbs(r.x - first.x - d.x()) <= 1 && qAbs(r.y - first.y - d.y()) <= 1,
                 qPrintable(QStringLiteral("frame %1 at %2,%3").arg(i).arg(r.x - first.x).arg(r.y - first.y)));
    }
    // The frame index equals the number of placed frames, five.
    QCOMPARE(m_form->frameIndex(), path.size());
    QVERIFY(child<QPushButton>("btnExport")->isEnabled());
    QVERIFY(m_listViolations.isEmpty());
    // The last frame's item sits at its rectangle's top-left corner in scene coordinates.
    QCOMPARE(m_form->lastItem()->pos(), QPointF(m_form->frameRects().at(path.size() - 1).x,
                                                m_form->frameRects().at(path.size() - 1).y));
}

void TestPinJieForm::stopWhileFrameRequested()
{
    setPath({{1400, 1200}}, 1);
    enterStitching();
    // From here on, the next request stays pending, so Stop falls while a frame is requested.
    m_bAutoDeliver = false;
    QTRY_COMPARE(m_nPending, 1);
    tool("btnStop")->click();
    // Play is back at once.
    QVERIFY(tool("btnPlay")->isVisible());
    QVERIFY(!tool("btnStop")->isVisible());
    // Stop is queued as a command rather than run at once, because a frame is still owed.
    QCOMPARE(m_form->commands().value(0), int(CmdStop));
    QSignalSpy searched(&m_form->worker(), &ThreadPinJie::startFindFinish);
    const int before = snaps();
    // The held frame arrives after Stop. It is taken only to end the chain: no search starts, and
    // no new request follows within 400 ms.
    deliverPending();
    QTRY_VERIFY(m_form->commands().isEmpty());
    QVERIFY(!m_form->isChainInFlight());
    QVERIFY(!m_form->worker().isSearching());
    QTest::qWait(400);
    QCOMPARE(snaps(), before);
    QCOMPARE(searched.count(), 0);
    // Play again starts a chain of its own.
    tool("btnPlay")->click();
    QTRY_COMPARE(snaps(), before + 1);
    // A new Play starts with a tracking command and asks for a frame of its own.
    QCOMPARE(m_form->commands().value(0), int(CmdTrack));
}

void TestPinJieForm::stillFramesSlowThePace()
{
    // The stage stands still: every search finds the frame hardly moved.
    setPath({{1400, 1200}}, 1);
    enterStitching();
    // Waits for 17 snaps, so that indices 0 to 14 exist with a margin.
    QTRY_VERIFY_WITH_TIMEOUT(snaps() >= 17, kWaitMs);
    QList<double> times;
    for (const CallLogCamera::Call& c : m_camera->callsTo(QStringLiteral("snap")))
        times << c.ms();
    // Snap 0 builds the canvas, snap 1 follows 100 + 67 ms after it; from snap 1 on each frame is still.
    // Single shots may fire up to 5 % early.
    auto atLeast = [](double ms) { return ms * 0.94; };
    // At least 167 * 0.94, about 157 ms.
    QVERIFY(times[1] - times[0] >= atLeast(100 + 67));
    // 67 ms before each frame is handled, then 201 ms (a busy machine only adds to that).
    for (int i = 2; i <= 13; ++i) {
        // 268 * 0.94, about 252 ms, for each of snaps 2 to 13.
        const double gap = times[i] - times[i - 1];
        QVERIFY2(gap >= atLeast(67 + 201), qPrintable(QString::number(gap)));
    }
    // ... and 1340 ms after the 13th still frame.
    QVERIFY(times[14] - times[13] >= atLeast(67 + 1340));
    // A still stage places no new frame, so there is only one rectangle and the tip picture stays
    // hidden.
    QVERIFY(m_form->tipItem()->isVisible() == false);
    QCOMPARE(m_form->frameRects().size(), size_t(1));
}

void TestPinJieForm::resetWhileStopped()
{
    setPath({{1400, 1200}, {1600, 1200}}, 3);
    enterStitching();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 2, kWaitMs);
    // Two frames are placed; one more is then held back, so Stop falls while a frame is requested.
    m_bAutoDeliver = false;
    QTRY_COMPARE(m_nPending, 1);
    tool("btnStop")->click();
    deliverPending();
    QTRY_VERIFY(!m_form->isChainInFlight());
    const int before = snaps();
    // Restarting the camera's clock makes the next snap's time count from the Reset click.
    m_camera->restartClock();
    tool("btnReset")->click();
    // The second step ran at once: the frame count restarts, a frame is asked for.
    QCOMPARE(m_form->frameIndex(), 0);
    // Tracking continues and a new canvas follows. The chain was idle, so the reset ran its second
    // step at once.
    QCOMPARE(m_form->commands(), (QList<int>{CmdTrack, CmdNewCanvas}));
    QVERIFY(tool("btnStop")->isVisible());
    QTRY_COMPARE(snaps(), before + 1);
    // The next request comes at least 67 * 0.94, about 63 ms, after Reset.
    QVERIFY(m_camera->last(QStringLiteral("snap")).ms() >= 67 * 0.94);
    m_listPath = {QPoint(2000, 2000)};
    deliverPending();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 1 && m_form->frameIndex() == 1, kWaitMs);
    // The first frame of a canvas always lands at (1540, 1960), (5000 - 1920) / 2 and (5000 -
    // 1080) / 2, whatever its specimen position.
    QCOMPARE(m_form->frameRects().at(0), cv::Rect(1540, 1960, 1920, 1080));
    QTRY_VERIFY(tool("btnReset")->isEnabled());
    // Export needs more than one frame, so it is off again after the reset.
    QVERIFY(!child<QPushButton>("btnExport")->isEnabled());
    QVERIFY(m_listViolations.isEmpty());
}

void TestPinJieForm::resetWhileRunning()
{
    setPath({{1400, 1200}, {1600, 1200}}, 3);
    enterStitching();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 2, kWaitMs);
    m_bAutoDeliver = false;
    QTRY_COMPARE(m_nPending, 1);
    tool("btnReset")->click();
    // While running, the reset waits behind tracking as a resume and a new canvas.
    QCOMPARE(m_form->commands(), (QList<int>{CmdTrack, CmdResume, CmdNewCanvas}));
    QSignalSpy searched(&m_form->worker(), &ThreadPinJie::startFindFinish);
    // The next frame runs the second step, without a search.
    deliverPending();
    // The frame index is zero, but the old rectangles remain until the frame after this one builds
    // the new canvas.
    QTRY_COMPARE(m_form->frameIndex(), 0);
    QCOMPARE(m_form->frameRects().size(), size_t(2));
    QTRY_COMPARE(m_nPending, 1);
    QCOMPARE(searched.count(), 0);
    // The one after it builds the new canvas.
    m_listPath = {QPoint(2000, 2000)};
    deliverPending();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 1, kWaitMs);
    // After the rebuild only tracking is left in the queue, and no search has run.
    QCOMPARE(m_form->commands(), QList<int>{CmdTrack});
    QCOMPARE(searched.count(), 0);
    QVERIFY(m_listViolations.isEmpty());
}

void TestPinJieForm::exportWhileStoppedAndRunning()
{
    setPath({{1400, 1200}, {1700, 1300}}, 3);
    enterStitching();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 2, kWaitMs);
    MessagePassing* hub = MessagePassing::instance();
    const QString folder = QSettings(QStringLiteral("./PinJieForm.ini"), QSettings::IniFormat).value("imgPath").toString();
    const HistoryPaths added(hub);
    // Answers the next file dialog. It records the proposed path, the caption and the filter,
    // chooses name in the proposed folder, then accepts.
    auto accept = [this](QString* proposed, QString* caption, QString* filter, const QString& name) {
        onModal([=](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            *proposed = dialog->selectedFiles().value(0);
            *caption = dialog->windowTitle();
            *filter = dialog->nameFilters().join(QLatin1Char(';'));
            chooseInFileDialog(dialog, QFileInfo(*proposed).absolutePath() + QLatin1Char('/') + name);
            // Queued, so done runs from the dialog's own event loop after the choice has been set,
            // not inside this poll.
            QMetaObject::invokeMethod(dialog, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
        });
    };

    // Running: on the next frame, whose search is skipped.
    QString proposed, caption, filter;
    m_bAutoDeliver = false;
    QTRY_COMPARE(m_nPending, 1);
    const int before = hub->imageHistoryCount();
    child<QPushButton>("btnExport")->click();
    // An export while running waits behind tracking, and Stop is disabled until it finishes.
    QCOMPARE(m_form->commands(), (QList<int>{CmdTrack, CmdExport}));
    QVERIFY(!tool("btnStop")->isEnabled());
    accept(&proposed, &caption, &filter, QStringLiteral("max.jpg"));
    QSignalSpy searched(&m_form->worker(), &ThreadPinJie::startFindFinish);
    // The delivered frame serves the export, so this frame is not searched.
    deliverPending();
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, kWaitMs);
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("max.jpg"));
    QCOMPARE(QFileInfo(proposed).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QCOMPARE(caption, QStringLiteral("保存文件"));
    QCOMPARE(filter, QStringLiteral("JPG(*.jpg)"));
    QCOMPARE(added.first(), proposed);
    QCOMPARE(searched.count(), 0);
    QImageReader reader(proposed);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    // Two frames 300 x 100 apart: the outer crop holds both.
    QVERIFY(qAbs(reader.size().width() - (1920 + 300)) <= 1 && qAbs(reader.size().height() - (1080 + 100)) <= 1);
    // The thumbnail is named after the history count taken before the export.
    QCOMPARE(QImage(QStringLiteral("./.scaleImage/%1.jpg").arg(before)).size(), QSize(528, 297));
    // After the export, Stop is enabled again and a new frame request follows.
    QTRY_VERIFY(tool("btnStop")->isEnabled());
    QTRY_COMPARE(m_nPending, 1);

    // Stopped, inner crop: at once.
    tool("btnStop")->click();
    // The held frame is delivered after Stop so that the chain can end; the export that follows
    // then runs at once.
    deliverPending();
    QTRY_VERIFY(!m_form->isChainInFlight());
    child<QRadioButton>("rBtnIn")->setChecked(true);
    accept(&proposed, &caption, &filter, QStringLiteral("inner.jpg"));
    child<QPushButton>("btnExport")->click();
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 2, kWaitMs);
    QCOMPARE(QFileInfo(added.last()).fileName(), QStringLiteral("inner.jpg"));
    // The inner crop of the canvas, smaller than the outer one.
    const cv::Mat inner = pinjie::exportRegion(m_form->canvas(), true);
    const QSize innerSize = QImageReader(added.last()).size();
    QCOMPARE(innerSize, QSize(inner.cols, inner.rows));
    QVERIFY(innerSize.width() < 1920 + 300 && innerSize.height() < 1080 + 100);
    QVERIFY(m_listViolations.isEmpty());
}

void TestPinJieForm::exportOfBlackCanvasShowsError()
{
    // A black specimen region: the canvas holds nothing but black.
    MessagePassing* hub = MessagePassing::instance();
    // Replaces init's handler: every snap of any type gets a black frame, and the counters and
    // violations are no longer kept.
    m_camera->onCall(QStringLiteral("snap"), [this](const QVariantList&) {
        QTimer::singleShot(5, this, [] {
            QImage black(1920, 1080, QImage::Format_RGB888);
            black.fill(Qt::black);
            emit MessagePassing::instance()->pinJieImageSIGNAL(black);
        });
    });
    enterStitching();
    stopStitching();
    QSignalSpy added(hub, &MessagePassing::addImageHistorySIGNAL);
    QString shown;
    catchBox(&shown);
    // Enabled by hand, since the page leaves Export off with a single frame; this forces the black
    // canvas through the export path.
    child<QPushButton>("btnExport")->setEnabled(true);
    child<QPushButton>("btnExport")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kWaitMs);
    QCOMPARE(shown, QStringLiteral("Error|There is no picture to export."));
    QCOMPARE(added.count(), 0);
    // Nothing was written to the export folder.
    QVERIFY(QDir(QFileInfo(QSettings(QStringLiteral("./PinJieForm.ini"), QSettings::IniFormat).value("imgPath").toString())
                     .absoluteFilePath())
                .entryList(QDir::Files)
                .isEmpty());
    QTRY_VERIFY(tool("btnPlay")->isEnabled());
}

void TestPinJieForm::exportThatCannotBeWrittenShowsError()
{
    setPath({{1400, 1200}}, 1);
    enterStitching();
    stopStitching();
    MessagePassing* hub = MessagePassing::instance();
    const int before = hub->imageHistoryCount();
    QSignalSpy added(hub, &MessagePassing::addImageHistorySIGNAL);
    const QString folder = QSettings(QStringLiteral("./PinJieForm.ini"), QSettings::IniFormat).value("imgPath").toString();
    // A folder where the picture should go: no writer can replace it.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/max.jpg")));
    onModal([](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        // The proposed file is accepted unchanged. The error must name max.jpg, so the folder made
        // above is where the proposed file points.
        chooseInFileDialog(dialog, dialog->selectedFiles().value(0));
        QMetaObject::invokeMethod(dialog, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
    });
    QString error;
    // A second poll that acts only on message boxes, so it passes over the file dialog that
    // onModal answers first.
    auto* watch = new QTimer(this);
    watch->setInterval(20);
    // error is captured by reference; the test waits on it before returning, so it outlives every
    // tick that writes it.
    connect(watch, &QTimer::timeout, this, [watch, &error] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            watch->stop();
            watch->deleteLater();
            error = box->windowTitle() + QLatin1Char('|') + box->text();
            box->close();
        }
    });
    watch->start();
    child<QPushButton>("btnExport")->setEnabled(true);
    child<QPushButton>("btnExport")->click();
    QTRY_VERIFY_WITH_TIMEOUT(error.startsWith(QStringLiteral("Error|")), kWaitMs);
    QVERIFY(error.contains(QStringLiteral("max.jpg")));
    QCOMPARE(added.count(), 0);
    QCOMPARE(hub->imageHistoryCount(), before);
    QTRY_VERIFY(tool("btnPlay")->isEnabled());
}

void TestPinJieForm::algorithmCancelLeavesEverything()
{
    setPath({{1400, 1200}}, 1);
    enterStitching();
    stopStitching();
    const cv::Mat canvas = m_form->canvas();
    QString shown;
    catchBox(&shown, QMessageBox::Cancel);
    child<QRadioButton>("rbtn2")->click();
    // No title, since the box text follows the "|".
    QCOMPARE(shown, QStringLiteral("|Switch algorithm requires reset the image, please confirm?"));
    QVERIFY(child<QRadioButton>("rbtn1")->isChecked());
    QVERIFY(!child<QRadioButton>("rbtn2")->isChecked());
    // The same data pointer shows the canvas was not rebuilt.
    QCOMPARE(m_form->canvas().data, canvas.data);
    QVERIFY(!m_form->isChainInFlight());
    // The saved choice stays at its default of true.
    QVERIFY(QSettings(QStringLiteral("./PinJieForm.ini"), QSettings::IniFormat).value("isRbtn1", true).toBool());
}

void TestPinJieForm::algorithmOkResetsAtTheOtherSize()
{
    setPath({{1400, 1200}}, 1);
    enterStitching();
    QTRY_VERIFY(tool("btnStop")->isEnabled());
    QString shown;
    catchBox(&shown, QMessageBox::Ok);
    child<QRadioButton>("rbtn2")->click();
    QVERIFY(!shown.isEmpty());
    QVERIFY(!QSettings(QStringLiteral("./PinJieForm.ini"), QSettings::IniFormat).value("isRbtn1", true).toBool());
    // A fast canvas from a halved frame, and tracking goes on.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->canvas().cols == 2500, kWaitMs);
    // A halved frame of 960 x 540 is centred on the 2500 canvas: (2500 - 960) / 2 = 770 and (2500
    // - 540) / 2 = 980.
    QCOMPARE(m_form->frameRects().at(0), cv::Rect((2500 - 960) / 2, (2500 - 540) / 2, 960, 540));
    QCOMPARE(m_form->tipItem()->pixmap().size(), QSize(960, 540));
    QTRY_VERIFY(tool("btnStop")->isVisible() && tool("btnStop")->isEnabled());
    QVERIFY(m_listViolations.isEmpty());
}

void TestPinJieForm::cropLabelsSelectAndPassThePress()
{
    // The press goes on to the label, which leaves it to its row.
    struct PressSeen : QObject
    {
        // Counts the presses that reach the row. A label passes a press on only if it leaves it
        // unhandled.
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                ++presses;
            // Returning false lets the press continue on its way.
            return false;
        }
    } seen;
    QWidget* row = child<QLabel>("labIn")->parentWidget();
    row->installEventFilter(&seen);
    QTest::mouseClick(child<QLabel>("labIn"), Qt::LeftButton);
    QVERIFY(child<QRadioButton>("rBtnIn")->isChecked());
    QVERIFY(!child<QRadioButton>("rBtnOut")->isChecked());
    QTest::mouseClick(child<QLabel>("labOut"), Qt::LeftButton);
    QVERIFY(child<QRadioButton>("rBtnOut")->isChecked());
    // Both clicks reached the row, and each also selected its radio button.
    QCOMPARE(seen.presses, 2);
}

void TestPinJieForm::previewSize_data()
{
    QTest::addColumn<int>("sizeIndex");
    QTest::newRow("10") << 10;
    QTest::newRow("20") << 20;
}

void TestPinJieForm::previewSize()
{
    QFETCH(int, sizeIndex);
    m_form.reset();
    // Set before the form is built, and the default form from init is removed first.
    g_nResolutionType = sizeIndex;
    auto form = std::make_unique<PinJieForm>();
    form->show();
    // Narrowed again too: the box asks for no width of its own, so it never
    // holds the page (and the side pane) at a width it once had.
    int least = 0;
    for (int width : {300, 900, 2400, 900, 300}) {
        // Never below the page's minimum width, so the layout can reach the asked size.
        form->resize(qMax(width, form->minimumSizeHint().width()), 1200);
        QWidget* row = form->findChild<QWidget*>(QStringLiteral("widget_5"));
        QFrame* frame = form->findChild<QFrame*>(QStringLiteral("frame"));
        const auto box = [&] {
            // The box is as wide as its row, capped at sizeIndex * 89.6. For example, index 10 on
            // a 900-wide row gives 896, and the height int(896 * 0.5625) = 504; index 20 caps at
            // 1792 x 1008.
            const int w = qMin(row->width(), sizeIndex * 896 / 10);
            return QSize(w, int(w * 9 * 0.0625));
        };
        QTRY_VERIFY(row->width() < form->width());
        QTRY_COMPARE(frame->size(), box());
        // Pending layout requests are run so that the next size hint reflects the last resize.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // What the page's rows need, the box's among them.
        const int need = form->findChild<QWidget*>(QStringLiteral("widgetContent"))->minimumSizeHint().width();
        // The first width's need becomes the reference; every later width, including the narrowed
        // ones, must need the same.
        if (least == 0)
            least = need;
        QCOMPARE(need, least);
    }
    form.reset();
    // Back to the value initTestCase set, for the tests that follow.
    g_nResolutionType = 10;
}

void TestPinJieForm::neverTwoRequestsOrSearches()
{
    QList<QPoint> path;
    // Steps of 100 across, and 0, 40 or 80 down in turn, each position held for two frames.
    for (int i = 0; i < 8; ++i)
        path << QPoint(1400 + 100 * i, 1200 + 40 * (i % 3));
    setPath(path, 2);
    enterStitching();
    // Stop and Play pressed quickly while searches run, a few times over.
    int pressed = 0;
    // Every millisecond, if a search runs, Stop is pressed and Play follows, at once on even
    // presses and from the event loop on odd ones.
    auto* poll = new QTimer(this);
    poll->setInterval(1);
    connect(poll, &QTimer::timeout, this, [&] {
        if (pressed < 4 && m_form->worker().isSearching()) {
            tool("btnStop")->click();
            if (pressed % 2 == 0)
                tool("btnPlay")->click();
            else
                QTimer::singleShot(0, tool("btnPlay"), &QToolButton::click);
            ++pressed;
            // Stop during a search leaves the page evaluating that search rather than ending the
            // chain at once.
            QVERIFY(m_form->isEvaluating());
        }
    });
    poll->start();
    QTRY_VERIFY_WITH_TIMEOUT(pressed == 4, kWaitMs);
    poll->stop();
    delete poll;
    // More frames after the presses, all without a second request or a request during a search.
    QTRY_VERIFY_WITH_TIMEOUT(snaps() > 12, kWaitMs);
    QVERIFY2(m_listViolations.isEmpty(), qPrintable(m_listViolations.join(QLatin1Char(','))));
    QCOMPARE(m_form->commands().value(0), int(CmdTrack));
    // Stop during a search ends the chain once the search is evaluated.
    bool stopped = false;
    auto* stopper = new QTimer(this);
    stopper->setInterval(1);
    // Pressed once, during a search; the chain must end and leave no commands.
    connect(stopper, &QTimer::timeout, this, [&] {
        if (!stopped && m_form->worker().isSearching()) {
            tool("btnStop")->click();
            stopped = true;
        }
    });
    stopper->start();
    QTRY_VERIFY_WITH_TIMEOUT(stopped, kWaitMs);
    delete stopper;
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isChainInFlight(), kWaitMs);
    QVERIFY(m_form->commands().isEmpty());
    QVERIFY(m_listViolations.isEmpty());
}

void TestPinJieForm::growthMovesItemsAndRects_data()
{
    QTest::addColumn<QPoint>("shift");
    QTest::addColumn<QPoint>("grown");
    // The first frame lies at (1540, 1960); shifts of 1600 and 2050 overhang by 60 and 90.
    QTest::newRow("left") << QPoint(1600, 0) << QPoint(300, 0);
    // Up: 1960 - 2050 = -90, so the canvas grows by 300 at the top.
    QTest::newRow("up") << QPoint(0, 2050) << QPoint(0, 300);
    // Right: 1540 + 1600 + 1920 = 5060, past 5000, so the canvas grows at the right and nothing
    // moves.
    QTest::newRow("right") << QPoint(-1600, 0) << QPoint(0, 0);
}

void TestPinJieForm::growthMovesItemsAndRects()
{
    QFETCH(QPoint, shift);
    QFETCH(QPoint, grown);
    setPath({{1400, 1200}}, 1);
    enterStitching();
    QTRY_VERIFY(tool("btnStop")->isEnabled());
    m_bAutoDeliver = false;
    QTRY_COMPARE(m_nPending, 1);
    tool("btnStop")->click();
    deliverPending();
    QTRY_VERIFY(!m_form->isChainInFlight());
    const cv::Rect first = m_form->frameRects().at(0);
    QCOMPARE(first, cv::Rect(1540, 1960, 1920, 1080));
    m_form->markerItem()->setPos(100, 100);
    m_form->markerItem()->show();
    const QPointF tipBefore = m_form->tipItem()->pos();
    // Two agreeing searches of the same frame: the second places it.
    const QVector<ShiftVote> votes{{shift.x() * 10, shift.y() * 10, 20}};
    const cv::Mat none;
    // The first vote is only stored, as storedVoteCount shows.
    m_form->applyShiftVotes(3, shift.x(), shift.y(), votes, none, first);
    QCOMPARE(m_form->storedVoteCount(), 1);
    QTRY_VERIFY(!m_form->isEvaluating());
    // The same vote a second time places the frame.
    m_form->applyShiftVotes(3, shift.x(), shift.y(), votes, none, first);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 2, kWaitMs);
    const cv::Point by(grown.x(), grown.y());
    // For example, on the left the old rectangle moves from (1540, 1960) to (1840, 1960), and the
    // new one lies at 1840 - 1600 = 240.
    QCOMPARE(m_form->frameRects().at(0), first + by);
    const cv::Rect placed = m_form->frameRects().at(1);
    QCOMPARE(placed.tl(), first.tl() + by - cv::Point(shift.x(), shift.y()));
    // 5300 x 5000 for left and right, 5000 x 5300 for up.
    QCOMPARE(m_form->canvas().cols, 5000 + grown.x() + (shift.x() < 0 ? 300 : 0));
    QCOMPARE(m_form->canvas().rows, 5000 + grown.y());
    QCOMPARE(m_form->scene()->sceneRect(), QRectF(0, 0, m_form->canvas().cols, m_form->canvas().rows));
    // The marker moves with the growth: (100, 100) becomes (400, 100) on the left.
    QCOMPARE(m_form->markerItem()->pos(), QPointF(100 + grown.x(), 100 + grown.y()));
    QCOMPARE(m_form->lastItem()->pos(), QPointF(placed.x, placed.y));
    QCOMPARE(m_form->tipItem()->pos(), QPointF(placed.x, placed.y));
    Q_UNUSED(tipBefore)
    // The old frame's content moved with it.
    const cv::Mat canvas = m_form->canvas();
    // The old frame's centre, at its moved place, still holds specimen pixels, never black.
    const cv::Vec3b centre = canvas.at<cv::Vec3b>(first.y + by.y + 540, first.x + by.x + 960);
    QVERIFY(centre != cv::Vec3b(0, 0, 0));
    QCOMPARE(m_form->canvasItem()->canvasSize(), QSize(canvas.cols, canvas.rows));
    QCOMPARE(child<QLabel>("labSize")->text(), QStringLiteral("%1x%2").arg(canvas.cols).arg(canvas.rows));
}

void TestPinJieForm::markerHiddenWhenCovered()
{
    setPath({{1400, 1200}}, 1);
    enterStitching();
    QTRY_VERIFY(tool("btnStop")->isEnabled());
    m_bAutoDeliver = false;
    QTRY_COMPARE(m_nPending, 1);
    tool("btnStop")->click();
    deliverPending();
    QTRY_VERIFY(!m_form->isChainInFlight());
    QGraphicsView* view = m_form->graphicsView();
    // A double click on an empty part of the canvas.
    const QPoint at = view->mapFromScene(QPointF(1000, 1000));
    // Emitted directly, with view coordinates, as the view emits it for a double click.
    emit static_cast<NoWheelGraphicsView*>(view)->addSIGN(at);
    QVERIFY(m_form->markerItem()->isVisible());
    // The marker lands within 10 scene pixels of the clicked point.
    QVERIFY(QLineF(m_form->markerItem()->pos(), QPointF(1000, 1000)).length() < 10);
    const cv::Rect first = m_form->frameRects().at(0);
    // The frame goes to (940, 960) and covers (1000, 1000).
    const QVector<ShiftVote> votes{{6000, 10000, 20}};
    // A shift of (600, 1000) takes the frame from (1540, 1960) to (940, 960), covering 940 to 2860
    // across and 960 to 2040 down.
    m_form->applyShiftVotes(3, 600, 1000, votes, cv::Mat(), first);
    QTRY_VERIFY(!m_form->isEvaluating());
    // A stored vote places nothing, so the marker is still shown.
    QVERIFY(m_form->markerItem()->isVisible());
    m_form->applyShiftVotes(3, 600, 1000, votes, cv::Mat(), first);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 2, kWaitMs);
    QVERIFY(!m_form->markerItem()->isVisible());
}

void TestPinJieForm::missingTipPicturesLeaveStitchingGoing_data()
{
    QTest::addColumn<QString>("kind"); // empty: removed; else as the hostile pictures make it
    QTest::newRow("removed") << QString();
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("PNG claiming 60000 x 60000") << "huge png";
    QTest::newRow("JPEG over the pixel budget") << "budget jpg";
    QTest::newRow("folder") << "folder";
}

void TestPinJieForm::missingTipPicturesLeaveStitchingGoing()
{
    QFETCH(QString, kind);
    // Each tip picture is removed, and for a named kind a hostile file takes its place.
    for (const char* tip : {"green", "yellow", "red"}) {
        const QString path = appFolder() + QStringLiteral("/pinjie/%1.png").arg(QLatin1String(tip));
        QVERIFY(QFile::remove(path));
        if (!kind.isEmpty())
            QVERIFY(hostile::make(kind, path));
    }
    setPath({{1400, 1200}, {1650, 1300}}, 3);
    enterStitching();
    // Unusable pictures leave the tip empty, and the frames are still placed.
    QVERIFY(m_form->tipItem()->pixmap().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 2, kWaitMs);
    QVERIFY(m_listViolations.isEmpty());
    if (!kind.isEmpty())
        return; // files of the operator's: left as they are
    // At a new start they are copied again and shown at the frame's size.
    QVERIFY(PinJieForm::installTipPictures());
    QCOMPARE(QImage(appFolder() + QStringLiteral("/pinjie/red.png")).size(), QSize(1920, 1080));
}

void TestPinJieForm::flatFieldReference()
{
    MessagePassing* hub = MessagePassing::instance();
    QFile stale(appFolder() + QStringLiteral("/pinjie/YinYing.bmp"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    // The click removes the stale reference at once and keeps Play disabled while the reference is
    // awaited.
    child<QPushButton>("btnXiaoZheng")->click();
    QVERIFY(!tool("btnPlay")->isEnabled());
    QVERIFY(!stale.exists());
    const CallLogCamera::Call snap = m_camera->last(QStringLiteral("snap"));
    QCOMPARE(snap.args.value(0).toString(), appFolder() + QStringLiteral("/pinjie/YinYing"));
    // Type 4 is the flat-field snapshot, kept apart from the type-3 frame requests that init
    // counts.
    QCOMPARE(snap.args.value(1).toInt(), 4);
    QCOMPARE(snap.args.value(3).toBool(), false);
    // A reference twice as bright in the middle as at the sides.
    QImage reference(1920, 1080, QImage::Format_RGB888);
    // Grey 100, with a band 400 wide, x 760 to 1159, at 200 around the centre column 960.
    reference.fill(QColor(100, 100, 100));
    for (int y = 0; y < 1080; ++y)
        for (int x = 760; x < 1160; ++x)
            reference.setPixelColor(x, y, QColor(200, 200, 200));
    QString shown;
    catchBox(&shown);
    emit hub->pinJieYinYingImageSIGNAL(reference);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kWaitMs);
    QCOMPARE(shown, QStringLiteral("Finish|Flat-field finish!"));
    QTRY_VERIFY(tool("btnPlay")->isEnabled());
    const cv::Mat gain = hub->yinYingFor(QSize(1920, 1080));
    QVERIFY(!gain.empty());
    // The gain is 1 at the dim corner and 0 at the bright centre, for a frame of 1920 x 1080.
    QCOMPARE(gain.at<float>(0, 0), 1.0f);
    QCOMPARE(gain.at<float>(540, 960), 0.0f);
    QImage bmp(appFolder() + QStringLiteral("/pinjie/YinYingData.bmp"));
    QCOMPARE(bmp.size(), QSize(1920, 1080));
    QCOMPARE(qGray(bmp.pixel(0, 0)), 100);
}

void TestPinJieForm::flatFieldRefusedWithoutCamera()
{
    // Without a camera the refusal comes before any snapshot.
    MessagePassing::instance()->setCamera(nullptr);
    QString shown;
    catchBox(&shown);
    child<QPushButton>("btnXiaoZheng")->click();
    QCOMPARE(shown, QStringLiteral("Error|This camera does not support this feature,try again UVC camera."));
    QVERIFY(tool("btnPlay")->isEnabled());
    // No snapshot was asked of the camera that was taken out of the hub.
    QCOMPARE(m_camera->count(QStringLiteral("snap")), 0);
}

void TestPinJieForm::flatFieldWriteFailureNotArmed()
{
    MessagePassing* hub = MessagePassing::instance();
    const cv::Mat before = hub->yinYingFor(QSize(1920, 1080));
    // A folder where the gain picture should go.
    QVERIFY(QDir().mkpath(appFolder() + QStringLiteral("/pinjie/YinYingData.bmp")));
    child<QPushButton>("btnXiaoZheng")->click();
    QImage reference(1920, 1080, QImage::Format_RGB888);
    reference.fill(QColor(50, 60, 70));
    QString shown;
    catchBox(&shown);
    emit hub->pinJieYinYingImageSIGNAL(reference);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kWaitMs);
    QVERIFY(shown.startsWith(QStringLiteral("Error|")));
    QVERIFY(shown.contains(QStringLiteral("YinYingData.bmp")));
    const cv::Mat after = hub->yinYingFor(QSize(1920, 1080));
    // The gain the hub hands out is the same matrix as before, so the failed reference was never
    // taken into use.
    QCOMPARE(after.data, before.data);
    QTRY_VERIFY(tool("btnPlay")->isEnabled());
}

void TestPinJieForm::closeBuildsCanvasAndStops()
{
    setPath({{1400, 1200}, {1600, 1300}}, 3);
    enterStitching();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 2, kWaitMs);
    QSignalSpy goOut(MessagePassing::instance(), &MessagePassing::goOutPinJieSIGNAL);
    tool("btnClose")->click();
    // Close leaves stitching at once and gives the view back to the page's right-hand widget.
    QCOMPARE(goOut.count(), 1);
    QCOMPARE(m_form->graphicsView()->parentWidget(), child<QWidget>("widget_rigtht"));
    // One more canvas from the next frames, then stopped at home.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->frameRects().size() == 1 && !m_form->isChainInFlight(), kWaitMs);
    QVERIFY(m_form->commands().isEmpty());
    QVERIFY(tool("btnPlay")->isVisible() && tool("btnPlay")->isEnabled());
    QVERIFY(child<QPushButton>("btnXiaoZheng")->isEnabled());
    for (const char* name : {"btnReset", "btnRestore", "btnClose", "btnExport", "widget_10"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    QVERIFY(m_listViolations.isEmpty());
}

void TestPinJieForm::cameraGoneEndsTheChain_data()
{
    QTest::addColumn<bool>("unplugged");
    // Gone from the hub before the next request, or still there but silent.
    QTest::newRow("no camera at the next request") << true;
    QTest::newRow("frame never comes") << false;
}

void TestPinJieForm::cameraGoneEndsTheChain()
{
    QFETCH(bool, unplugged);
    setPath({{1400, 1200}}, 1);
    enterStitching();
    QTRY_VERIFY(tool("btnStop")->isEnabled());
    // A 500 ms wait limit lets the silent case end well within the 10 s wait.
    m_form->setWaitLimit(500);
    m_bAutoDeliver = false;
    if (unplugged) {
        // With the camera gone from the hub, the next request has nothing to ask, and the chain
        // ends.
        MessagePassing::instance()->setCamera(nullptr);
        QTRY_VERIFY(!m_form->isChainInFlight());
    } else {
        QTRY_COMPARE(m_nPending, 1);
        // The request stays pending until the wait limit ends the chain.
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->isChainInFlight(), 10000);
    }
    QVERIFY(m_form->commands().isEmpty());
    QVERIFY(tool("btnPlay")->isVisible() && tool("btnPlay")->isEnabled());
    QCOMPARE(m_form->frameRects().size(), size_t(1));
    // A frame that comes late is not taken.
    const int index = m_form->frameIndex();
    // A frame sent after the chain ended changes neither the chain nor the frame index.
    emit MessagePassing::instance()->pinJieImageSIGNAL(specimen().frameAt(QPoint(1500, 1200)));
    QTest::qWait(300);
    QVERIFY(!m_form->isChainInFlight());
    QCOMPARE(m_form->frameIndex(), index);
    // The test's camera goes back into the hub so that cleanup can take it out again.
    MessagePassing::instance()->setCamera(m_camera.get());
}

void TestPinJieForm::referenceThatNeverComesGivesPlayBack()
{
    // A 300 ms limit on the reference wait, so Play comes back within the 10 s wait.
    m_form->setWaitLimit(300);
    child<QPushButton>("btnXiaoZheng")->click();
    QVERIFY(!tool("btnPlay")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(tool("btnPlay")->isEnabled(), 10000);
    // No reference arrived, so no gain picture was written.
    QVERIFY(!QFileInfo::exists(appFolder() + QStringLiteral("/pinjie/YinYingData.bmp")));
}

QTEST_MAIN(TestPinJieForm)
#include "tst_pinjieform.moc"
