#include "CaptureDevices.h"
#include "FrameForm.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"
#include "UsbCameraFactory.h"

#include <QImageReader>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {
// Waits for the stream, a picture and a snapshot's writer: a 1080p PNG takes
// seconds in the thread checker's build on a loaded machine.
constexpr int kWaitMs = 60000;
}

// Snapshots and edge snap on the virtual Q71, through the real writer threads.
class TestSnapshotLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void liveSnapshotWritesFileThumbnailAndHistory();
    void queuedSnapshotsKeepTheirOwnSettings();
    void pausedSnapshotUsesTheFrozenPicture();
    void edgeSnapLandsOnTheSpecimenSquare();

private:
    std::unique_ptr<TestDataFolder> m_data;
    MessagePassing* m_hub = nullptr;
    std::unique_ptr<QWidget> m_view;
    FrameForm* m_pFrameForm = nullptr;
    UVCCamera* m_pCamera = nullptr;
};

void TestSnapshotLive::initTestCase()
{
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    m_data = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
    m_hub->m_strImgType = QStringLiteral("png");
    UVCCamera::setCaptureFactory(&createCaptureDevice);

    const QList<CaptureDeviceInfo> devices = CaptureDevices().devices();
    int index = -1;
    for (int i = 0; i < devices.size(); ++i) {
        if (devices[i].backend == CaptureDeviceInfo::Backend::Virtual)
            index = i;
    }
    QVERIFY(index >= 0);

    m_view = std::make_unique<QWidget>();
    m_view->resize(960, 540);
    m_pFrameForm = new FrameForm(m_view.get());
    m_pFrameForm->resize(960, 540);
    m_view->show();
    m_pCamera = createUsbCamera(QStringLiteral("Q71"), index, m_pFrameForm);
    QVERIFY(m_pCamera);
    m_pCamera->startCapture();
    // Streaming: frames have come and been counted over a second, however
    // few a loaded machine decodes.
    QTRY_VERIFY_WITH_TIMEOUT(m_pCamera->getFps() > 0.0f, kWaitMs);
}

void TestSnapshotLive::cleanupTestCase()
{
    m_view.reset();
    UVCCamera::setCaptureFactory(nullptr);
    m_data.reset();
}

void TestSnapshotLive::liveSnapshotWritesFileThumbnailAndHistory()
{
    const int number = m_hub->imageHistoryCount();
    // The writer thread raises it: counted on this thread, where it arrives
    // queued (a QSignalSpy would be appended to by the writer as we read it).
    int icons = 0;
    QObject receiver;
    connect(m_hub, &MessagePassing::removeIconCameraSIGNAL, &receiver, [&icons] { ++icons; });
    const QString base = m_data->file("live");
    m_pCamera->snap(base, 0, true, true, Qt::red, 3, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_hub->imageHistoryCount(), number + 1, kWaitMs);
    // The Q71's output size choice 0 is 1920 x 1080 whatever the frame size.
    QImageReader reader(base + QStringLiteral(".png"));
    QCOMPARE(reader.size(), QSize(1920, 1080));
    QVERIFY(QFile::exists(QStringLiteral("./.scaleImage/%1.jpg").arg(number)));
    QTRY_COMPARE(icons, 1);
}

void TestSnapshotLive::queuedSnapshotsKeepTheirOwnSettings()
{
    // Raised by the writer thread; collected here, where it arrives queued.
    QStringList dialogPaths;
    QObject receiver;
    connect(m_hub, &MessagePassing::saveImageByFileDialogSIGNAL, &receiver,
            [&dialogPaths](const QImage&, const QString& path, bool) { dialogPaths << path; });
    const int number = m_hub->imageHistoryCount();
    m_pCamera->snap(m_data->file("first"), 0, false, false, Qt::red, 0, 0);
    m_pCamera->snap(m_data->file("second"), 10, true, false, Qt::red, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(dialogPaths.size(), 1, kWaitMs);
    QCOMPARE(dialogPaths.at(0), m_data->file("first.png"));
    QTRY_COMPARE_WITH_TIMEOUT(m_hub->imageHistoryCount(), number + 1, kWaitMs);
    QVERIFY(QFile::exists(m_data->file("second.png")));
    QVERIFY(!QFile::exists(m_data->file("first.png")));
}

void TestSnapshotLive::pausedSnapshotUsesTheFrozenPicture()
{
    m_pCamera->pause();
    const int number = m_hub->imageHistoryCount();
    m_pCamera->snap(m_data->file("frozen"), 1, true, false, Qt::red, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_hub->imageHistoryCount(), number + 1, kWaitMs);
    QCOMPARE(QImage(m_data->file("frozen.png")).size(), QSize(1920, 1080));
    m_pCamera->play();
}

void TestSnapshotLive::edgeSnapLandsOnTheSpecimenSquare()
{
    // The square's left edge stands at cx + 300 in frame pixels; find it on
    // screen through the picture area's own scale, in a picture made since
    // the stream went on.
    const int made = m_pFrameForm->picturesMade();
    QTRY_VERIFY_WITH_TIMEOUT(m_pFrameForm->picturesMade() > made, kWaitMs);
    // Made is not shown: the edge snap grabs what the area paints, which the
    // repaint tick swaps in later. Take the newest picture in now.
    QTRY_VERIFY_WITH_TIMEOUT(!m_pFrameForm->frameCopy().isNull(), kWaitMs);
    const QSize frame = m_pCamera->getFrameSize();
    const double scale = double(m_pFrameForm->width()) / frame.width();
    const int edgeX = int((frame.width() / 2 + 300) * scale);
    const int midY = int(frame.height() / 2 * scale);
    if (m_pFrameForm->height() < int(frame.height() * scale) - 2)
        QSKIP("the picture area shows the frame at another scale");
    int x = edgeX - 12;
    int y = midY + 30;
    m_pCamera->findEdgePoint(x, y);
    QVERIFY2(qAbs(x - edgeX) <= 4, qPrintable(QStringLiteral("x %1 edge %2").arg(x).arg(edgeX)));

    // A picture area smaller than the search window leaves the point alone.
    m_pFrameForm->resize(50, 40);
    int sx = 20, sy = 20;
    m_pCamera->findEdgePoint(sx, sy);
    QCOMPARE(QPoint(sx, sy), QPoint(20, 20));
    m_pFrameForm->resize(960, 540);
}

QTEST_MAIN(TestSnapshotLive)
#include "tst_snapshotlive.moc"
