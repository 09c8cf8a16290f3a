/*
 * Tests the about box: its texts in each of the three hub languages, which labels and buttons show
 * with and without a camera, the hardware version line read from an emulated camera's registers,
 * and how its geometry scales with g_nResolutionType. A camera comes from createUsbCamera while a
 * capture factory swaps in EmulatedCamera, which records itself so the test can preset the
 * firmware registers before the box reads them. The language and size index are process-wide, so
 * init and cleanup set them back to 0 and 10 around every case, and each case gets its own data
 * folder.
 */
#include "BaseCamera.h"
#include "Globals.h"
#include "InfoDialog.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"
#include "UsbCameraFactory.h"
#include "VirtualCaptureDevice.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The about box: texts per language, what is shown, scaling by size index.
class TestInfoDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_base.reset(); }
    void init();
    void cleanup();

    void textsPerLanguage_data();
    void textsPerLanguage();
    void firmwareLineForQ75AndQ57_data();
    void firmwareLineForQ75AndQ57();
    void scalesWithSizeIndex_data();
    void scalesWithSizeIndex();

private:
    std::unique_ptr<TestDataFolder> m_base;
    // A fresh folder for each case, made in init and dropped in cleanup.
    std::unique_ptr<TestDataFolder> m_folder;
};

namespace {
// The emulated camera the chooser would open, kept reachable so that a test
// can set its firmware version registers.
class EmulatedCamera : public VirtualCaptureDevice
{
public:
    // The model the next opened device emulates; set before the camera is created.
    static QString s_strDesignation;
    // The device last opened, kept because the factory builds it inside the camera where the test
    // can't reach it.
    static EmulatedCamera* s_pLast;
    bool open(int) override
    {
        // Recorded before the model opens, whatever the result.
        s_pLast = this;
        return openModel(s_strDesignation);
    }
};
QString EmulatedCamera::s_strDesignation;
EmulatedCamera* EmulatedCamera::s_pLast = nullptr;
} // namespace

void TestInfoDialog::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    MessagePassing::instance();
}

void TestInfoDialog::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // Size index 10 gives the box its base size of 530 by 185.
    g_nResolutionType = 10;
}

void TestInfoDialog::cleanup()
{
    // Language and size index are global, so later cases must not inherit what this one set.
    MessagePassing::instance()->setLanguage(0);
    g_nResolutionType = 10;
    m_folder.reset();
}

void TestInfoDialog::textsPerLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("soft");
    QTest::addColumn<QString>("compatible");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("web");
    QTest::newRow("0") << 0 << "软件版本：V2.0.0.60" << "兼容：Windows 7/8/10/11" << "编译：2025-04-11" << "帮助文档"
                       << "访问官网";
    QTest::newRow("1") << 1 << "Soft Version：V2.0.0.60" << "Compatible：Windows 7/8/10/11" << "Compile：2025-04-11"
                       << "Help Word" << "visit Official";
    QTest::newRow("2") << 2 << "軟件版本：V2.0.0.60" << "兼容：Windows 7/8/10/11" << "編譯：2025-04-11" << "幫助文檔"
                       << "訪問官網";
}

void TestInfoDialog::textsPerLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, soft);
    QFETCH(QString, compatible);
    QFETCH(QString, build);
    QFETCH(QString, help);
    QFETCH(QString, web);
    // Set before the box is built, so it takes the texts for this language from the start.
    MessagePassing::instance()->setLanguage(language);
    InfoDialog box;
    box.show();
    QCOMPARE(box.windowTitle(), QStringLiteral("ZELTORA"));
    QVERIFY(box.windowFlags() & Qt::WindowCloseButtonHint);
    // Only the close button: no minimise, maximise or help buttons.
    QVERIFY(!(box.windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
    const auto label = [&](const char* name) { return box.findChild<QLabel*>(QLatin1String(name)); };
    QCOMPARE(label("lab_03")->text(), soft);
    QCOMPARE(label("lab_04")->text(), compatible);
    QCOMPARE(label("lab_05")->text(), build);
    QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("btnHelp"))->text(), help);
    QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("btnWeb"))->text(), web);
    // No camera: only the three lines and the help button.
    QVERIFY(label("lab_03")->isVisible() && label("lab_04")->isVisible() && label("lab_05")->isVisible());
    QVERIFY(!label("lab_01")->isVisible() && !label("lab_02")->isVisible() && !label("labYing")->isVisible());
    QVERIFY(!box.findChild<QPushButton*>(QStringLiteral("btnWeb"))->isVisible());
    QVERIFY(label("labLogo")->pixmap() && !label("labLogo")->pixmap()->isNull());
    // Without the manual the help button does nothing.
    box.findChild<QPushButton*>(QStringLiteral("btnHelp"))->click();
}

void TestInfoDialog::firmwareLineForQ75AndQ57_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("line");
    QTest::newRow("Q75 english") << "Q75" << 1 << "Hard Version：V1.0.2.5";
    QTest::newRow("Q57 traditional") << "Q57" << 2 << "硬件版本：V1.0.2.5";
    // Other models get no hardware line, and the label stays hidden.
    QTest::newRow("Q71 none") << "Q71" << 0 << QString();
}

void TestInfoDialog::firmwareLineForQ75AndQ57()
{
    QFETCH(QString, designation);
    QFETCH(int, language);
    QFETCH(QString, line);
    EmulatedCamera::s_strDesignation = designation;
    // Makes the camera open an EmulatedCamera; cleared straight after so later cameras don't use
    // it.
    UVCCamera::setCaptureFactory([] { return std::make_unique<EmulatedCamera>(); });
    QObject parent;
    // Owned by the local parent and freed at the end of the case.
    UVCCamera* camera = createUsbCamera(designation, 0, &parent);
    UVCCamera::setCaptureFactory(nullptr);
    QVERIFY(camera && EmulatedCamera::s_pLast);
    // Registers 0xFD, 0xFC, 0xFB, 0xFA read 1, 0, 2, 5.
    const int values[] = {5, 2, 0, 1};
    for (int i = 0; i < 4; ++i)
        EmulatedCamera::s_pLast->presetRegister8(0xFA + i, values[i]);
    MessagePassing::instance()->setCamera(camera);
    MessagePassing::instance()->setLanguage(language);
    InfoDialog box;
    box.show();
    // Cleared right after show, so the version text must already have been read when the box was
    // shown.
    MessagePassing::instance()->setCamera(nullptr);
    auto* ying = box.findChild<QLabel*>(QStringLiteral("labYing"));
    // Shown exactly when a line is expected.
    QCOMPARE(ying->isVisible(), !line.isEmpty());
    if (!line.isEmpty())
        QCOMPARE(ying->text(), line);
}

void TestInfoDialog::scalesWithSizeIndex_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("logo");
    QTest::addColumn<QRect>("help");
    QTest::newRow("10") << 10 << QSize(530, 185) << QRect(20, 25, 100, 100) << QRect(400, 105, 120, 30);
    QTest::newRow("20") << 20 << QSize(1060, 370) << QRect(40, 50, 200, 200) << QRect(800, 210, 240, 60);
    // Everything scales by n/10: at 14, 530 × 1.4 = 742, 185 × 1.4 = 259, the logo is 140 and the
    // help button's x is 400 × 1.4 = 560.
    QTest::newRow("14") << 14 << QSize(742, 259) << QRect(28, 35, 140, 140) << QRect(560, 147, 168, 42);
}

void TestInfoDialog::scalesWithSizeIndex()
{
    QFETCH(int, n);
    QFETCH(QSize, size);
    QFETCH(QRect, logo);
    QFETCH(QRect, help);
    g_nResolutionType = n;
    InfoDialog box;
    QCOMPARE(box.size(), size);
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("labLogo"))->geometry(), logo);
    QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("btnHelp"))->geometry(), help);
    // The logo picture is scaled as well, so its width follows the label.
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("labLogo"))->pixmap()->width(), logo.width());
}

QTEST_MAIN(TestInfoDialog)
#include "tst_infodialog.moc"
