#include "CameraSet.h"
#include "CameraTimeSet.h"
#include "DueChecks.h"
#include "FrameForm.h"
#include "LiveWindow.h"
#include "OtherSet.h"
#include "SettingsFile.h"
#include "SnapOpenSave.h"
#include "VideoSet.h"
#include "XvfbRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

bool saveShot(const QString& name)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return screen.save(QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(name));
}

// Size of the frames the camera delivers, read by a snapshot that the hook
// takes in place of a writer.
std::atomic<int> g_nProbeWidth{0};
std::atomic<int> g_nProbeHeight{0};

QSize liveFrameSize(UVCCamera* camera)
{
    g_nProbeWidth = 0;
    UVCCamera::setSnapshotWriter([](const SnapRequest&, const uchar*, int width, int height) {
        g_nProbeHeight = height;
        g_nProbeWidth = width;
    });
    camera->snap(QStringLiteral("probe"), 0, true, false, Qt::red, 0, 0);
    const bool served = QTest::qWaitFor([] { return g_nProbeWidth.load() != 0; }, 20000);
    UVCCamera::setSnapshotWriter(nullptr);
    return served ? QSize(g_nProbeWidth.load(), g_nProbeHeight.load()) : QSize();
}

} // namespace

// The capture settings on the whole window, on a real X server (Xvfb), with
// the virtual Q71: the settings group as the operator sees it, a time-lapse
// series that writes real pictures, and Fast Mode switching the live picture.
// Leaves screenshots beside the test.
class TestCaptureLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_live.initCase(); }
    void cleanupTestCase() { m_live.cleanupCase(); }
    void timeLapseAndFastMode();

private:
    LiveWindowFixture m_live;
};

void TestCaptureLive::timeLapseAndFastMode()
{
    std::unique_ptr<MainWindow> window = m_live.newWindow();
    // Full size first, so that ticking Fast Mode has something to change.
    SettingsFile(OtherSet::fileName()).setValue(QStringLiteral("Resolution"), 0);
    // The export folders, as the hub makes them in its folder at start.
    QVERIFY(QDir().mkpath(QStringLiteral("Export/Image")));
    MainWidget* main = window->mainWidget();
    QTRY_VERIFY(main->isVisible() && window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    auto* strip = main->findChild<SnapOpenSave*>();
    QVERIFY(strip && strip->isVisible() && !strip->isEnabled());
    QVERIFY(openVirtualCamera(*window));
    QVERIFY(strip->isEnabled());
    auto* camera = qobject_cast<UVCCamera*>(MessagePassing::instance()->camera());
    QVERIFY(camera);
    QCOMPARE(camera->m_nResolutionIndex, 0);

    // The settings group.
    main->findChild<QToolButton*>(QStringLiteral("btnSet"))->click();
    auto* timeSet = main->findChild<CameraTimeSet*>();
    auto* other = main->findChild<OtherSet*>();
    QVERIFY(timeSet && other);
    QTRY_VERIFY(timeSet->isVisible() && other->isVisible());
    auto* fast = other->findChild<QCheckBox*>(QStringLiteral("checkBoxFast"));
    QVERIFY(fast->isVisible() && !fast->isChecked());
    QCOMPARE(liveFrameSize(camera), QSize(3840, 2160));
    QTest::qWait(500);
    QVERIFY(saveShot(QStringLiteral("capture_settings_full.png")));

    // Ticking Fast Mode: 1920 x 1080 once the box is given back.
    QTest::mouseClick(fast, Qt::LeftButton, {}, QPoint(8, fast->height() / 2));
    QVERIFY(fast->isChecked());
    QVERIFY(!fast->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(fast->isEnabled(), 5000);
    QCOMPARE(camera->m_nResolutionIndex, 1);
    // The box comes back on its own timer; the restarted stream's first
    // 1080p frame may take longer on a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(liveFrameSize(camera), QSize(1920, 1080), 15000);
    QCOMPARE(SettingsFile(OtherSet::fileName()).value(QStringLiteral("Resolution")).toInt(), 1);

    // A time-lapse of three shots one second apart.
    timeSet->findChild<QSpinBox*>(QStringLiteral("spinBoxTotal"))->setValue(3);
    timeSet->findChild<QSpinBox*>(QStringLiteral("spinBoxInterval"))->setValue(1);
    timeSet->findChild<QSpinBox*>(QStringLiteral("spinBoxDelay"))->setValue(1);
    timeSet->findChild<QComboBox*>(QStringLiteral("comboBoxInterval"))->setCurrentIndex(1);
    timeSet->findChild<QComboBox*>(QStringLiteral("comboBoxDelay"))->setCurrentIndex(1);
    SettingsFile snapSettings(CameraSet::fileName());
    const QString folder = MessagePassing::instance()->imgPath(&snapSettings);
    const QStringList before = QDir(folder).entryList(QDir::Files);
    auto* shoot = timeSet->findChild<QPushButton*>(QStringLiteral("btnDelayShoot"));
    // A shot is asked of the camera as the progress bar takes its value.
    QElapsedTimer clock;
    QMap<int, qint64> requested;
    QObject requestLog;
    connect(timeSet->findChild<QProgressBar*>(QStringLiteral("progressBar")), &QProgressBar::valueChanged, &requestLog,
                [&](int value) {
                    if (value > 0)
                        requested.insert(requested.size() + 1, clock.elapsed());
                });
    clock.start();
    QTest::mouseClick(shoot, Qt::LeftButton);
    QVERIFY(!shoot->isEnabled());
    // Asked for at 1, 2 and 3 s after the click: when each is due (a
    // millisecond later, the series' clock counts whole milliseconds), it has
    // been asked for, or the wait for it is over and it goes next. The grab
    // and PNG write below hold the GUI thread, under the sanitisers on a busy
    // machine for seconds: a shot due meanwhile is asked for after it, and a
    // late one does not push the next ones back.
    DueChecks due;
    QTimer* wait = timeSet->findChild<QTimer*>(QStringLiteral("seriesTimer"));
    QVERIFY(wait);
    for (int n = 1; n <= 3; ++n) {
        due.at(QStringLiteral("shot %1").arg(n), n * 1000 + 1, [&requested, wait, n] {
            return requested.contains(n) || (wait->isActive() && wait->remainingTime() == 0);
        });
    }
    QTest::qWait(300);
    QVERIFY(saveShot(QStringLiteral("capture_timelapse_running.png")));

    // Each picture is noted when it appears.
    const QRegularExpression name(QStringLiteral("^img_(\\d{14})_0000([123])\\.jpg$"));
    QMap<int, qint64> seen;
    QString stamp;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QString& file : QDir(folder).entryList(QDir::Files)) {
                const QRegularExpressionMatch m = name.match(file);
                if (!m.hasMatch() || before.contains(file) || seen.contains(m.captured(2).toInt()))
                    continue;
                // Complete: the writer records it in the history once written.
                seen.insert(m.captured(2).toInt(), clock.elapsed());
                if (stamp.isEmpty())
                    stamp = m.captured(1);
                else if (stamp != m.captured(1))
                    return false;
            }
            return seen.size() == 3;
        },
        60000));
    QCOMPARE(seen.keys(), (QList<int>{1, 2, 3}));
    QCOMPARE(requested.keys(), (QList<int>{1, 2, 3}));
    const QDateTime start = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddhhmmss"));
    QVERIFY(start.isValid() && qAbs(start.secsTo(QDateTime::currentDateTime())) < 60);
    // Never before they are due, and each when due. Written some time after,
    // by the next frame and a JPEG write, which a busy machine stretches.
    QTRY_VERIFY_WITH_TIMEOUT(due.allFired(), 60000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(QStringLiteral(", "))));
    for (int n = 1; n <= 3; ++n) {
        QVERIFY2(requested.value(n) >= n * 1000 - 50,
                 qPrintable(QStringLiteral("shot %1 asked for at %2 ms").arg(n).arg(requested.value(n))));
        QVERIFY2(seen.value(n) >= requested.value(n),
                 qPrintable(QStringLiteral("shot %1 seen at %2 ms").arg(n).arg(seen.value(n))));
    }
    qDebug() << "shots asked for at" << requested.values() << "ms, seen at" << seen.values() << "ms";
    for (int n = 1; n <= 3; ++n) {
        const QImage shot(QDir(folder).filePath(QStringLiteral("img_%1_0000%2.jpg").arg(stamp).arg(n)));
        QCOMPARE(shot.size(), QSize(1920, 1080));
    }
    QTRY_VERIFY(shoot->isEnabled());
    QCOMPARE(timeSet->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(), 100);
    QTest::qWait(300);
    QVERIFY(saveShot(QStringLiteral("capture_timelapse_done.png")));

    // And back to the full size.
    QTest::mouseClick(fast, Qt::LeftButton, {}, QPoint(8, fast->height() / 2));
    QVERIFY(!fast->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(fast->isEnabled(), 5000);
    QCOMPARE(camera->m_nResolutionIndex, 0);
    QTRY_COMPARE_WITH_TIMEOUT(liveFrameSize(camera), QSize(3840, 2160), 15000);
    QCOMPARE(SettingsFile(OtherSet::fileName()).value(QStringLiteral("Resolution")).toInt(), 0);

    MessagePassing::instance()->setCamera(nullptr);
}

int main(int argc, char** argv)
{
    const int xvfbRun = rerunUnderXvfb(argc, argv);
    if (xvfbRun >= 0)
        return xvfbRun;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestCaptureLive test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capturelive.moc"
