/*
 * Exercises the camera tool bar CameraForm through Qt Test against a CallLogCamera, which records
 * each call with its arguments and time. Cases check which camera calls a click makes, in what
 * order and how far apart. logHub copies hub signals into the same log, putting tool bar actions
 * and hub notifications on one timeline. init builds and shows a fresh form with English, camera
 * mode on and recording and auto exposure off. cleanup cuts the hub links and deletes the form and
 * camera, then resets the hub flags. The file-name helpers are tested directly, and the last case
 * records a real file through the main window.
 */
#include "CameraForm.h"

#include "CallLogCamera.h"
#include "DueChecks.h"
#include "Globals.h"
#include "AppFolder.h"
#include "ImageFiles.h"
#include "LiveWindow.h"
#include "MessagePassing.h"
#include "ModalScript.h"
#include "RecordedFile.h"
#include "TestDataFolder.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The seven tool bar buttons in a fixed order. buttonsWhere reports matches in this order, and the
// state table's expected lists follow it.
const QStringList kButtons{QStringLiteral("btnPlay"),  QStringLiteral("btnPause"),     QStringLiteral("btnCamera"),
                           QStringLiteral("btnVideo"), QStringLiteral("btnVideoStop"), QStringLiteral("btnAWB"),
                           QStringLiteral("btnAE")};

// Seventeen digits, the length of a yyyyMMddhhmmsszzz time stamp.
QString stampPattern() { return QStringLiteral("\\d{17}"); }

// A 17-digit stamp of local time within the last minute.
bool isRecentStamp(const QString& stamp)
{
    // Parsed with that exact format; seventeen digits that do not form a real date give an invalid
    // time and fail the check.
    const QDateTime t = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddhhmmsszzz"));
    // qAbs accepts a stamp up to a minute either side of now.
    return t.isValid() && qAbs(t.msecsTo(QDateTime::currentDateTime())) < 60000;
}

// The free-space questions of the recorders made while a recording test
// runs, on one clock: once at the start, once at the segment's start, then
// one per frame written (a check after every frame).
class RecorderProgress
{
public:
    // Each recorder the camera builds comes from here. It is asked for free space after every
    // frame, because the check interval is 1. Each question logs the elapsed time, then returns
    // the real free-space answer.
    VideoRecorder* create()
    {
        auto* recorder = new ThreadVideo;
        recorder->setCheckInterval(1);
        recorder->setFreeSpaceSource([this](const QString& path) {
            // The callback runs on the recorder's thread, so the stamp list is guarded by this
            // mutex, and stamps copies it out under the same lock.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_listStamps << m_clock.elapsed();
            return freeDiskSpaceMB(path);
        });
        // On the recorder's thread, once its loop has closed the file.
        QObject::connect(recorder, &QThread::finished, [this] { m_bFinished.store(true); });
        return recorder;
    }
    QList<qint64> stamps() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listStamps;
    }
    bool finished() const { return m_bFinished.load(); }

private:
    // Atomic because it is set on the recorder's thread and read by the test thread.
    std::atomic<bool> m_bFinished{false};
    mutable std::mutex m_mutex;
    QList<qint64> m_listStamps;
    // Started as the tracker is built, so every stamp counts from the tracker's creation.
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

} // namespace

// The camera tool bar against a camera that logs its calls: the form, hover
// hints, the timed chains, the state table and the two file-making buttons.
class TestCameraForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formScalesWithTheSizeIndex_data();
    void formScalesWithTheSizeIndex();
    void hoverHintsFollowTheLanguage_data();
    void hoverHintsFollowTheLanguage();
    void stateTable_data();
    void stateTable();
    void playAndPauseDriveTheCamera();
    void whiteBalanceChainIsTimed();
    void autoExposureOrder_data();
    void autoExposureOrder();
    void syncAEStateOnlyTurnsOn_data();
    void syncAEStateOnlyTurnsOn();
    void stopChainIsTimed();
    void stopRequestsAndScans_data();
    void stopRequestsAndScans();
    void scanReachesTheToolBarBeforeLaterPanels();
    void ctrlQSnapsUnlessBusy();
    void noCameraNoAction();

    void uniqueFileName_data();
    void uniqueFileName();
    void plainFileNames_data();
    void plainFileNames();
    void snapshotReadsItsSettings_data();
    void snapshotReadsItsSettings();
    void snapshotNameIsUniqueForTheImageType();
    void recordAutoName_data();
    void recordAutoName();
    void recordAsksForAName_data();
    void recordAsksForAName();
    void refusedRecordingShowsTheBox_data();
    void refusedRecordingShowsTheBox();
    void recordWhilePausedResumesFirst();
    void unopenableFileEndsTheRecording();
    void recordingInTheWholeWindow();

private:
    QToolButton* button(const QString& name) const { return m_form->findChild<QToolButton*>(name); }
    // Filters kButtons by a predicate and keeps kButtons order, so the results compare directly
    // with the table's lists.
    QStringList buttonsWhere(const std::function<bool(QToolButton*)>& test) const;
    // Replaces $DATA with the data folder's path before writing, so a settings file can name
    // folders inside that folder.
    void writeIni(const QString& file, const QString& text) const;
    // Stamps the hub's signals into the camera's log.
    void logHub();

    std::unique_ptr<TestDataFolder> m_data;
    MessagePassing* m_hub = nullptr;
    // Owned by the test: made in init and deleted in cleanup once the hub has let go of it.
    CallLogCamera* m_camera = nullptr;
    CameraForm* m_form = nullptr;
    // Connections made by logHub and by single cases. They are cut in cleanup so lambdas holding
    // this case's camera never fire in the next case.
    QList<QMetaObject::Connection> m_listHubLinks;
};

void TestCameraForm::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
    g_nResolutionType = 10;
    m_hub->setLanguage(1);
    // The hub outlives every case, so its mode, recording and exposure flags are reset before the
    // form reads them.
    m_hub->setIsCameraMode(true);
    m_hub->setVideoState(false);
    m_hub->setAEState(false);
    // The image type that snapshot names are made unique against.
    m_hub->m_strImgType = QStringLiteral("jpg");
    m_camera = new CallLogCamera;
    m_hub->setCamera(m_camera);
    m_form = new CameraForm;
    // Shown so that mouse clicks and global positions in the cases act on a real window.
    m_form->show();
}

void TestCameraForm::cleanup()
{
    // Hub links go first, so no logged signal reaches the camera after it is deleted. The form is
    // deleted before the camera is detached and freed.
    for (const QMetaObject::Connection& c : m_listHubLinks)
        QObject::disconnect(c);
    m_listHubLinks.clear();
    delete m_form;
    m_form = nullptr;
    m_hub->setCamera(nullptr);
    delete m_camera;
    m_camera = nullptr;
    // Reset after the form is gone, so no form slot reacts to these changes.
    m_hub->setVideoState(false);
    m_hub->setIsCameraMode(true);
    m_data.reset();
}

QStringList TestCameraForm::buttonsWhere(const std::function<bool(QToolButton*)>& test) const
{
    QStringList out;
    for (const QString& name : kButtons) {
        if (test(button(name)))
            out << name;
    }
    return out;
}

void TestCameraForm::writeIni(const QString& file, const QString& text) const
{
    QString content = text;
    content.replace(QStringLiteral("$DATA"), m_data->path());
    QVERIFY(m_data->write(file, content.toUtf8()));
}

// Turns each hub signal into a log entry named after it. setAEState records the hub's state at
// emission, since that signal passes no value.
void TestCameraForm::logHub()
{
    CallLogCamera* camera = m_camera;
    m_listHubLinks << connect(m_hub, &MessagePassing::addIconAWBSIGNAL, [camera] { camera->note("addIconAWB"); })
                   << connect(m_hub, &MessagePassing::removeIconAWBSIGNAL, [camera] { camera->note("removeIconAWB"); })
                   << connect(m_hub, &MessagePassing::setAEStateSIGNAL,
                              [camera, this] { camera->note("setAEState", {m_hub->aeState()}); })
                   << connect(m_hub, &MessagePassing::setVideoStateSIGNAL,
                              [camera](bool on) { camera->note("setVideoState", {on}); })
                   << connect(m_hub, &MessagePassing::setIsCameraModeSIGNAL,
                              [camera](bool on) { camera->note("setIsCameraMode", {on}); })
                   << connect(m_hub, &MessagePassing::paintAFSIGNAL, [camera] { camera->note("paintAF"); })
                   << connect(m_hub, &MessagePassing::addIconCameraSIGNAL, [camera] { camera->note("addIconCamera"); });
}

// ---- the form ----

void TestCameraForm::formScalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("sizeIndex");
    for (int n : {10, 12, 14, 16, 18, 20})
        QTest::addRow("size index %d", n) << n;
}

void TestCameraForm::formScalesWithTheSizeIndex()
{
    QFETCH(int, sizeIndex);
    g_nResolutionType = sizeIndex;
    CameraForm form;
    // Scales a layout value with rounding: at index 12, 300 gives 360, and 8 gives 9.6, which
    // rounds to 10.
    const auto round = [sizeIndex](int v) { return qRound(float(v * sizeIndex) * 0.1f); };
    QCOMPARE(form.size(), QSize(round(300), round(66)));
    auto* top = form.findChild<QWidget*>(QStringLiteral("widgetTop"));
    QVERIFY(top);
    // The bar's height is fixed, minimum equal to maximum, and truncated by int() rather than
    // rounded.
    QCOMPARE(top->maximumHeight(), int(float(66 * sizeIndex) * 0.1f));
    QCOMPARE(top->minimumHeight(), top->maximumHeight());

    // Left edges at index 10. Play and Pause share x 8, and Video and Stop share 124, since each
    // pair swaps visibility in one slot.
    const QList<int> xs{8, 8, 66, 124, 124, 182, 240};
    for (int i = 0; i < kButtons.size(); ++i) {
        auto* b = form.findChild<QToolButton*>(kButtons[i]);
        QVERIFY2(b, qPrintable(kButtons[i]));
        QCOMPARE(b->geometry(), QRect(round(xs[i]), round(8), round(50), round(50)));
        QCOMPARE(b->text(), QString());
        QVERIFY(b->autoRaise());
        // The icon fills the whole button.
        QCOMPARE(b->iconSize(), b->size());
        QVERIFY2(!b->icon().isNull(), qPrintable(kButtons[i]));
        // A pixmap must exist in the resources for each button at each size index, named by button
        // and index.
        QVERIFY(!QPixmap(QStringLiteral(":/res/CameraForm/%1_%2.png").arg(kButtons[i]).arg(sizeIndex)).isNull());
    }
    if (sizeIndex == 12) {
        // A worked case at index 12: 66 × 1.2 = 79.2 rounds to 79, 8 × 1.2 = 9.6 rounds to 10, and
        // 50 scales to 60.
        QCOMPARE(form.findChild<QToolButton*>(QStringLiteral("btnCamera"))->geometry(), QRect(79, 10, 60, 60));
    }
    QVERIFY(form.findChild<QToolButton*>(QStringLiteral("btnAE"))->isCheckable());
    QVERIFY(!form.findChild<QToolButton*>(QStringLiteral("btnAE"))->isChecked());
    QCOMPARE(form.windowTitle(), QStringLiteral("Form"));
}

void TestCameraForm::hoverHintsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("play") << "btnPlay" << QStringList{"开始预览", "Play", "開始預覽"};
    QTest::newRow("pause, spelt as shipped") << "btnPause" << QStringList{"暂停预览", "Pasue", "暫停預覽"};
    QTest::newRow("snap") << "btnCamera" << QStringList{"拍照(Ctrl+Q)", "Snap(Ctrl+Q)", "拍照(Ctrl+Q)"};
    QTest::newRow("record") << "btnVideo" << QStringList{"开始录像", "Recording", "開始錄像"};
    QTest::newRow("stop") << "btnVideoStop" << QStringList{"停止录像", "Recording Stop", "停止錄像"};
    QTest::newRow("white balance") << "btnAWB" << QStringList{"白平衡", "AWB", "白平衡"};
    QTest::newRow("auto exposure") << "btnAE" << QStringList{"自动曝光", "AE", "自動曝光"};
}

void TestCameraForm::hoverHintsFollowTheLanguage()
{
    QFETCH(QString, name);
    QFETCH(QStringList, texts);
    QToolButton* b = button(name);
    QSignalSpy hint(m_hub, &MessagePassing::bewriteTextUpdateSIGNAL);
    // The hint is anchored at the top centre of the button, in global coordinates.
    const QPoint top = b->mapToGlobal(QPoint(b->width() / 2, 0));
    for (int language = 0; language < 3; ++language) {
        m_hub->setLanguage(language);
        QEvent enter(QEvent::Enter);
        // eventFilter is called directly and must return false, so the button still receives each
        // event.
        QVERIFY(!m_form->eventFilter(b, &enter));
        // Each Enter emits a show flag, the anchor and the text for the current language.
        QCOMPARE(hint.last(), (QVariantList{true, top, texts[language]}));
    }
    // After a click the hint comes back; leaving hides it. Nothing is consumed.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // A release shows the hint again in the last language the loop set, index 2.
    QVERIFY(!m_form->eventFilter(b, &release));
    QCOMPARE(hint.last(), (QVariantList{true, top, texts[2]}));
    QEvent leave(QEvent::Leave);
    QVERIFY(!m_form->eventFilter(b, &leave));
    // Leaving emits a hide with a zero point and empty text.
    QCOMPARE(hint.last(), (QVariantList{false, QPoint(0, 0), QString()}));
    const int count = hint.count();
    QEvent other(QEvent::ToolTip);
    QVERIFY(!m_form->eventFilter(b, &other));
    // Event types other than Enter, Leave and a mouse release emit no hint.
    QCOMPARE(hint.count(), count);
}

// ---- states ----

void TestCameraForm::stateTable_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("checked");
    const QStringList tools{"btnCamera", "btnAWB", "btnAE"};

    // Each row lists the steps applied in order, then the buttons expected visible, disabled and
    // checked, each in kButtons order.
    QTest::newRow("live view") << QStringList{} << QStringList{"btnPause", "btnCamera", "btnVideo", "btnAWB", "btnAE"}
                               << QStringList{} << QStringList{};
    QTest::newRow("paused") << QStringList{"pause"}
                            << QStringList{"btnPlay", "btnCamera", "btnVideo", "btnAWB", "btnAE"} << QStringList{}
                            << QStringList{};
    QTest::newRow("back to live") << QStringList{"pause", "play"}
                                  << QStringList{"btnPause", "btnCamera", "btnVideo", "btnAWB", "btnAE"}
                                  << QStringList{} << QStringList{};
    // A still image shows Play and disables the snapshot, recording, balance and exposure buttons;
    // Play stays usable.
    QTest::newRow("still image") << QStringList{"still"}
                                 << QStringList{"btnPlay", "btnCamera", "btnVideo", "btnAWB", "btnAE"}
                                 << QStringList{"btnCamera", "btnVideo", "btnVideoStop", "btnAWB", "btnAE"}
                                 << QStringList{};
    // Recording swaps Video for a checked Stop and disables Play, Pause, white balance and
    // exposure.
    QTest::newRow("recording") << QStringList{"recording"}
                               << QStringList{"btnPause", "btnCamera", "btnVideoStop", "btnAWB", "btnAE"}
                               << QStringList{"btnPlay", "btnPause", "btnAWB", "btnAE"} << QStringList{"btnVideoStop"};
    // Stop stays usable over a still image: Play is disabled while recording.
    QTest::newRow("still image while recording")
        << QStringList{"recording", "still"} << QStringList{"btnPlay", "btnCamera", "btnVideoStop", "btnAWB", "btnAE"}
        << QStringList{"btnPlay", "btnPause", "btnCamera", "btnVideo", "btnAWB", "btnAE"}
        << QStringList{"btnVideoStop"};
    // The Stop click disables Stop itself until the recording has ended.
    QTest::newRow("stopping") << QStringList{"recording", "stop"}
                              << QStringList{"btnPause", "btnCamera", "btnVideoStop", "btnAWB", "btnAE"}
                              << QStringList{"btnPlay", "btnPause", "btnVideoStop", "btnAWB", "btnAE"}
                              << QStringList{"btnVideoStop"};
    QTest::newRow("stopping keeps stop disabled over a still image")
        << QStringList{"recording", "stop", "still"}
        << QStringList{"btnPlay", "btnCamera", "btnVideoStop", "btnAWB", "btnAE"} << kButtons << QStringList{"btnVideoStop"};
    // The end of a recording enables white balance and exposure even over a still image.
    QTest::newRow("recording ends over a still image")
        << QStringList{"recording", "still", "stopped"} << QStringList{"btnPlay", "btnCamera", "btnVideo", "btnAWB", "btnAE"}
        << QStringList{"btnCamera", "btnVideo"} << QStringList{};
    // While white balance runs, its button is both disabled and checked.
    QTest::newRow("white balance running") << QStringList{"awb"}
                                           << QStringList{"btnPause", "btnCamera", "btnVideo", "btnAWB", "btnAE"}
                                           << QStringList{"btnAWB"} << QStringList{"btnAWB"};
    QTest::newRow("white balance done") << QStringList{"awb", "awbDone"}
                                        << QStringList{"btnPause", "btnCamera", "btnVideo", "btnAWB", "btnAE"}
                                        << QStringList{} << QStringList{};
    // While a snapshot is being taken, the snapshot button is disabled and checked;
    // removeIconCamera releases it.
    QTest::newRow("snapshot running") << QStringList{"snap"}
                                      << QStringList{"btnPause", "btnCamera", "btnVideo", "btnAWB", "btnAE"}
                                      << QStringList{"btnCamera"} << QStringList{"btnCamera"};
    QTest::newRow("snapshot written") << QStringList{"snap", "snapDone"}
                                      << QStringList{"btnPause", "btnCamera", "btnVideo", "btnAWB", "btnAE"}
                                      << QStringList{} << QStringList{};
}

void TestCameraForm::stateTable()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, checked);
    // Each step is a button click or a hub call. An unknown step fails the row, so a misspelt step
    // cannot pass silently.
    for (const QString& step : steps) {
        if (step == QLatin1String("pause"))
            button("btnPause")->click();
        else if (step == QLatin1String("play"))
            button("btnPlay")->click();
        else if (step == QLatin1String("still"))
            m_hub->setEditImage(m_data->file("still.png"));
        else if (step == QLatin1String("recording"))
            m_hub->setVideoState(true);
        else if (step == QLatin1String("stopped"))
            m_hub->setVideoState(false);
        else if (step == QLatin1String("stop"))
            button("btnVideoStop")->click();
        else if (step == QLatin1String("awb"))
            m_hub->emitAddIconAWB();
        else if (step == QLatin1String("awbDone"))
            m_hub->emitRemoveIconAWB();
        else if (step == QLatin1String("snap"))
            m_hub->emitAddIconCamera();
        else if (step == QLatin1String("snapDone"))
            m_hub->emitRemoveIconCamera();
        else
            QFAIL(qPrintable(step));
    }
    // isVisibleTo judges visibility relative to the form, so a button hidden within its slot
    // counts as invisible.
    QCOMPARE(buttonsWhere([this](QToolButton* b) { return b->isVisibleTo(m_form); }), visible);
    QCOMPARE(buttonsWhere([](QToolButton* b) { return !b->isEnabled(); }), disabled);
    // Only visible buttons count as checked.
    QCOMPARE(buttonsWhere([this](QToolButton* b) { return b->isVisibleTo(m_form) && b->isChecked(); }), checked);
}

void TestCameraForm::playAndPauseDriveTheCamera()
{
    logHub();
    button("btnPause")->click();
    QCOMPARE(m_camera->names(), QStringList{"pause"});
    QVERIFY(m_hub->isCameraMode());

    m_camera->clear();
    // Showing a still image pauses the camera again, then clears camera mode and asks for an AF
    // repaint, in that order.
    m_hub->setEditImage(m_data->file("still.png"));
    QCOMPARE(m_camera->names(), (QStringList{"pause", "setIsCameraMode", "paintAF"}));
    QCOMPARE(m_camera->last("setIsCameraMode").args, QVariantList{false});

    m_camera->clear();
    // Play resumes the camera, restores camera mode, repaints AF and leaves snapshots enabled.
    button("btnPlay")->click();
    QCOMPARE(m_camera->names(), (QStringList{"play", "setIsCameraMode", "paintAF"}));
    QCOMPARE(m_camera->last("setIsCameraMode").args, QVariantList{true});
    QVERIFY(button("btnCamera")->isEnabled());
}

void TestCameraForm::whiteBalanceChainIsTimed()
{
    logHub();
    button("btnAWB")->click();
    // Released 3.1 s after the click, the gains read back 1 s later: each when due.
    DueChecks due;
    // The first check is due kAWBReleaseMs from now; the second is due kAWBSyncMs after the first
    // has fired.
    due.at("released", CameraForm::kAWBReleaseMs, [this] { return m_camera->count("removeIconAWB") == 1; });
    due.after("released", "synced", CameraForm::kAWBSyncMs, [this] { return m_camera->count("syncRGBGain") == 1; });
    // The hub hears addIconAWB before the camera is told to balance.
    QCOMPARE(m_camera->names(), (QStringList{"addIconAWB", "doAWB"}));
    QVERIFY(!button("btnAWB")->isEnabled());
    QVERIFY(button("btnAWB")->isChecked());
    // Disabled until the balance is done: a second click starts nothing.
    QTest::mouseClick(button("btnAWB"), Qt::LeftButton);
    QCOMPARE(m_camera->count("doAWB"), 1);

    // The long timeout lets a slow machine finish. missed names any check that was not true when
    // it came due.
    QTRY_VERIFY_WITH_TIMEOUT(m_camera->count("syncRGBGain") == 1 && due.allFired(), 60000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(", ")));
    // Delays are measured between log entries, from doAWB to each later step.
    const double released = m_camera->msBetween("doAWB", "removeIconAWB");
    const double synced = m_camera->msBetween("doAWB", "syncRGBGain");
    // Never early.
    const QString text = QStringLiteral("released %1 ms, synced %2 ms").arg(released).arg(synced);
    QVERIFY2(released >= CameraForm::kAWBReleaseMs, qPrintable(text));
    QVERIFY2(synced >= CameraForm::kAWBReleaseMs + CameraForm::kAWBSyncMs, qPrintable(text));
    QVERIFY(button("btnAWB")->isEnabled());
    // After the chain the button is enabled again and no longer checkable.
    QVERIFY(!button("btnAWB")->isCheckable());
    QCOMPARE(m_camera->count("doAWB"), 1);
}

void TestCameraForm::autoExposureOrder_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("on: the hub hears it first") << true << QStringList{"setAEState", "setAutoExposure"};
    QTest::newRow("off: the camera switches first") << false << QStringList{"setAutoExposure", "setAEState"};
}

void TestCameraForm::autoExposureOrder()
{
    QFETCH(bool, switchOn);
    QFETCH(QStringList, order);
    // In the off row the button is first switched on, so the measured click turns it off.
    if (!switchOn)
        button("btnAE")->click();
    // Cleared and logged only from here, so the log holds just the measured click.
    m_camera->clear();
    logHub();
    button("btnAE")->click();
    QCOMPARE(button("btnAE")->isChecked(), switchOn);
    QCOMPARE(m_camera->names(), order);
    QCOMPARE(m_camera->last("setAutoExposure").args, QVariantList{switchOn});
    QCOMPARE(m_camera->last("setAEState").args, QVariantList{switchOn});
    QCOMPARE(m_hub->aeState(), switchOn);
}

void TestCameraForm::syncAEStateOnlyTurnsOn_data()
{
    QTest::addColumn<bool>("cameraAE");
    QTest::addColumn<bool>("wasChecked");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("hubSignals");
    QTest::newRow("camera in AE checks the button") << true << false << true << 1;
    QTest::newRow("camera out of AE leaves a checked button") << false << true << true << 0;
    QTest::newRow("camera out of AE leaves an unchecked button") << false << false << false << 0;
}

void TestCameraForm::syncAEStateOnlyTurnsOn()
{
    QFETCH(bool, cameraAE);
    QFETCH(bool, wasChecked);
    QFETCH(bool, checked);
    QFETCH(int, hubSignals);
    // A click checks the button beforehand; it also switches the camera and the hub, recorded
    // below as hubBefore.
    if (wasChecked)
        button("btnAE")->click();
    const bool hubBefore = m_hub->aeState();
    // The answer the camera gives when the form asks whether auto exposure is on.
    m_camera->setResult("isAutoExposure", cameraAE);
    m_camera->clear();
    QSignalSpy ae(m_hub, &MessagePassing::setAEStateSIGNAL);
    m_form->syncAEState();
    QCOMPARE(button("btnAE")->isChecked(), checked);
    QCOMPARE(ae.count(), hubSignals);
    // The hub changes only when the camera reports auto exposure on; otherwise it keeps what it
    // had.
    QCOMPARE(m_hub->aeState(), cameraAE ? true : hubBefore);
    // The check comes with the signals blocked: nothing is sent back.
    QCOMPARE(m_camera->count("setAutoExposure"), 0);
}

void TestCameraForm::stopChainIsTimed()
{
    // Recording first, so Stop is the visible, enabled button.
    m_hub->setVideoState(true);
    logHub();
    button("btnVideoStop")->click();
    // The recording state cleared a second after the click, when due.
    DueChecks due;
    // The recording state is due to clear kStopRecordMs after the click.
    due.at("cleared", CameraForm::kStopRecordMs, [this] { return !m_hub->videoState(); });
    // At the click only stopRecord is logged, and the hub still reports recording.
    QCOMPARE(m_camera->names(), QStringList{"stopRecord"});
    QVERIFY(!button("btnVideoStop")->isEnabled());
    QVERIFY(m_hub->videoState());
    QTRY_VERIFY_WITH_TIMEOUT(!m_hub->videoState() && due.allFired(), 60000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(", ")));
    // Measured from stopRecord to the setVideoState entry that logHub records.
    const double cleared = m_camera->msBetween("stopRecord", "setVideoState");
    // Never early.
    QVERIFY2(cleared >= CameraForm::kStopRecordMs, qPrintable(QStringLiteral("%1 ms").arg(cleared)));
    QVERIFY(button("btnVideo")->isVisibleTo(m_form));
    QVERIFY(button("btnVideoStop")->isHidden());
    // Stop ends hidden but enabled, ready for the next recording.
    QVERIFY(button("btnVideoStop")->isEnabled());
}

void TestCameraForm::stopRequestsAndScans_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("stopping");
    QTest::addColumn<int>("stops");
    QTest::addColumn<int>("language");
    // The low-space box said once, after the stop; empty: none.
    QTest::addColumn<QString>("box");
    QTest::newRow("low space while recording") << "lowSpace" << true << false << 1 << 0 << "磁盘空间不足！";
    QTest::newRow("low space while recording, English")
        << "lowSpace" << true << false << 1 << 1 << "not enough disk space!";
    QTest::newRow("low space while recording, Traditional Chinese")
        << "lowSpace" << true << false << 1 << 2 << "磁盤空間不足！";
    // Idle: nothing is stopped and no box appears.
    QTest::newRow("low space while idle") << "lowSpace" << false << false << 0 << 0 << "";
    // The operator's stop ended it, not the want of room.
    QTest::newRow("low space repeated while stopping") << "lowSpace" << true << true << 2 << 0 << "";
    QTest::newRow("scan while recording") << "scan" << true << false << 1 << 0 << "";
    QTest::newRow("scan while idle") << "scan" << false << false << 0 << 0 << "";
    // While a stop is in progress a request still calls stopRecord (2 counts the click and the
    // request) but shows no box.
    QTest::newRow("scan while stopping") << "scan" << true << true << 2 << 0 << "";
}

void TestCameraForm::stopRequestsAndScans()
{
    QFETCH(QString, source);
    QFETCH(bool, recording);
    QFETCH(bool, stopping);
    QFETCH(int, stops);
    QFETCH(int, language);
    QFETCH(QString, box);
    m_hub->setLanguage(language);
    if (recording)
        m_hub->setVideoState(true);
    if (stopping)
        button("btnVideoStop")->click();
    // The Stop click disables Stop while the recording ends.
    QVERIFY(!stopping || !button("btnVideoStop")->isEnabled());
    // Answers a box, and a second one should it come.
    ModalScript script;
    script.expectBox();
    script.expectBox();
    script.arm();
    // Sends one stop request, either a GunReturnVideoSIGNAL carrying a code or the hub's
    // stop-video call.
    const auto request = [&] {
        if (source == QLatin1String("scan"))
            emit m_hub->GunReturnVideoSIGNAL(QStringLiteral("A123"));
        else
            m_hub->emitStopVideo();
    };
    request();
    QCOMPARE(m_camera->count("stopRecord"), stops);
    if (box.isEmpty()) {
        QVERIFY(script.seen.isEmpty());
    } else {
        QCOMPARE(script.seen.size(), 1);
        QCOMPARE(script.seen[0].title, QStringLiteral("Error"));
        QCOMPARE(script.seen[0].text, box);
        // The low-space box uses the Information icon.
        QCOMPARE(script.seen[0].icon, int(QMessageBox::Information));
        // Another request while the recording ends says nothing more.
        request();
        QCOMPARE(script.seen.size(), 1);
    }
    if (recording)
        QTRY_VERIFY_WITH_TIMEOUT(!m_hub->videoState(), 3000);
    QCOMPARE(m_camera->count("startRecord"), 0);
    // No box appears late, even after the state has cleared.
    QCOMPARE(script.seen.size(), box.isEmpty() ? 0 : 1);
}

void TestCameraForm::scanReachesTheToolBarBeforeLaterPanels()
{
    // A panel built later (the recording settings) sees the stop already made
    // and the flag still set, so it starts no new recording.
    m_hub->setVideoState(true);
    int stopsSeen = -1;
    bool flagSeen = false;
    // Connected after the form's own slot, so Qt calls it later in the same emission. It sees what
    // a panel built after the tool bar would see.
    m_listHubLinks << connect(m_hub, &MessagePassing::GunReturnVideoSIGNAL, [&](QString) {
        stopsSeen = m_camera->count("stopRecord");
        flagSeen = m_hub->videoState();
    });
    emit m_hub->GunReturnVideoSIGNAL(QStringLiteral("A123"));
    QCOMPARE(stopsSeen, 1);
    QVERIFY(flagSeen);
}

void TestCameraForm::ctrlQSnapsUnlessBusy()
{
    // Ctrl+Q snaps only while the snapshot button is enabled. The snapshot's end,
    // removeIconCamera, enables it again.
    m_hub->emitSnapCtrlQ();
    QCOMPARE(m_camera->count("snap"), 1);
    QVERIFY(!button("btnCamera")->isEnabled());
    m_hub->emitSnapCtrlQ();
    QCOMPARE(m_camera->count("snap"), 1);
    m_hub->emitRemoveIconCamera();
    m_hub->emitSnapCtrlQ();
    QCOMPARE(m_camera->count("snap"), 2);
}

void TestCameraForm::noCameraNoAction()
{
    // With no camera, every click and syncAEState must do nothing: no hub signal, no logged call
    // and no settings file.
    m_hub->setCamera(nullptr);
    QSignalSpy icons(m_hub, &MessagePassing::addIconCameraSIGNAL);
    QSignalSpy awb(m_hub, &MessagePassing::addIconAWBSIGNAL);
    QSignalSpy video(m_hub, &MessagePassing::setVideoStateSIGNAL);
    for (const char* name : {"btnCamera", "btnVideo", "btnAWB", "btnAE", "btnPause", "btnPlay"})
        button(QLatin1String(name))->click();
    m_form->syncAEState();
    QCOMPARE(icons.count(), 0);
    QCOMPARE(awb.count(), 0);
    QCOMPARE(video.count(), 0);
    QVERIFY(button("btnAWB")->isEnabled());
    // The camera still exists but is detached, so its log stays empty.
    QCOMPARE(m_camera->calls().size(), 0);
    QVERIFY(QDir(m_data->path()).entryList({QStringLiteral("*.ini")}, QDir::Files).isEmpty());
}

// ---- names ----

void TestCameraForm::uniqueFileName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("handedOut"); // earlier results, "name|suffix"
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");

    // The base name plus img_001 to img_999, so every three-digit number is taken.
    QStringList thousand{"img.jpg"};
    for (int i = 1; i <= 999; ++i)
        thousand << QStringLiteral("img_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));

    QTest::newRow("free") << QStringList{} << QStringList{} << "img" << ".jpg" << "img";
    QTest::newRow("taken") << QStringList{"img.jpg"} << QStringList{} << "img" << ".jpg" << "img_001";
    QTest::newRow("two taken") << QStringList{"img.jpg", "img_001.jpg"} << QStringList{} << "img" << ".jpg"
                               << "img_002";
    // The lowest free number is used, not one past the highest.
    QTest::newRow("a gap is used") << QStringList{"img.jpg", "img_002.jpg"} << QStringList{} << "img" << ".jpg"
                                   << "img_001";
    // Files with another suffix, or none, do not count as taken.
    QTest::newRow("only the same suffix counts") << QStringList{"img.png", "img"} << QStringList{} << "img" << ".jpg"
                                                 << "img";
    // With all 999 taken, the counter goes on to four digits.
    QTest::newRow("past 999 the counter grows") << thousand << QStringList{} << "img" << ".jpg" << "img_1000";
    QTest::newRow("video") << QStringList{"clip.mp4"} << QStringList{} << "clip" << ".mp4" << "clip_001";
    // A name already handed out counts as taken even before its file exists, so two quick calls do
    // not collide.
    QTest::newRow("handed out, file not written yet") << QStringList{} << QStringList{"clip|.mp4"} << "clip"
                                                      << ".mp4" << "clip_001";
    QTest::newRow("handed out twice") << QStringList{} << QStringList{"clip|.mp4", "clip|.mp4"} << "clip" << ".mp4"
                                      << "clip_002";
    // Handed-out names are tracked per suffix.
    QTest::newRow("handed out for another suffix") << QStringList{} << QStringList{"clip|.jpg"} << "clip" << ".mp4"
                                                   << "clip";
    // rel.jpg is written into the data folder and the bare ./rel must find it, so the data folder
    // is the working folder during the case.
    QTest::newRow("relative to the working folder") << QStringList{"rel.jpg"} << QStringList{} << "./rel" << ".jpg"
                                                    << "./rel_001";
}

void TestCameraForm::uniqueFileName()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, handedOut);
    QFETCH(QString, base);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    for (const QString& f : existing)
        QVERIFY(m_data->write(f, QByteArray("x")));
    const bool relative = base.startsWith(QLatin1String("./"));
    // Absolute names are built inside the data folder; a relative base is passed as it stands.
    const QString prefix = relative ? QString() : m_data->path() + QLatin1Char('/');
    // Replays earlier calls, so their results count as handed out.
    for (const QString& earlier : handedOut) {
        const QStringList parts = earlier.split(QLatin1Char('|'));
        ::uniqueFileName(prefix + parts[0], parts[1]);
    }
    QCOMPARE(::uniqueFileName(prefix + base, suffix), prefix + expected);
}

void TestCameraForm::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("word") << "clip" << true;
    QTest::newRow("spaces and dots") << "my clip v1.2" << true;
    QTest::newRow("Chinese") << QStringLiteral("样品录像") << true;
    // Three dots is an ordinary name; only . and .. are refused among the dot names.
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("up a folder") << "../clip" << false;
    QTest::newRow("sub folder") << "a/b" << false;
    QTest::newRow("absolute") << "/tmp/clip" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("new line") << "a\nb" << false;
    // Built with QChar(0), since a NUL inside a string literal would end it.
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
}

void TestCameraForm::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainFileName(name), plain);
}

// ---- snapshot and record buttons ----

void TestCameraForm::snapshotReadsItsSettings_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("autoName");
    QTest::addColumn<bool>("timeSign");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("timePos");
    QTest::addColumn<int>("imgSize");

    // Defaults with no settings file: the Export/Image folder in the data folder, prefix img_,
    // type 0, auto naming on, no time mark, red, position 0, size 1.
    QTest::newRow("no settings file") << "" << "$DATA/Export/Image" << "img_" << 0 << true << false
                                      << QColor(Qt::red) << 0 << 1;
    // Every key set; isSnapPC=false gives type 1, and colour index 7 reads as light grey.
    QTest::newRow("every key set")
        << "[General]\nimgPath=$DATA/shots\nautoNameBegin=part-\nisSnapPC=false\nisAutoName=false\n"
           "isTimeSign=true\ntimeColorIndex=7\ntimePosIndex=3\nimgSize=2\n"
        << "$DATA/shots" << "part-" << 1 << false << true << QColor(Qt::lightGray) << 3 << 2;
    QTest::newRow("colour five is magenta") << "[General]\ntimeColorIndex=5\n" << "$DATA/Export/Image" << "img_" << 0
                                            << true << false << QColor(Qt::magenta) << 0 << 1;
    // Each value out of range, of the wrong kind, naming a missing folder or holding a path in the
    // prefix falls back to its own default.
    QTest::newRow("hand-edited values read as defaults")
        << "[General]\nimgPath=$DATA/gone\nautoNameBegin=../up\nisSnapPC=perhaps\nisAutoName=2\nisTimeSign=yes\n"
           "timeColorIndex=8\ntimePosIndex=-1\nimgSize=big\n"
        << "$DATA/Export/Image" << "img_" << 0 << true << false << QColor(Qt::red) << 0 << 1;
    // A serialised value in place of the colour index reads as the default red, while isTimeSign
    // still applies.
    QTest::newRow("a serialised value claiming 2^31 items")
        << "[General]\ntimeColorIndex=@Variant(\\0\\0\\0\\x0b\\x7f\\xff\\xff\\xff)\nisTimeSign=true\n"
        << "$DATA/Export/Image" << "img_" << 0 << true << true << QColor(Qt::red) << 0 << 1;
    // A list where the prefix belongs falls back to img_; colour index 1 reads as blue.
    QTest::newRow("a list where a prefix belongs") << "[General]\nautoNameBegin=a, b\ntimeColorIndex=1\n"
                                                   << "$DATA/Export/Image" << "img_" << 0 << true << false
                                                   << QColor(Qt::blue) << 0 << 1;
}

void TestCameraForm::snapshotReadsItsSettings()
{
    QFETCH(QString, ini);
    QFETCH(QString, folder);
    QFETCH(QString, prefix);
    QFETCH(int, type);
    QFETCH(bool, autoName);
    QFETCH(bool, timeSign);
    QFETCH(QColor, colour);
    QFETCH(int, timePos);
    QFETCH(int, imgSize);
    // Export exists but Export/Image does not, so the later isDir check shows the snapshot creates
    // its folder.
    QVERIFY(QDir(m_data->path()).mkpath(QStringLiteral("Export")));
    QVERIFY(QDir(m_data->path()).mkpath(QStringLiteral("shots")));
    if (!ini.isEmpty())
        writeIni(QStringLiteral("CameraSet.ini"), ini);
    folder.replace(QStringLiteral("$DATA"), m_data->path());
    logHub();

    button("btnCamera")->click();
    // The hub hears addIconCamera before the camera is asked to snap.
    QCOMPARE(m_camera->names(), (QStringList{"addIconCamera", "snap"}));
    const QVariantList args = m_camera->last("snap").args;
    const QString name = args[0].toString();
    // Folder and prefix are escaped so path characters match literally; capture 1 is the time
    // stamp.
    const QRegularExpression pattern(QStringLiteral("^%1/%2(%3)$")
                                         .arg(QRegularExpression::escape(folder), QRegularExpression::escape(prefix),
                                              stampPattern()));
    const QRegularExpressionMatch match = pattern.match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    QVERIFY(isRecentStamp(match.captured(1)));
    // The remaining snap arguments, in order, match the settings read.
    QCOMPARE(args.mid(1), (QVariantList{type, autoName, timeSign, colour, timePos, imgSize}));
    QVERIFY(QFileInfo(folder).isDir());
    // The snapshot button stays checked and disabled until the snapshot is done.
    QVERIFY(button("btnCamera")->isChecked());
    QVERIFY(!button("btnCamera")->isEnabled());
}

void TestCameraForm::snapshotNameIsUniqueForTheImageType()
{
    // The name handed to the writer stays taken for the image type in use.
    m_hub->m_strImgType = QStringLiteral("png");
    button("btnCamera")->click();
    const QString name = m_camera->last("snap").args[0].toString();
    // The name is reserved for png only: asking again for .jpg returns it unchanged, and asking
    // for .png gives _001.
    QCOMPARE(::uniqueFileName(name, QStringLiteral(".jpg")), name);
    QCOMPARE(::uniqueFileName(name, QStringLiteral(".png")), name + QStringLiteral("_001"));
}

void TestCameraForm::recordAutoName_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("prefix");
    // Defaults: the Export/Video folder and the prefix video_.
    QTest::newRow("no settings file") << "" << "$DATA/Export/Video" << "video_";
    QTest::newRow("folder and prefix set") << "[General]\nvideoPath=$DATA/clips\nautoNameBegin=run-\n"
                                           << "$DATA/clips" << "run-";
    // An unreadable auto-name flag, an empty folder and a prefix with a path in it each fall back
    // to their defaults.
    QTest::newRow("hand-edited values read as defaults")
        << "[General]\nisAutoName=sometimes\nvideoPath=\nautoNameBegin=a/b\n" << "$DATA/Export/Video" << "video_";
}

void TestCameraForm::recordAutoName()
{
    QFETCH(QString, ini);
    QFETCH(QString, folder);
    QFETCH(QString, prefix);
    QVERIFY(QDir(m_data->path()).mkpath(QStringLiteral("Export")));
    QVERIFY(QDir(m_data->path()).mkpath(QStringLiteral("clips")));
    if (!ini.isEmpty())
        writeIni(QStringLiteral("VideoSet.ini"), ini);
    folder.replace(QStringLiteral("$DATA"), m_data->path());
    logHub();

    button("btnVideo")->click();
    // The camera starts recording before the hub hears the recording state.
    QCOMPARE(m_camera->names(), (QStringList{"startRecord", "setVideoState"}));
    const QString name = m_camera->last("startRecord").args[0].toString();
    const QRegularExpression pattern(QStringLiteral("^%1/%2(%3)$")
                                         .arg(QRegularExpression::escape(folder), QRegularExpression::escape(prefix),
                                              stampPattern()));
    const QRegularExpressionMatch match = pattern.match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    QVERIFY(isRecentStamp(match.captured(1)));
    QVERIFY(m_hub->videoState());
    QVERIFY(button("btnVideoStop")->isVisibleTo(m_form));
    // A second recording before the first one's file exists gets its own name.
    QCOMPARE(::uniqueFileName(name, QStringLiteral(".mp4")), name + QStringLiteral("_001"));
}

void TestCameraForm::recordAsksForAName_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // empty: no recording
    QTest::addColumn<QString>("box");
    QTest::newRow("cancel") << 1 << "<cancel>" << "" << "";
    // An empty name starts nothing and shows no box.
    QTest::newRow("empty name") << 1 << "" << "" << "";
    QTest::newRow("typed name") << 1 << "sample 7" << "sample 7" << "";
    // taken.mp4 exists, so the typed name taken becomes taken_001.
    QTest::newRow("name of an existing video") << 1 << "taken" << "taken_001" << "";
    QTest::newRow("Chinese label") << 0 << QStringLiteral("样品") << QStringLiteral("样品") << "";
    QTest::newRow("Traditional Chinese label") << 2 << "x" << "x" << "";
    QTest::newRow("a path out of the folder") << 1 << "../escape" << ""
                                              << "The name cannot be used as a file name!";
    QTest::newRow("a sub folder, in Chinese") << 0 << "a/b" << "" << QStringLiteral("名字不能作为文件名！");
    QTest::newRow("a sub folder, in Traditional Chinese") << 2 << "a/b" << "" << QStringLiteral("名字不能作為文件名！");
}

void TestCameraForm::recordAsksForAName()
{
    QFETCH(int, language);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, box);
    m_hub->setLanguage(language);
    // Auto naming off makes Record ask for a name. The folder is the data folder itself, so
    // expected names are its direct children.
    writeIni(QStringLiteral("VideoSet.ini"), QStringLiteral("[General]\nisAutoName=false\nvideoPath=$DATA\n"));
    QVERIFY(m_data->write(QStringLiteral("taken.mp4"), QByteArray("x")));

    ModalScript script;
    script.expectInput(typed);
    if (!box.isEmpty())
        script.expectBox();
    script.arm();
    button("btnVideo")->click();

    QVERIFY(!script.seen.isEmpty());
    const Seen& input = script.seen.first();
    QCOMPARE(input.kind, QStringLiteral("input"));
    QCOMPARE(input.title, QString());
    const QStringList labels{QStringLiteral("请输入录像名字："), QStringLiteral("Please input video Name："),
                             QStringLiteral("請輸入錄像名字：")};
    QCOMPARE(input.text, labels[language]);
    // The prompt is prefilled with the automatic name, video_ plus a stamp.
    QVERIFY2(QRegularExpression(QStringLiteral("^video_\\d{17}$")).match(input.value).hasMatch(),
             qPrintable(input.value));

    if (box.isEmpty()) {
        QCOMPARE(script.seen.size(), 1);
    } else {
        QCOMPARE(script.seen.size(), 2);
        QCOMPARE(script.seen[1].title, QStringLiteral("Error"));
        QCOMPARE(script.seen[1].text, box);
    }
    if (expected.isEmpty()) {
        QCOMPARE(m_camera->count("startRecord"), 0);
        QVERIFY(!m_hub->videoState());
    } else {
        // startRecord receives the full path without the .mp4 suffix.
        QCOMPARE(m_camera->last("startRecord").args, QVariantList{m_data->file(expected)});
        QVERIFY(m_hub->videoState());
    }
}

void TestCameraForm::refusedRecordingShowsTheBox_data()
{
    using Kind = BaseCamera::RecordRefusal;
    QTest::addColumn<int>("language");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("refusal"); // the camera's reason, for a folder
    QTest::addColumn<QString>("text");    // with a reason, the box's text names the file here
    QTest::newRow("Simplified Chinese") << 0 << Kind::NoRoom << QString() << QStringLiteral("磁盘空间不足！");
    QTest::newRow("English") << 1 << Kind::NoRoom << QString() << QStringLiteral("not enough disk space!");
    QTest::newRow("Traditional Chinese") << 2 << Kind::NoRoom << QString() << QStringLiteral("磁盤空間不足！");
    // %1 is filled in by the case with the native path of the file being recorded.
    QTest::newRow("folder is a file") << 0 << Kind::Folder << QStringLiteral("Not a directory")
                                      << QStringLiteral("保存失败：%1\nNot a directory");
    QTest::newRow("folder not writable") << 1 << Kind::Folder << QStringLiteral("Permission denied")
                                         << QStringLiteral("Cannot save %1:\nPermission denied");
    QTest::newRow("folder missing") << 2 << Kind::Folder << QStringLiteral("No such file or directory")
                                    << QStringLiteral("保存失敗：%1\nNo such file or directory");
    // Record pressed again while the last file is still being closed.
    QTest::newRow("last still saving, Simplified Chinese")
        << 0 << Kind::Busy << QString() << QStringLiteral("上一段录像仍在保存，请稍后再试。");
    QTest::newRow("last still saving, English")
        << 1 << Kind::Busy << QString()
        << QStringLiteral("The last recording is still being saved, please try again in a moment.");
    QTest::newRow("last still saving, Traditional Chinese")
        << 2 << Kind::Busy << QString() << QStringLiteral("上一段錄像仍在保存，請稍後再試。");
    QTest::newRow("no recorder, Simplified Chinese") << 0 << Kind::NoRecorder << QString()
                                                     << QStringLiteral("此相机无法录像！");
    QTest::newRow("no recorder, English") << 1 << Kind::NoRecorder << QString()
                                          << QStringLiteral("This camera cannot record!");
    QTest::newRow("no recorder, Traditional Chinese") << 2 << Kind::NoRecorder << QString()
                                                      << QStringLiteral("此相機無法錄像！");
}

void TestCameraForm::refusedRecordingShowsTheBox()
{
    QFETCH(int, language);
    QFETCH(BaseCamera::RecordRefusal, kind);
    QFETCH(QString, refusal);
    QFETCH(QString, text);
    m_hub->setLanguage(language);
    // startRecord fails, and the kind and reason are the answers the form reads after the failure.
    m_camera->setResult("startRecord", false);
    m_camera->setResult("recordRefusalKind", int(kind));
    m_camera->setResult("recordRefusal", refusal);
    QSignalSpy video(m_hub, &MessagePassing::setVideoStateSIGNAL);
    ModalScript script;
    script.expectBox();
    script.arm();
    button("btnVideo")->click();
    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen[0].title, QStringLiteral("Error"));
    if (!refusal.isEmpty()) {
        // The file and the system's reason, never the disk-space text.
        const QString file = m_camera->last("startRecord").args.at(0).toString() + QStringLiteral(".mp4");
        text = text.arg(QDir::toNativeSeparators(file));
    }
    QCOMPARE(script.seen[0].text, text);
    // The disk-space box keeps its old look.
    QCOMPARE(script.seen[0].icon, int(kind == BaseCamera::RecordRefusal::NoRoom ? QMessageBox::Information
                                                                                 : QMessageBox::Critical));
    // One attempt only, with no recording state sent and Record still showing.
    QCOMPARE(m_camera->count("startRecord"), 1);
    QCOMPARE(video.count(), 0);
    QVERIFY(!m_hub->videoState());
    QVERIFY(button("btnVideo")->isVisibleTo(m_form));
}

void TestCameraForm::recordWhilePausedResumesFirst()
{
    button("btnPause")->click();
    m_camera->clear();
    logHub();
    button("btnVideo")->click();
    // While paused, Record first resumes (play, camera mode, AF repaint), then starts the
    // recording.
    QCOMPARE(m_camera->names(), (QStringList{"play", "setIsCameraMode", "paintAF", "startRecord", "setVideoState"}));
    QVERIFY(button("btnPause")->isVisibleTo(m_form));
    QVERIFY(button("btnPlay")->isHidden());
}

void TestCameraForm::unopenableFileEndsTheRecording()
{
    button("btnVideo")->click();
    QVERIFY(m_hub->videoState());
    // A path under a folder that does not exist.
    const QString file = m_data->file(QStringLiteral("gone/clip.mp4"));
    ModalScript script;
    script.expectBox();
    script.arm();
    // As the recorder raises it, from its own thread.
    std::thread([this, file] { m_hub->emitVideoOpenFailed(file, QStringLiteral("No such file or directory")); })
        .join();
    // Waits, because a signal emitted on another thread reaches the form through its event loop.
    QTRY_COMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen[0].title, QStringLiteral("Error"));
    QVERIFY2(script.seen[0].text.contains(file), qPrintable(script.seen[0].text));
    QVERIFY(script.seen[0].text.contains(QStringLiteral("No such file or directory")));
    QVERIFY(!m_hub->videoState());
    // The failure ends the recording: Record shows again and Stop hides.
    QVERIFY(button("btnVideo")->isVisibleTo(m_form));
    QVERIFY(button("btnVideoStop")->isHidden());
}

void TestCameraForm::recordingInTheWholeWindow()
{
    // The program's own window on the virtual Q71: its tool bar, camera and
    // recorder, from the Record click to a finished file.
    delete m_form;
    m_form = nullptr;
    m_hub->setCamera(nullptr);
    LiveWindowFixture live;
    live.initCase();
    RecorderProgress progress;
    // Installed before the window opens the camera, so the camera's recorder is made by the
    // tracker.
    UVCCamera::setRecorderFactory([&progress] { return progress.create(); });
    std::unique_ptr<MainWindow> window = live.newWindow();
    // Creates the folder that recordings are saved to, inside the program's own folder.
    QVERIFY(QDir().mkpath(appFolder() + QStringLiteral("/Export/Video")));
    QVERIFY(openVirtualCamera(*window));
    auto* toolBar = window->mainWidget()->findChild<CameraForm*>();
    QVERIFY(toolBar);
    auto* record = toolBar->findChild<QToolButton*>(QStringLiteral("btnVideo"));
    auto* stop = toolBar->findChild<QToolButton*>(QStringLiteral("btnVideoStop"));
    // Waits until Record is usable once the virtual camera is open.
    QTRY_VERIFY(record->isEnabled() && record->isVisible());
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(m_hub->videoState());
    QVERIFY(stop->isVisible() && stop->isChecked());

    // Ten looks of the loop, however slow the machine, then the stop.
    QTRY_VERIFY_WITH_TIMEOUT(progress.stamps().size() >= 2 + 10, 60000);
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_hub->videoState(), 3000);
    QVERIFY(record->isVisible());

    const QDir folder(appFolder() + QStringLiteral("/Export/Video"));
    const QStringList files = folder.entryList({QStringLiteral("*.mp4")}, QDir::Files);
    // Exactly one file came of the single Record and Stop.
    QCOMPARE(files.size(), 1);
    const QString path = folder.filePath(files.first());
    // Read once the recorder has finished it.
    QTRY_VERIFY_WITH_TIMEOUT(progress.finished(), 60000);
    const RecordedFile f = readRecordedFile(path);
    QVERIFY(f.opened);
    QCOMPARE(QSize(f.width, f.height), QSize(1920, 1080));
    // Every picture decodes, at most one per look (one a period, fewer on a
    // busy machine), and the file lasts at least the periods looked at.
    const QList<qint64> stamps = progress.stamps();
    QCOMPARE(f.decoded, f.periods.size());
    QVERIFY(f.decoded >= 1);
    // Subtracting 2 leaves one stamp per frame written; for example, 14 stamps allow at most 12
    // decoded pictures.
    QVERIFY2(f.decoded <= stamps.size() - 2, qPrintable(QString::number(f.decoded)));
    // The file's end period must reach at least the number of frames checked.
    QVERIFY2(f.endPeriod >= stamps.size() - 2, qPrintable(QString::number(f.endPeriod)));

    window.reset();
    // Both factories are set back to null after the window is gone, so later cases do not inherit
    // them.
    UVCCamera::setCaptureFactory(nullptr);
    UVCCamera::setRecorderFactory(nullptr);
}

QTEST_MAIN(TestCameraForm)
#include "tst_cameraform.moc"
