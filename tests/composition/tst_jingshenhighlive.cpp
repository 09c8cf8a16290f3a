#include "AppFolder.h"
#include "CaptureDevices.h"
#include "FrameForm.h"
#include "Globals.h"
#include "JingShenFormHigh.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"
#include "UsbCameraFactory.h"

#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// Waits on the live stream: generous, for the sanitiser builds on a busy machine.
constexpr int kStreamMs = 90000;
} // namespace

// The real-time depth of field on the live stream of the virtual Q71 showing
// the focus sweep: the camera's decoder threads feed the worker through the
// real frame handler while the page runs on this thread. Checks the course
// of a fusion, a resolution change and a camera that goes while fusing.
class TestJingShenHighLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fusionOnTheLiveStream();
    void resolutionChangeWhileFusing();
    void cameraGoneWhileFusing();

private:
    QToolButton* button(const char* name) const { return m_form->findChild<QToolButton*>(QLatin1String(name)); }
    // Start pressed; true once the first frame has begun the fusion.
    bool startFusion();
    // Every queued frame has the working size.
    bool queueFits();
    void waitForWorkerEnd();

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<QWidget> m_view;
    std::unique_ptr<QWidget> m_centre;
    UVCCamera* m_camera = nullptr;
    std::unique_ptr<JingShenFormHigh> m_form;
};

void TestJingShenHighLive::initTestCase()
{
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    qputenv("ZELTORA_VIRTUAL_SCENE", "focus");
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(1);
    UVCCamera::setCaptureFactory(&createCaptureDevice);
}

void TestJingShenHighLive::cleanupTestCase()
{
    UVCCamera::setCaptureFactory(nullptr);
}

void TestJingShenHighLive::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QDir().mkpath(appFolder() + QStringLiteral("/Export"));
    // The fast mode: 1920 x 1080.
    QSettings(QStringLiteral("./OtherSet.ini"), QSettings::IniFormat).setValue(QStringLiteral("Resolution"), 1);
    const QList<CaptureDeviceInfo> devices = CaptureDevices().devices();
    int index = -1;
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].backend == CaptureDeviceInfo::Backend::Virtual)
            index = i;
    QVERIFY(index >= 0);
    m_view = std::make_unique<QWidget>();
    m_view->resize(480, 270);
    auto* picture = new FrameForm(m_view.get());
    picture->resize(480, 270);
    m_view->show();
    m_camera = createUsbCamera(QStringLiteral("Q71"), index, picture);
    QVERIFY(m_camera);
    MessagePassing::instance()->setCamera(m_camera);
    m_camera->startCapture();

    m_centre = std::make_unique<QWidget>();
    m_form = std::make_unique<JingShenFormHigh>();
    connect(m_form.get(), &JingShenFormHigh::moveLabImgHigh, this, [this](QGraphicsView* view) {
        view->setParent(m_centre.get());
        m_form->goin();
    });
    connect(MessagePassing::instance(), &MessagePassing::goOutJingShenHighSIGNAL, m_form.get(),
            &JingShenFormHigh::restoreGraphicsView);
    m_form->show();
}

void TestJingShenHighLive::cleanup()
{
    m_form.reset();
    MessagePassing::instance()->setCamera(nullptr);
    m_view.reset(); // and the camera with its picture area
    m_camera = nullptr;
    m_centre.reset();
    m_folder.reset();
}

bool TestJingShenHighLive::startFusion()
{
    button("btnStart")->click();
    if (m_camera->m_pJingShenHigh.load() != &m_form->worker())
        return false;
    return QTest::qWaitFor([this] { return m_form->displayRunning(); }, kStreamMs);
}

bool TestJingShenHighLive::queueFits()
{
    ThreadJingShenHigh& worker = m_form->worker();
    const QSize size = worker.frameSize();
    std::lock_guard<std::mutex> lock(worker.mutex());
    for (int i = 0; i < worker.queuedFrames(); ++i) {
        const cv::Mat* frame = worker.queuedFrame(i);
        if (frame->cols != size.width() || frame->rows != size.height())
            return false;
    }
    return true;
}

void TestJingShenHighLive::waitForWorkerEnd()
{
    QVERIFY(m_form->worker().wait(kStreamMs));
    QCoreApplication::processEvents();
}

void TestJingShenHighLive::fusionOnTheLiveStream()
{
    QVERIFY(startFusion());
    QCOMPARE(m_form->findChild<QLabel*>(QStringLiteral("labSize"))->text(), QStringLiteral("1920x1080"));
    // The operator turns the focus: new planes come into focus and are fused.
    ThreadJingShenHigh& worker = m_form->worker();
    QTRY_VERIFY_WITH_TIMEOUT(worker.fusedFrames() >= 2, kStreamMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->shownPicture().size(), QSize(1920, 1080), kStreamMs);

    button("btnStop")->click();
    waitForWorkerEnd();
    QVERIFY(!button("btnStart")->isHidden());
    QCOMPARE(button("btnStart")->text(), QStringLiteral("Continue"));
    const int stopped = worker.fusedFrames();
    button("btnStart")->click();
    QVERIFY(worker.isRunning());
    QVERIFY(!button("btnStop")->isHidden());
    QVERIFY(worker.fusedFrames() >= stopped);

    // Reset while fusing: stops, then starts over from a frame after the re-arm.
    // Counted on this thread: the signal is raised on a decoder thread, which
    // posts the form's call and then this one, so the display may run before
    // the count has come. The count is the lambda's own: a late call is harmless.
    const auto begun = std::make_shared<int>(0);
    const QMetaObject::Connection counting =
        connect(MessagePassing::instance(), &MessagePassing::snapJingShenBeginSIGNAL, this, [begun] { ++*begun; });
    button("btnReset")->click();
    waitForWorkerEnd();
    QVERIFY(!m_form->displayRunning());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->displayRunning(), kStreamMs);
    QTRY_VERIFY_WITH_TIMEOUT(*begun >= 1, kStreamMs);
    disconnect(counting);
    QTRY_VERIFY_WITH_TIMEOUT(button("btnStop")->isEnabled() && button("btnReset")->isEnabled(), kStreamMs);
    QVERIFY(queueFits());

    QSignalSpy left(MessagePassing::instance(), &MessagePassing::goOutJingShenHighSIGNAL);
    button("btnClose")->click();
    waitForWorkerEnd();
    QCOMPARE(left.count(), 1);
    QCOMPARE(m_camera->m_pJingShenHigh.load(), nullptr);
    QCOMPARE(button("btnStart")->text(), QStringLiteral("Start"));
}

void TestJingShenHighLive::resolutionChangeWhileFusing()
{
    QVERIFY(startFusion());
    ThreadJingShenHigh& worker = m_form->worker();
    QTRY_VERIFY_WITH_TIMEOUT(worker.fusedFrames() >= 1, kStreamMs);
    // The camera switches to 3840 x 2160 under the running fusion.
    m_camera->setResolution(0);
    QTRY_VERIFY_WITH_TIMEOUT(m_camera->cachedFrame(3840).width() == 3840, kStreamMs);
    // The 4K stream goes on: pictures of later frames, however slowly a
    // busy machine decodes them (a frame rate read now still counts 1080p
    // frames, and the 4K rate alone is the machine's speed).
    const FrameForm* picture = m_view->findChild<FrameForm*>();
    QVERIFY(picture);
    const int made = picture->picturesMade();
    QTRY_VERIFY_WITH_TIMEOUT(picture->picturesMade() >= made + 2, kStreamMs);
    for (int i = 0; i < 20; ++i) {
        QVERIFY(queueFits());
        QTest::qWait(50);
    }
    QCOMPARE(worker.frameSize(), QSize(1920, 1080));
    QCOMPARE(worker.displayImage().cols, 1920);

    // Reset: the next fusion works at the new size.
    button("btnStop")->click();
    waitForWorkerEnd();
    button("btnReset")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->displayRunning(), kStreamMs);
    QCOMPARE(m_form->findChild<QLabel*>(QStringLiteral("labSize"))->text(), QStringLiteral("3840x2160"));
    QCOMPARE(worker.frameSize(), QSize(3840, 2160));
    button("btnClose")->click();
    waitForWorkerEnd();
}

void TestJingShenHighLive::cameraGoneWhileFusing()
{
    QVERIFY(startFusion());
    ThreadJingShenHigh& worker = m_form->worker();
    QTRY_VERIFY_WITH_TIMEOUT(worker.fusedFrames() >= 1, kStreamMs);
    // Closed as the main widget closes a camera, then gone with its picture area.
    m_camera->pause();
    MessagePassing::instance()->setCamera(nullptr);
    m_view.reset();
    m_camera = nullptr;
    QVERIFY(worker.isRunning());
    button("btnStop")->click();
    waitForWorkerEnd();
    QVERIFY(!worker.displayImage().empty());
    QSignalSpy left(MessagePassing::instance(), &MessagePassing::goOutJingShenHighSIGNAL);
    button("btnClose")->click();
    QCOMPARE(left.count(), 1);
    QVERIFY(!button("btnStart")->isHidden() && button("btnStart")->isEnabled());
    QCOMPARE(button("btnStart")->text(), QStringLiteral("Start"));
    QVERIFY(m_form->graphicsView()->parentWidget() != m_centre.get());
}

QTEST_MAIN(TestJingShenHighLive)
#include "tst_jingshenhighlive.moc"
