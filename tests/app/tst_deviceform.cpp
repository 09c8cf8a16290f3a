/*
 * Tests the camera chooser against a fake capture device that UVCCamera builds through its capture
 * factory. Every case gets a fresh data folder, language 0, resolution type 10, no network cameras
 * and a reset fake. make builds the form in a shown parent, giving it the designations, their
 * device indexes and a parent for the camera objects. The cases check entry order and the
 * remembered last camera in deviceForm.ini. They also check the one-shot Open, the delayed panels
 * signal, error boxes, language texts, sizing and the info picture.
 */
#include "CaptureDevice.h"
#include "Globals.h"
#include "HostilePictures.h"
#include "LensForm.h"
#include "MessagePassing.h"
#include "NetCameras.h"
#include "TestDataFolder.h"
#include "TimerFence.h"
#include "UVCCamera.h"
#include "deviceForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QSettings>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A capture device that records which index it was asked to open.
class RecordingDevice : public CaptureDevice
{
public:
    // Index passed to the last open, -1 until one happens; reset in init.
    static int s_nLastIndex;
    // Decides whether open succeeds; reset to true in init.
    static bool s_bOpens;

    bool open(int index) override
    {
        s_nLastIndex = index;
        // isOpened and set follow the outcome of the last open.
        m_bOpen = s_bOpens;
        return m_bOpen;
    }
    bool isOpened() const override { return m_bOpen; }
    bool set(int, double) override { return m_bOpen; }
    double get(int) override { return 0; }
    // Never yields a frame; the short sleep keeps a reading loop from spinning.
    bool readRawFrame(std::uint8_t*, std::size_t, int& length) override
    {
        length = 0;
        QThread::msleep(5);
        return false;
    }
    void release() override { m_bOpen = false; }

private:
    bool m_bOpen = false;
};

int RecordingDevice::s_nLastIndex = -1;
bool RecordingDevice::s_bOpens = true;

// How long after an opening the chooser asks for the camera panels.
constexpr int kPanelsDelayMs = 500;

} // namespace

// The camera chooser: its entry list, the remembered last camera, the one-shot
// Open and what it makes of each entry.
class TestDeviceForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void entryOrder_data();
    void entryOrder();
    void openIsOneShotAndAsksForPanelsOnce();
    void sameDesignationTwiceOpensTheChosenDevice();
    void lensPanelOnlyForLensModel_data();
    void lensPanelOnlyForLensModel();
    void emptyListDoesNothing();
    void failedNetworkCameraStillRemembersChoice();
    void badEntriesReportAndOpenNothing_data();
    void badEntriesReportAndOpenNothing();
    void languageTexts_data();
    void languageTexts();
    void scalesToSizeIndex();
    void infoPictureLimitedToWidth();
    void hostileInfoPictureIsLeftOut_data();
    void hostileInfoPictureIsLeftOut();

private:
    deviceForm* make(const QStringList& names, const QList<int>& indexes);
    // Closes the next message box and keeps its text.
    void closeNextMessageBox();
    QComboBox* combo() { return m_form->findChild<QComboBox*>(QStringLiteral("comboBox")); }
    QToolButton* openButton() { return m_form->findChild<QToolButton*>(QStringLiteral("btnOpen")); }

    // m_base lasts the whole run; m_folder is replaced for each case.
    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<TestDataFolder> m_folder;
    // Owns the form through Qt's parent chain, so resetting it deletes m_form.
    std::unique_ptr<QWidget> m_parent;
    // Parent handed to setCameraList for the cameras; one case checks that the opened camera has
    // it.
    std::unique_ptr<QObject> m_cameraParent;
    deviceForm* m_form = nullptr;
    // Title and text of the last box closed, joined by '|'.
    QString m_strBoxText;
};

void TestDeviceForm::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    // Creates the message hub once, before any form looks it up.
    MessagePassing::instance();
    // Each call of the factory gives a new RecordingDevice.
    UVCCamera::setCaptureFactory([] { return std::make_unique<RecordingDevice>(); });
}

void TestDeviceForm::cleanupTestCase()
{
    UVCCamera::setCaptureFactory(nullptr);
    m_base.reset();
}

void TestDeviceForm::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
    g_listNetCameraName.clear();
    g_listNetCameraIp.clear();
    RecordingDevice::s_nLastIndex = -1;
    RecordingDevice::s_bOpens = true;
    m_strBoxText.clear();
    m_cameraParent = std::make_unique<QObject>();
}

// The camera is taken off the hub before its parent object, and with it the camera, is destroyed.
// The data folder goes last, after the form.
void TestDeviceForm::cleanup()
{
    MessagePassing::instance()->setCamera(nullptr);
    m_parent.reset();
    m_cameraParent.reset();
    g_listNetCameraName.clear();
    g_nResolutionType = 10;
    m_folder.reset();
}

deviceForm* TestDeviceForm::make(const QStringList& names, const QList<int>& indexes)
{
    m_parent = std::make_unique<QWidget>();
    m_form = new deviceForm(m_parent.get());
    m_form->setCameraList(names, indexes, m_cameraParent.get());
    m_parent->resize(400, 300);
    m_form->resize(300, m_form->height());
    m_parent->show();
    return m_form;
}

// A modal box's loop blocks the click that opens it, so a timer polls every 20 ms and closes the
// first box it finds. The timer deletes itself after closing the box.
void TestDeviceForm::closeNextMessageBox()
{
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            m_strBoxText = box->windowTitle() + QLatin1Char('|') + box->text();
            box->close();
            poll->deleteLater();
        }
    });
    poll->start(20);
}

// The last camera, matched case-sensitively, moves to the front. Without a file the order is USB
// then network. Of duplicates only the first occurrence moves. A damaged file changes nothing.
void TestDeviceForm::entryOrder_data()
{
    QTest::addColumn<QStringList>("usb");
    QTest::addColumn<QStringList>("net");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("last is the network camera")
        << QStringList{"Q57", "Q43"} << QStringList{"N41(Net)"} << QByteArray("[General]\nLastCameraName=N41(Net)\n")
        << QStringList{"N41(Net)", "Q57", "Q43"};
    QTest::newRow("no file: as detected") << QStringList{"Q57", "Q43"} << QStringList{"N41(Net)"} << QByteArray()
                                          << QStringList{"Q57", "Q43", "N41(Net)"};
    QTest::newRow("last not present") << QStringList{"Q57", "Q43"} << QStringList{}
                                      << QByteArray("[General]\nLastCameraName=Q75\n") << QStringList{"Q57", "Q43"};
    QTest::newRow("case differs") << QStringList{"Q57", "Q43"} << QStringList{}
                                  << QByteArray("[General]\nLastCameraName=q43\n") << QStringList{"Q57", "Q43"};
    QTest::newRow("twice: first occurrence moves")
        << QStringList{"Q31", "Q71", "Q71"} << QStringList{} << QByteArray("[General]\nLastCameraName=Q71\n")
        << QStringList{"Q71", "Q31", "Q71"};
    QTest::newRow("corrupt file") << QStringList{"Q57", "Q43"} << QStringList{}
                                  << QByteArray("\xff\xfe[[[LastCameraName\x01=\n\n=Q43") << QStringList{"Q57", "Q43"};
}

void TestDeviceForm::entryOrder()
{
    QFETCH(QStringList, usb);
    QFETCH(QStringList, net);
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, entries);
    // An empty byte array leaves the file unwritten, giving the no-file row.
    if (!ini.isEmpty())
        QVERIFY(m_folder->write(QStringLiteral("deviceForm.ini"), ini));
    g_listNetCameraName = net;
    QList<int> indexes;
    for (int i = 0; i < usb.size(); ++i)
        indexes << i;
    make(usb, indexes);
    QStringList shown;
    for (int i = 0; i < combo()->count(); ++i)
        shown << combo()->itemText(i);
    QCOMPARE(shown, entries);
    // The first entry is always selected.
    QCOMPARE(combo()->currentIndex(), 0);
}

void TestDeviceForm::openIsOneShotAndAsksForPanelsOnce()
{
    // Device indexes 3 and 5 differ from the entry positions, so s_nLastIndex == 5 shows the form
    // opens the listed index for entry 1.
    make({"Q43", "Q71"}, {3, 5});
    QSignalSpy panels(m_form, &deviceForm::newCameraParaForm);
    combo()->setCurrentIndex(1);
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(openButton(), Qt::LeftButton);
    // Right after the click the button is disabled and the choice is already on disk. The camera
    // has the given parent and its type name is UVCCamera_ followed by the designation.
    QVERIFY(!openButton()->isEnabled());
    QCOMPARE(QSettings(QStringLiteral("./deviceForm.ini"), QSettings::IniFormat).value("LastCameraName").toString(),
             QStringLiteral("Q71"));
    BaseCamera* camera = MessagePassing::instance()->camera();
    QVERIFY(camera);
    QCOMPARE(camera->parent(), m_cameraParent.get());
    QCOMPARE(camera->typeName(), QStringLiteral("UVCCamera_Q71"));
    QCOMPARE(RecordingDevice::s_nLastIndex, 5);
    // The panels request is not sent at once; it comes after the delay, with 10 ms of slack below
    // 500.
    QCOMPARE(panels.count(), 0);
    QTRY_COMPARE(panels.count(), 1);
    QVERIFY(t.elapsed() >= 490);
    // The button stays disabled: no second camera this run.
    openButton()->click();
    // Past the delay a second click has added no request and no new camera.
    QVERIFY(waitPastTimers(kPanelsDelayMs));
    QCOMPARE(panels.count(), 1);
    QCOMPARE(MessagePassing::instance()->camera(), camera);
}

void TestDeviceForm::sameDesignationTwiceOpensTheChosenDevice()
{
    // Two equal designations: picking entry 1 opens device 1, so the choice goes by position, not
    // by name.
    make({"Q71", "Q71"}, {0, 1});
    combo()->setCurrentIndex(1);
    openButton()->click();
    QCOMPARE(RecordingDevice::s_nLastIndex, 1);
}

void TestDeviceForm::lensPanelOnlyForLensModel_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<bool>("lens");
    QTest::newRow("Q71LZ") << "Q71LZ" << true;
    QTest::newRow("Q71") << "Q71" << false;
}

void TestDeviceForm::lensPanelOnlyForLensModel()
{
    QFETCH(QString, designation);
    QFETCH(bool, lens);
    make({designation}, {0});
    openButton()->click();
    QWidget* host = m_form->findChild<QWidget*>(QStringLiteral("widgetOther"));
    auto* panel = host->findChild<LensForm*>();
    QCOMPARE(panel != nullptr, lens);
    if (lens) {
        QVERIFY(panel->isVisible());
        // The lens panel sits first in widgetOther's layout.
        QCOMPARE(host->layout()->indexOf(panel), 0);
        // Built after the camera became current, so it could read its state.
        QCOMPARE(MessagePassing::instance()->camera()->typeName(), QStringLiteral("UVCCamera_Q71LZ"));
    }
}

void TestDeviceForm::emptyListDoesNothing()
{
    // With nothing to choose, Open keeps the button enabled, writes no file and asks for no
    // panels.
    make({}, {});
    QSignalSpy panels(m_form, &deviceForm::newCameraParaForm);
    openButton()->click();
    QVERIFY(openButton()->isEnabled());
    QVERIFY(!QFile::exists(QStringLiteral("./deviceForm.ini")));
    QVERIFY(waitPastTimers(kPanelsDelayMs));
    QCOMPARE(panels.count(), 0);
}

void TestDeviceForm::failedNetworkCameraStillRemembersChoice()
{
    g_listNetCameraName = QStringList{"N41(Net)"};
    make({"Q43"}, {0});
    QSignalSpy panels(m_form, &deviceForm::newCameraParaForm);
    // With no file, USB entries come before network ones, so entry 1 is the network camera.
    combo()->setCurrentIndex(1);
    openButton()->click();
    // The choice is remembered even though no camera became current.
    QCOMPARE(QSettings(QStringLiteral("./deviceForm.ini"), QSettings::IniFormat).value("LastCameraName").toString(),
             QStringLiteral("N41(Net)"));
    QVERIFY(!openButton()->isEnabled());
    QVERIFY(!MessagePassing::instance()->camera());
    QVERIFY(waitPastTimers(kPanelsDelayMs));
    QCOMPARE(panels.count(), 0);
}

void TestDeviceForm::badEntriesReportAndOpenNothing_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<bool>("deviceOpens");
    QTest::addColumn<bool>("becomesCurrent");
    // An unknown designation makes no camera. A device that fails to open still becomes current,
    // and panels are still requested.
    QTest::newRow("unknown designation") << "Q99" << true << false;
    QTest::newRow("device does not open") << "Q43" << false << true;
}

void TestDeviceForm::badEntriesReportAndOpenNothing()
{
    QFETCH(QString, designation);
    QFETCH(bool, deviceOpens);
    QFETCH(bool, becomesCurrent);
    RecordingDevice::s_bOpens = deviceOpens;
    // Language 1 gives English texts, so the box title reads Error.
    MessagePassing::instance()->setLanguage(1);
    make({designation}, {0});
    QSignalSpy panels(m_form, &deviceForm::newCameraParaForm);
    // Armed before the click, since the click blocks until the box is closed.
    closeNextMessageBox();
    openButton()->click();
    QVERIFY(m_strBoxText.startsWith(QStringLiteral("Error|")));
    QVERIFY(m_strBoxText.contains(designation));
    QCOMPARE(MessagePassing::instance()->camera() != nullptr, becomesCurrent);
    // The box came before the panels' delay was armed.
    QVERIFY(waitPastTimers(kPanelsDelayMs));
    QCOMPARE(panels.count(), becomesCurrent ? 1 : 0);
}

void TestDeviceForm::languageTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("open");
    QTest::newRow("0") << 0 << "相机：" << "打开";
    QTest::newRow("1") << 1 << "Camera:" << "Open";
    QTest::newRow("2") << 2 << "相機：" << "打開";
}

void TestDeviceForm::languageTexts()
{
    QFETCH(int, language);
    QFETCH(QString, name);
    QFETCH(QString, open);
    make({"Q43"}, {0});
    // Switches to another language first, so the texts must follow a change even for language 0,
    // which init already set.
    MessagePassing::instance()->setLanguage((language + 1) % 3);
    MessagePassing::instance()->setLanguage(language);
    QCOMPARE(m_form->findChild<QLabel*>(QStringLiteral("labName"))->text(), name);
    QCOMPARE(openButton()->text(), open);
}

void TestDeviceForm::scalesToSizeIndex()
{
    // Resolution type 20 picks the larger sizes, margins and a style sheet named after the type.
    g_nResolutionType = 20;
    QWidget parent;
    deviceForm form(&parent);
    QCOMPARE(form.size(), QSize(600, 100));
    auto* open = form.findChild<QToolButton*>(QStringLiteral("btnOpen"));
    QCOMPARE(open->maximumHeight(), 48);
    QCOMPARE(form.findChild<QComboBox*>(QStringLiteral("comboBox"))->minimumHeight(), 48);
    QCOMPARE(form.layout()->contentsMargins(), QMargins(0, 10, 0, 10));
    QCOMPARE(form.layout()->spacing(), 20);
    QVERIFY(open->styleSheet().contains(QStringLiteral("btnBG_20")));
}

void TestDeviceForm::infoPictureLimitedToWidth()
{
    QImage info(1200, 300, QImage::Format_RGB32);
    info.fill(Qt::darkCyan);
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("help"))));
    QVERIFY(info.save(m_folder->file(QStringLiteral("help/companyInfo.png"))));
    make({"Q43"}, {0});
    m_form->resize(800, m_form->height());
    auto* label = m_form->findChild<QLabel*>(QStringLiteral("labImg"));
    QTRY_VERIFY(label->pixmap() && !label->pixmap()->isNull());
    // The 1200 x 300 picture is shown 500 wide, and its area is limited to 500 / 4 = 125, keeping
    // the 4:1 shape.
    QCOMPARE(label->pixmap()->width(), 500);
    QCOMPARE(m_form->findChild<QWidget*>(QStringLiteral("widgetImg"))->maximumHeight(), 125);
}

void TestDeviceForm::hostileInfoPictureIsLeftOut_data()
{
    hostile::addColumns();
    hostile::addRows();
}

void TestDeviceForm::hostileInfoPictureIsLeftOut()
{
    QFETCH(QString, kind);
    // Read at every start: the chooser still comes up, without the picture.
    QVERIFY(hostile::make(kind, m_folder->file(QStringLiteral("help/companyInfo.png"))));
    // Measures memory growth across building the form, which must stay under the refusal bound.
    const hostile::PeakGrowth peak;
    make({"Q43"}, {0});
    QVERIFY2(peak.kib() < hostile::kRefusalPeakKiB, qPrintable(QString::number(peak.kib())));
    m_form->resize(800, m_form->height());
    QCoreApplication::processEvents();
    auto* label = m_form->findChild<QLabel*>(QStringLiteral("labImg"));
    QVERIFY(!label->pixmap() || label->pixmap()->isNull());
    // Without a picture its area shrinks to zero height.
    QTRY_COMPARE(m_form->findChild<QWidget*>(QStringLiteral("widgetImg"))->maximumHeight(), 0);
    // The chooser still lists its one entry.
    QCOMPARE(combo()->count(), 1);
}

QTEST_MAIN(TestDeviceForm)
#include "tst_deviceform.moc"
