/*
 * Tests the camera parameter panel through the MessagePassing hub singleton. Before each test,
 * init makes a fresh data folder, a CallLogCamera whose store answers reads and whose read calls
 * raise the hub's refill signals, and a panel synced once; it then clears the log, so each test
 * sees only the calls it causes. Tests drive widgets by object name and check the logged calls,
 * their arguments and timestamps, or, on the ModelRig and NetRig cameras, the virtual device's
 * registers and stores. Timed chains (exposure read-back, auto-exposure ticks, reset steps,
 * set-file load steps) are checked against the panel's public interval constants with DueChecks
 * and log timestamps. Qt Test runs the slots in declaration order, with cleanup after each.
 */
#include "CameraParaForm.h"

#include "CallLogCamera.h"
#include "CaptureDevices.h"
#include "DueChecks.h"
#include "Globals.h"
#include "LensForm.h"
#include "LiveWindow.h"
#include "MessagePassing.h"
#include "ModalScript.h"
#include "ModelRig.h"
#include "TestDataFolder.h"
#include "UVCRegisterCamera.h"
#ifdef ZELTORA_NET_SIM
#include "NetRig.h"
#endif

#include <QButtonGroup>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Slider keys in key order and their widgets' name stems.
const QStringList kStems{"Exposure", "AEBest", "GlobalGain", "RedGain", "GreenGain",
                         "BlueGain", "Saturation", "Contrast", "Sharpen", "HDR"};
// Switch rows in the order of the layout strings below: mirror, flip, black and
// white, 3D noise reduction, exposure type, camera mode, purple fringe.
const QStringList kSwitchRows{"widgetMirr", "widgetFilp", "widgetBw", "widget3D",
                              "widgetLong", "widgetDerIvudi", "widget_RmPurple"};

// Splits on spaces and skips empty parts, so "" gives an empty list and "10 11" gives {10, 11}; a
// part that is not a number becomes 0 through toInt.
QList<int> keysOf(const char* text)
{
    QList<int> keys;
    for (const QString& k : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        keys << k.toInt();
    return keys;
}

// The stores the camera classes build, and the panel each one gives; a new
// camera class is one more row. layoutOfRealModels runs the real classes.
struct LayoutCase
{
    // Class name given to CallLogCamera, which the panel reads back through typeName; it is also
    // the data row's name.
    const char* typeName;
    const char* available;    // switch keys {1, 0}
    const char* unavailable;  // switch keys {0, 0}; switch keys in neither are missing
    // Slider keys 0 to 9 left out of the store, for example "4" drops GreenGain, the fifth stem in
    // kStems.
    const char* missingSliders;
    const char* rows;         // y/n per switch row, in kSwitchRows order
    // Whether the Restore button (btnReset) is shown for this class.
    bool reset;
};

// Position i of rows stands for switch key 10 + i, the same rule layoutOfRealModels applies to a
// real store: Q33's available "10 11 12 15 16" gives "yyynnyy". Row 8 (Q71) is the store init
// builds.
const LayoutCase kLayouts[] = {
    {"UVCCamera_Q31", "", "10 11 12 13 14", "", "nnnnnnn", false},
    {"UVCCamera_Q33", "10 11 12 15 16", "13 14", "", "yyynnyy", false},
    {"UVCCamera_Q41", "10 11 12 15 16", "13 14", "", "yyynnyy", false},
    {"UVCCamera_Q43", "10 11 12 14 15", "13", "", "yyynyyn", false},
    {"UVCCamera_Q47", "10 11 12 15 16", "13 14", "", "yyynnyy", false},
    {"UVCCamera_Q53", "10 11 12 15 16", "13 14", "", "yyynnyy", false},
    {"UVCCamera_Q57", "10 11 12 15 16", "13 14", "", "yyynnyy", true},
    {"UVCCamera_Q61", "10 11 12 15 16", "13 14", "", "yyynnyy", false},
    {"UVCCamera_Q71", "10 11 12 14", "13", "", "yyynynn", true},
    {"UVCCamera_Q71LZ", "10 11 12 15 16", "13 14", "", "yyynnyy", true},
    {"UVCCamera_Q73", "10 11 12", "13 14", "", "yyynnnn", true},
    {"UVCCamera_Q75", "10 11 12 14 15", "13", "", "yyynyyn", true},
    {"NetCamera_N21", "10 11", "12 13 14", "", "yynnnnn", false},
    {"NetCamera_N25", "10 11 12 13", "14", "4", "yyyynnn", false},
    {"NetCamera_N27", "10 11 12", "13 14", "", "yyynnnn", false},
    {"NetCamera_N41", "10 11 14", "12 13", "", "yynnynn", false},
    {"NetCamera_N61", "10 11 12", "13 14", "", "yyynnnn", false},
    {"NetCamera_N63", "10 11 12", "13 14", "", "yyynnnn", false},
    {"NetCamera_N67", "10 11 12", "13 14", "", "yyynnnn", false},
    {"NetCamera_Q71", "10 11 12 14", "13", "", "yyynynn", false},
    {"NetCamera_Q73", "10 11 12 14", "13", "", "yyynynn", false},
};

// Each entry is {minimum, maximum, value}, as qBound in layoutOfRealModels reads it; switch
// entries are {available, value}. Example: Q31 gets keys 0 to 9 at {0, 1000, 100}, keys 10 to 14
// at {0, 0} and no key 15 or 16, so every switch row is hidden.
QMap<int, QList<int>> storeOf(const LayoutCase& c)
{
    QMap<int, QList<int>> store;
    const QList<int> missing = keysOf(c.missingSliders);
    for (int key = 0; key <= 9; ++key) {
        if (!missing.contains(key))
            store.insert(key, {0, 1000, 100});
    }
    for (int key : keysOf(c.available))
        store.insert(key, {1, 0});
    for (int key : keysOf(c.unavailable))
        store.insert(key, {0, 0});
    return store;
}

// Each designation builds a ModelRig whose camera reports "UVCCamera_" plus the designation.
const QStringList kUsbDesignations{"Q31", "Q33", "Q41", "Q43", "Q47", "Q53",
                                   "Q57", "Q61", "Q71", "Q71LZ", "Q73", "Q75"};

#ifdef ZELTORA_NET_SIM
// Every network model on the simulated SDK, in list order.
const QByteArray kNetCameras = "N41@127.0.0.2,N21@127.0.0.3,N67@127.0.0.4,N61@127.0.0.5,N63@127.0.0.6,"
                               "N27@127.0.0.7,N25@127.0.0.8,Q73@127.0.0.9,Q71@127.0.0.10";
// Same order as kNetCameras, so indexOf gives the position NetRig::open takes.
const QStringList kNetDesignations{"N41", "N21", "N67", "N61", "N63", "N27", "N25", "Q73", "Q71"};
#endif

} // namespace

// The camera parameter panel against a camera that logs its calls and against
// the USB models on the virtual camera's register file.
class TestCameraParaForm : public QObject
{
    Q_OBJECT

private slots:
    // init builds the default Q71 fixture and cleanup tears it down around every test slot.
    void init();
    void cleanup();

    void textsInEveryLanguage_data();
    void textsInEveryLanguage();
    void scalesWithTheSizeIndex_data();
    void scalesWithTheSizeIndex();

    void slidersSendAtOnce();
    void minusAndPlusStep_data();
    void minusAndPlusStep();
    void switchSentOnlyWhenItChanges_data();
    void switchSentOnlyWhenItChanges();
    void exposureTypeReRangesThenReadsBack();
    void layoutByStore_data();
    void layoutByStore();
    void layoutOfRealModels_data();
    void layoutOfRealModels();
    void refillSendsNothingAndChecksFromTheStore();
    void damagedStoreEntries();
    void realModelReceivesEveryControl();

    void firstRefillUsesTheCheckedExposureType();
    void partialRefills();
    void autoExposureLock();
    void resetChain_data();
    void resetChain();
    void resetOnTheRealQ71_data();
    void resetOnTheRealQ71();

    void setFileLayout();
    void loadStepsAreTimed();
    void loadSendsOnlyChanges();
    void badSetFiles_data();
    void badSetFiles();
    void missingSetShowsTheError();
    void secondLoadReplacesTheFirst();
    void unsafeNamesTouchNoFile_data();
    void unsafeNamesTouchNoFile();
    void failedSaveShowsTheError();
    void setsOnTheRealModel();

    void noCameraNoAction();
    void wholeWindowOnTheVirtualQ71LZ();

private:
    // Looks a child up by type and object name; on a miss it warns with the name and returns null,
    // so the failure shows up where the pointer is used.
    template <class T>
    T* w(const QString& name) const
    {
        T* found = m_panel->findChild<T*>(name);
        if (!found)
            qWarning() << "no widget" << name;
        return found;
    }
    // Key 3 gives "RedGainSlider"; keys outside 0 to 9 fail in kStems.at.
    QSlider* slider(int key) const { return w<QSlider>(kStems.at(key) + QStringLiteral("Slider")); }
    // Key 3 gives "RedGainEdit", the read-only text field beside the slider.
    QLineEdit* field(int key) const { return w<QLineEdit>(kStems.at(key) + QStringLiteral("Edit")); }
    // A call-log camera that answers the reads as the cameras do: by raising
    // the hub's signal.
    CallLogCamera* newCamera(const QString& typeName, const QMap<int, QList<int>>& store);
    // Replaces the panel and runs its first sync; callers that need a clean log clear it
    // afterwards.
    void newPanel();
    // One 'y' or 'n' per switch row, in kSwitchRows order.
    QString shownRows() const;
    // Reads a file under the test's data folder as UTF-8.
    QString rawText(const QString& file) const;

    // Per-test folder that set files are written to and read from; reset in cleanup.
    std::unique_ptr<TestDataFolder> m_data;
    // Process-wide singleton: state set on it outlives a test unless cleanup resets it.
    MessagePassing* m_hub = nullptr;
    // Owned here; the hub keeps only a raw pointer, so cleanup takes it from the hub before
    // destroying it.
    std::unique_ptr<CallLogCamera> m_camera;
    // Owned and deleted by newPanel and cleanup, except while wholeWindowOnTheVirtualQ71LZ borrows
    // the window's panel and nulls it before the window goes.
    CameraParaForm* m_panel = nullptr;
};

// The lambdas capture the hub pointer, not this, and raise the hub signal inside the logged call,
// so a panel refill runs synchronously within readAllParams, syncExposure or syncRGBGain.
CallLogCamera* TestCameraParaForm::newCamera(const QString& typeName, const QMap<int, QList<int>>& store)
{
    m_camera = std::make_unique<CallLogCamera>(typeName);
    // The store is copied; tests later edit m_camera->m_mapParams directly to change what the next
    // read returns.
    m_camera->m_mapParams = store;
    MessagePassing* hub = m_hub;
    m_camera->onCall("readAllParams", [hub](const QVariantList&) { hub->emitInitImgEffect(); });
    m_camera->onCall("syncExposure", [hub](const QVariantList&) { hub->emitSyncExposure(); });
    m_camera->onCall("syncRGBGain", [hub](const QVariantList&) { hub->emitSyncRGBGain(); });
    // From here the panel's calls reach the new camera through the hub.
    m_hub->setCamera(m_camera.get());
    return m_camera.get();
}

// Deleting first keeps only one panel connected to the hub's signals; syncOnce does the first read
// and refill, which the camera answers from its store.
void TestCameraParaForm::newPanel()
{
    delete m_panel;
    m_panel = new CameraParaForm;
    m_panel->syncOnce();
}

// Size index 10 makes every scaled size equal its base value (see scalesWithTheSizeIndex);
// language 1 is English, by the text table.
void TestCameraParaForm::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
    g_nResolutionType = 10;
    m_hub->setLanguage(1);
    m_hub->setAEState(false);
    // A Q71 as its store reads, in long exposure.
    QMap<int, QList<int>> store = storeOf(kLayouts[8]);
    // Key 14 as {1, 1} checks long exposure, the state firstRefillUsesTheCheckedExposureType and
    // slidersSendAtOnce rely on.
    store.insert(14, {1, 1});
    newCamera(QStringLiteral("UVCCamera_Q71"), store);
    newPanel();
    // Everything the build and first refill called is dropped, so counts in the tests start at
    // zero.
    m_camera->clear();
}

// The panel goes before the camera it calls, and the hub is pointed away before the camera is
// destroyed; auto exposure is switched off here because its timer state lives in the hub across
// tests.
void TestCameraParaForm::cleanup()
{
    delete m_panel;
    m_panel = nullptr;
    m_hub->setCamera(nullptr);
    m_camera.reset();
    m_hub->setAEState(false);
    m_data.reset();
}

// isVisibleTo answers for a panel that was never shown, as in layoutByStore.
QString TestCameraParaForm::shownRows() const
{
    QString rows;
    for (const QString& name : kSwitchRows)
        rows += m_panel->findChild<QWidget*>(name)->isVisibleTo(m_panel) ? QLatin1Char('y') : QLatin1Char('n');
    return rows;
}

// An empty string means the file could not be opened.
QString TestCameraParaForm::rawText(const QString& file) const
{
    QFile f(m_data->file(file));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// ---- form ----

void TestCameraParaForm::textsInEveryLanguage_data()
{
    // Indices 7 and -1 are outside the three languages; their rows expect the texts of column 0.
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("shown");
    QTest::newRow("Simplified Chinese") << 0 << 0;
    QTest::newRow("English") << 1 << 1;
    QTest::newRow("Traditional Chinese") << 2 << 2;
    QTest::newRow("index 7 shows the first") << 7 << 0;
    QTest::newRow("index -1 shows the first") << -1 << 0;
}

void TestCameraParaForm::textsInEveryLanguage()
{
    QFETCH(int, language);
    QFETCH(int, shown);
    // Each widget of the table, its three texts.
    const QList<QPair<QString, QStringList>> table{
        {"label_3", {"曝光值", "Exposure", "曝光值"}},       {"label_4", {"最佳亮度", "AE Light", "最佳亮度"}},
        {"label_5", {"增益", "Gain", "增益"}},               {"label_6", {"红增益", "R Gain", "紅增益"}},
        {"labelGreen", {"绿增益", "G Gain", "綠增益"}},      {"label_7", {"蓝增益", "B Gain", "藍增益"}},
        {"label_8", {"饱和度", "Saturation", "飽和度"}},     {"label_9", {"对比度", "Contrast", "對比度"}},
        {"label_10", {"清晰度", "Sharpness", "清晰度"}},     {"label_11", {"消反光", "HDR", "消反光"}},
        {"labMirr", {"水平翻转", "Horizontal", "水平翻轉"}}, {"labFilp", {"垂直翻转", "Vertical", "垂直翻轉"}},
        {"labBwMode", {"黑白模式", "BW Mode", "黑白模式"}},  {"lab3DNR", {"3D去噪", "3D NR", "3D去噪"}},
        {"labExposure", {"曝光", "Exp Type", "曝光"}},       {"labRmPurple", {"去紫边", "Rm Purple", "去紫邊"}},
        {"labCamMode", {"相机模式", "Mode", "相機模式"}},    {"rbtnMirrSetOpen", {"开", "Open", "開"}},
        {"rbtnFilpSetOpen", {"开", "Open", "開"}},           {"rbtnBwModeOpen", {"开", "Open", "開"}},
        {"rbtn3dOpen", {"开", "Open", "開"}},                {"rbtnRmPurpleOpen", {"开", "Open", "開"}},
        {"rbtnMirrSetClose", {"关", "Close", "關"}},         {"rbtnFilpSetClose", {"关", "Close", "關"}},
        {"rbtnBwModeClose", {"关", "Close", "關"}},          {"rbtn3dClose", {"关", "Close", "關"}},
        {"rbtnRmPurpleClose", {"关", "Close", "關"}},        {"rbtnLongExposure", {"长曝光", "Long", "長曝光"}},
        {"rbtnShortExposure", {"短曝光", "Short", "短曝光"}}, {"rbtDanTong", {"体式金相", "Meta", "體式金相"}},
        {"rbtnDerIvudi", {"金相", "Meta", "金相"}},          {"rbtShengWu", {"生物", "Living", "生物"}},
        {"btnSync", {"同步参数", "Sync", "同步參數"}},       {"btnArgs", {"参数模版", "Template", "參數模板"}},
        {"btnReset", {"恢复出厂设置", "Restore", "恢復出廠設置"}}};
    // Guards the positions 16 (labCamMode) and 29 (rbtDanTong) used after newPanel.
    QCOMPARE(table.size(), 35);
    // Switching the language on a live panel must retranslate every row below without rebuilding.
    m_hub->setLanguage(language);
    for (const auto& row : table) {
        QWidget* widget = m_panel->findChild<QWidget*>(row.first);
        QVERIFY2(widget, qPrintable(row.first));
        // Anything that is not a QLabel is taken as a button; a widget of another type would fail
        // the cast.
        const QString text = qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                                           : qobject_cast<QAbstractButton*>(widget)->text();
        QCOMPARE(text, row.second.at(shown));
    }
    // A panel built in this language shows it at once, the form's own texts never.
    newPanel();
    QCOMPARE(w<QLabel>("labCamMode")->text(), table.at(16).second.at(shown));
    QCOMPARE(w<QRadioButton>("rbtDanTong")->text(), table.at(29).second.at(shown));
    QCOMPARE(m_panel->windowTitle(), QStringLiteral("Form"));
}

void TestCameraParaForm::scalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("sizeIndex");
    for (int n : {10, 12, 14, 16, 18, 20})
        QTest::addRow("size index %d", n) << n;
}

// s(v) is v * index / 10 truncated: index 14 turns 30 into 42, index 12 turns 23 into 27 (27.6 cut
// down).
void TestCameraParaForm::scalesWithTheSizeIndex()
{
    QFETCH(int, sizeIndex);
    g_nResolutionType = sizeIndex;
    newPanel();
    const auto s = [sizeIndex](int v) { return int(float(v * sizeIndex) * 0.1f); };
    QCOMPARE(m_panel->size(), QSize(s(274), s(890)));
    for (int row = 0; row < 20; ++row) {
        // Rows widget_00 to widget_19 come in pairs per slider key; even rows scale from 30 and
        // odd rows from 23.
        auto* widget = w<QWidget>(QStringLiteral("widget_%1").arg(row, 2, 10, QLatin1Char('0')));
        QVERIFY(widget);
        const int height = row % 2 == 0 ? s(30) : s(23);
        QCOMPARE(widget->minimumHeight(), height);
        QCOMPARE(widget->maximumHeight(), height);
    }
    if (sizeIndex == 14)
        QCOMPARE(w<QWidget>("widget_00")->maximumHeight(), 42);
    for (const QString& name : kSwitchRows)
        QCOMPARE(w<QWidget>(name)->maximumHeight(), s(40));
    QCOMPARE(w<QWidget>("widget")->maximumHeight(), s(80));
    QCOMPARE(w<QWidget>("widget_01")->layout()->spacing(), s(10));
    QCOMPARE(w<QWidget>("widget_01")->layout()->contentsMargins().left(), s(10));
    for (int key = 0; key < 10; ++key) {
        QCOMPARE(field(key)->maximumWidth(), s(100));
        QCOMPARE(field(key)->maximumHeight(), s(24));
        QVERIFY(field(key)->isReadOnly());
        QCOMPARE(slider(key)->maximumHeight(), s(20));
        QCOMPARE(slider(key)->focusPolicy(), Qt::NoFocus);
        for (const QString& kind : {QStringLiteral("Sub"), QStringLiteral("Add")}) {
            auto* button = w<QToolButton>(kStems.at(key) + kind);
            QCOMPARE(button->maximumSize(), QSize(s(23), s(23)));
            QCOMPARE(button->iconSize(), QSize(s(23), s(23)));
            QCOMPARE(button->text(), QString());
            QVERIFY(!button->icon().isNull());
            // Checks that a minus and plus icon resource exists for every size index tested.
            QVERIFY(!QPixmap(QStringLiteral(":/res/btn%1_%2.png").arg(kind).arg(sizeIndex)).isNull());
        }
    }
    for (const char* name : {"btnReset", "btnSync", "btnArgs"}) {
        QCOMPARE(w<QToolButton>(name)->maximumHeight(), s(24));
        QCOMPARE(w<QToolButton>(name)->styleSheet(), m_hub->toolButtonStyle());
    }
    QCOMPARE(w<QRadioButton>("rbtnMirrSetOpen")->styleSheet(), m_hub->radioButtonStyle());
    QCOMPARE(field(3)->styleSheet(), m_hub->lineEditStyle());
    QCOMPARE(slider(3)->styleSheet(), m_hub->sliderStyle());
    QCOMPARE(slider(0)->palette().color(QPalette::Active, QPalette::Highlight), QColor(255, 153, 255));
    QCOMPARE(slider(0)->palette().color(QPalette::Disabled, QPalette::Link), QColor(255, 255, 216));
}

// ---- sliders, minus and plus ----

void TestCameraParaForm::slidersSendAtOnce()
{
    // A slider move sends its key and position at once through setParam and writes the number into
    // the field.
    slider(3)->setValue(300);
    QCOMPARE(field(3)->text(), QStringLiteral("300"));
    QCOMPARE(m_camera->last("setParam").args, (QVariantList{3, 300}));

    // The exposure goes through the camera's text with apply, on the scale
    // the exposure type shows; never through setParam.
    m_camera->clear();
    // The stub's return value is what the exposure field shows.
    m_camera->setResult("exposureToText", QStringLiteral("1.5ms"));
    QVERIFY(w<QRadioButton>("rbtnLongExposure")->isChecked());
    slider(0)->setValue(120);
    QCOMPARE(m_camera->names(), QStringList{"exposureToText"});
    // Arguments are {slider index, long scale, apply}; long is true because init's store checks
    // long exposure.
    QCOMPARE(m_camera->last("exposureToText").args, (QVariantList{120, true, true}));
    QCOMPARE(field(0)->text(), QStringLiteral("1.5ms"));
    // setChecked changes the scale used for the next move; the following check shows the second
    // argument turning false.
    w<QRadioButton>("rbtnShortExposure")->setChecked(true);
    slider(0)->setValue(121);
    QCOMPARE(m_camera->last("exposureToText").args, (QVariantList{121, false, true}));
    QCOMPARE(m_camera->count("setParam"), 0);
}

void TestCameraParaForm::minusAndPlusStep_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("step");
    // Button ids come in minus/plus pairs, one pair per key in this order, with GreenGain (4)
    // last: id 9 is keys[4] = 5, BlueGain, with step +1.
    const int keys[10] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 4};
    for (int id = 0; id < 20; ++id)
        QTest::addRow("id %d", id) << id << keys[id / 2] << (id % 2 == 0 ? -1 : 1);
}

void TestCameraParaForm::minusAndPlusStep()
{
    QFETCH(int, id);
    QFETCH(int, key);
    QFETCH(int, step);
    QAbstractButton* button = nullptr;
    // The minus and plus buttons share the one group with 20 buttons.
    for (QButtonGroup* g : m_panel->findChildren<QButtonGroup*>()) {
        if (g->buttons().size() == 20)
            button = g->button(id);
    }
    QVERIFY(button);
    QCOMPARE(button->objectName(), kStems.at(key) + (step < 0 ? QStringLiteral("Sub") : QStringLiteral("Add")));

    QSlider* s = slider(key);
    const int before = s->value();
    button->click();
    QCOMPARE(s->value(), before + step);
    // The exposure key logs exposureToText rather than setParam, as slidersSendAtOnce shows.
    QCOMPARE(m_camera->count(key == 0 ? "exposureToText" : "setParam"), 1);
    if (key != 0)
        QCOMPARE(m_camera->last("setParam").args, (QVariantList{key, before + step}));

    // At the limit nothing moves and nothing is sent.
    s->setValue(step < 0 ? s->minimum() : s->maximum());
    m_camera->clear();
    button->click();
    QCOMPARE(s->value(), step < 0 ? s->minimum() : s->maximum());
    QCOMPARE(m_camera->names(), QStringList());
}

// ---- switches and layout ----

void TestCameraParaForm::switchSentOnlyWhenItChanges_data()
{
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("operation");
    QTest::newRow("mirror") << "rbtnMirrSetOpen" << "rbtnMirrSetClose" << "setMirr";
    QTest::newRow("flip") << "rbtnFilpSetOpen" << "rbtnFilpSetClose" << "setFilp";
    QTest::newRow("black and white") << "rbtnBwModeOpen" << "rbtnBwModeClose" << "setBwMode";
    QTest::newRow("3D noise reduction") << "rbtn3dOpen" << "rbtn3dClose" << "set3DNR";
    QTest::newRow("purple fringe") << "rbtnRmPurpleOpen" << "rbtnRmPurpleClose" << "setRmPurple";
    QTest::newRow("camera mode") << "rbtShengWu" << "rbtDanTong" << "setCamMode";
}

void TestCameraParaForm::switchSentOnlyWhenItChanges()
{
    QFETCH(QString, on);
    QFETCH(QString, off);
    QFETCH(QString, operation);
    // The camera mode's "on" choice (rbtShengWu) sends 2; every other switch sends 1.
    const int onValue = operation == QLatin1String("setCamMode") ? 2 : 1;
    // The first click checks the button and sends; the next two land on the already checked button
    // and must send nothing, so the count stays 1.
    QTest::mouseClick(w<QRadioButton>(on), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(w<QRadioButton>(on), Qt::LeftButton, {}, QPoint(5, 5));
    w<QRadioButton>(on)->click();
    QCOMPARE(m_camera->callsTo(operation).size(), 1);
    QCOMPARE(m_camera->last(operation).args, QVariantList{onValue});
    w<QRadioButton>(off)->click();
    QCOMPARE(m_camera->last(operation).args, QVariantList{0});
    QCOMPARE(m_camera->callsTo(operation).size(), 2);

    // After Sync the last sent value is unknown: the same choice goes again.
    w<QToolButton>("btnSync")->click();
    QCOMPARE(m_camera->count("readAllParams"), 1);
    w<QRadioButton>(off)->click();
    QCOMPARE(m_camera->callsTo(operation).size(), 3);
    QCOMPARE(m_camera->last(operation).args, QVariantList{0});
}

void TestCameraParaForm::exposureTypeReRangesThenReadsBack()
{
    m_panel->show();
    // The short click's own read-back is awaited first so it cannot be counted as the long
    // click's.
    w<QRadioButton>("rbtnShortExposure")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_camera->count("syncExposure") == 1, 3000);
    m_camera->clear();
    // The value the long click's read-back will find in the store.
    m_camera->m_mapParams[0] = {0, 1000, 345};
    w<QRadioButton>("rbtnLongExposure")->click();
    // Read back a second after the change, when due, never before.
    DueChecks due;
    due.at("read back", CameraParaForm::kExposureReadBackMs, [this] { return m_camera->count("syncExposure") == 1; });
    // Only these two calls happen synchronously in the click; the read-back comes later from a
    // timer.
    QCOMPARE(m_camera->names(), (QStringList{"setExposureType", "setLongExposureSliderRange"}));
    QCOMPARE(m_camera->first("setExposureType").args, QVariantList{1});
    QCOMPARE(m_camera->first("setLongExposureSliderRange").args.at(1), QVariant(true));

    QTRY_VERIFY_WITH_TIMEOUT(m_camera->count("syncExposure") == 1 && due.allFired(), 30000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(", ")));
    // Elapsed time between the logged setExposureType and syncExposure, which must not be shorter
    // than the read-back delay.
    const double after = m_camera->msBetween("setExposureType", "syncExposure");
    QVERIFY2(after >= CameraParaForm::kExposureReadBackMs, qPrintable(QStringLiteral("%1 ms").arg(after)));
    // The read-back repositions the slider on the long scale, sending nothing.
    QCOMPARE(slider(0)->value(), 345);
    // The read-back maps the stored exposure to an index and shows its text with apply false, so
    // the sensor is not written.
    QCOMPARE(m_camera->last("exposureToIndex").args, (QVariantList{345, true}));
    QCOMPARE(m_camera->last("exposureToText").args, (QVariantList{345, true, false}));
    QCOMPARE(m_camera->count("setParam"), 0);

    // Two changes within the second: two read-backs.
    m_camera->clear();
    // Each click schedules its own read-back; the second does not replace the first.
    w<QRadioButton>("rbtnShortExposure")->click();
    w<QRadioButton>("rbtnLongExposure")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_camera->count("syncExposure") == 2, 3000);
}

void TestCameraParaForm::layoutByStore_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kLayouts)); ++i)
        QTest::newRow(kLayouts[i].typeName) << i;
}

// Builds a panel per table row on the stub camera and checks visibility against the row's store.
void TestCameraParaForm::layoutByStore()
{
    QFETCH(int, row);
    const LayoutCase& c = kLayouts[row];
    newCamera(QString::fromLatin1(c.typeName), storeOf(c));
    newPanel();
    QCOMPARE(shownRows(), QString::fromLatin1(c.rows));
    QCOMPARE(w<QToolButton>("btnReset")->isVisibleTo(m_panel), c.reset);
    // The hidden metallographic choice stays hidden on the stub unless hasShortExposure answers
    // true (see refillSendsNothingAndChecksFromTheStore).
    QVERIFY(!w<QRadioButton>("rbtnDerIvudi")->isVisibleTo(m_panel));
    const QList<int> missing = keysOf(c.missingSliders);
    for (int key = 0; key < 10; ++key) {
        QCOMPARE(slider(key)->isVisibleTo(m_panel), !missing.contains(key));
        QCOMPARE(field(key)->isVisibleTo(m_panel), !missing.contains(key));
    }
    // Nothing was sent by building and filling the panel.
    for (const char* op : {"setParam", "setMirr", "setFilp", "setBwMode", "set3DNR", "setExposureType", "setCamMode",
                           "setRmPurple"})
        QCOMPARE(m_camera->count(op), 0);
    // If the exposure text was asked for during the build, it was only shown, with apply false.
    QVERIFY(m_camera->callsTo("exposureToText").isEmpty()
            || !m_camera->last("exposureToText").args.at(2).toBool());

    // Rows never come back, even when a later read offers the parameter.
    for (int key = 10; key <= 16; ++key)
        m_camera->m_mapParams.insert(key, {1, 0});
    m_camera->m_mapParams.insert(4, {0, 1000, 5});
    w<QToolButton>("btnSync")->click();
    QCOMPARE(shownRows(), QString::fromLatin1(c.rows));
    QCOMPARE(slider(4)->isVisibleTo(m_panel), !missing.contains(4));
}

void TestCameraParaForm::layoutOfRealModels_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("designation");
    QTest::addColumn<bool>("reset");
    // The five USB designations whose rows expect Restore; every network row expects it hidden.
    const QStringList resettable{"Q71", "Q75", "Q73", "Q71LZ", "Q57"};
    for (const QString& d : kUsbDesignations)
        QTest::addRow("UVCCamera_%s", qPrintable(d)) << false << d << resettable.contains(d);
#ifdef ZELTORA_NET_SIM
    for (const QString& d : kNetDesignations)
        QTest::addRow("NetCamera_%s", qPrintable(d)) << true << d << false;
#endif
}

// Opens a real camera class on its rig and checks that the panel follows the store that class
// builds.
void TestCameraParaForm::layoutOfRealModels()
{
    QFETCH(bool, network);
    QFETCH(QString, designation);
    QFETCH(bool, reset);
    std::unique_ptr<ModelRig> usb;
    BaseCamera* camera = nullptr;
#ifdef ZELTORA_NET_SIM
    std::unique_ptr<NetRig> net;
    if (network) {
        net = std::make_unique<NetRig>();
        camera = net->open(kNetCameras, kNetDesignations.indexOf(designation));
    }
#endif
    if (!network) {
        usb = std::make_unique<ModelRig>(designation);
        // Reads the rig's registers so the store holds the model's real values before the panel
        // reads it.
        usb->camera->initAfterOpen();
        camera = usb->camera.get();
    }
    QVERIFY(camera);
    QCOMPARE(camera->typeName(), QString(QLatin1String(network ? "NetCamera_" : "UVCCamera_") + designation));
    m_hub->setCamera(camera);
    newPanel();
    QString expected;
    // Same rule the panel is checked against: an entry of two or more items whose first is nonzero
    // makes a shown row.
    for (int key : {10, 11, 12, 13, 14, 15, 16}) {
        const QList<int> entry = camera->getParamList(key);
        expected += entry.size() >= 2 && entry.at(0) != 0 ? QLatin1Char('y') : QLatin1Char('n');
    }
    QCOMPARE(shownRows(), expected);
    for (int key = 0; key < 10; ++key)
        QCOMPARE(slider(key)->isVisibleTo(m_panel), camera->getParamList(key).size() >= 3);
    // The network classes build their stores as the table has them.
    for (const LayoutCase& c : kLayouts) {
        if (network && camera->typeName() == QLatin1String(c.typeName)) {
            QCOMPARE(shownRows(), QString::fromLatin1(c.rows));
            for (int key : keysOf(c.missingSliders))
                QVERIFY(!slider(key)->isVisibleTo(m_panel));
        }
    }
    QCOMPARE(w<QToolButton>("btnReset")->isVisibleTo(m_panel), reset);
    // The sliders show the camera's registers as read.
    for (int key = 1; key < 10; ++key) {
        const QList<int> entry = camera->getParamList(key);
        if (entry.size() < 3)
            continue;
        // Value is the stored position clamped to [minimum, maximum], for example {0, 1000, 1200}
        // shows 1000.
        QCOMPARE(slider(key)->value(), qBound(entry.at(0), entry.at(2), entry.at(1)));
        QCOMPARE(field(key)->text(), QString::number(slider(key)->value()));
    }
    // Key 0 is skipped above because its field shows the camera's exposure text, not the position.
    QVERIFY(!field(0)->text().isEmpty());
    // The panel and the hub's pointer go before the rigs are destroyed at the end of scope;
    // m_panel is nulled so cleanup does not delete it again.
    m_hub->setCamera(nullptr);
    delete m_panel;
    m_panel = nullptr;
}

void TestCameraParaForm::refillSendsNothingAndChecksFromTheStore()
{
    // Q71 store with mirror, flip, long exposure, purple and mode on, and black and white off.
    QMap<int, QList<int>> store = storeOf(kLayouts[8]);
    store.insert(10, {1, 1});
    store.insert(11, {1, 1});
    store.insert(12, {1, 0});
    store.insert(14, {1, 1});
    store.insert(15, {1, 1});
    // A stored value of 5 checks Open for purple fringe as 1 does.
    store.insert(16, {1, 5});
    store.insert(2, {0, 80, 33});
    newCamera(QStringLiteral("UVCCamera_Q71"), store);
    newPanel();
    QVERIFY(w<QRadioButton>("rbtnMirrSetOpen")->isChecked());
    QVERIFY(w<QRadioButton>("rbtnFilpSetOpen")->isChecked());
    QVERIFY(w<QRadioButton>("rbtnBwModeClose")->isChecked());
    QVERIFY(w<QRadioButton>("rbtnLongExposure")->isChecked());
    QVERIFY(w<QRadioButton>("rbtnRmPurpleOpen")->isChecked());
    // Mode 1 checks the hidden metallographic choice; neither visible one is checked.
    QVERIFY(w<QRadioButton>("rbtnDerIvudi")->isChecked());
    QVERIFY(!w<QRadioButton>("rbtnDerIvudi")->isVisibleTo(m_panel));
    QVERIFY(!w<QRadioButton>("rbtDanTong")->isChecked());
    QVERIFY(!w<QRadioButton>("rbtShengWu")->isChecked());
    // The refill takes the range from the store as well as the position: {0, 80, 33}.
    QCOMPARE(slider(2)->maximum(), 80);
    QCOMPARE(slider(2)->value(), 33);
    QCOMPARE(field(2)->text(), QStringLiteral("33"));
    const QStringList sent{"setParam", "setMirr", "setFilp", "setBwMode", "set3DNR", "setExposureType", "setCamMode",
                           "setRmPurple"};
    for (const QString& op : sent)
        QCOMPARE(m_camera->count(op), 0);

    // A camera that offers the metallographic mode shows its choice.
    m_camera->setResult("hasShortExposure", true);
    w<QToolButton>("btnSync")->click();
    QVERIFY(w<QRadioButton>("rbtnDerIvudi")->isVisibleTo(m_panel));
    for (const QString& op : sent)
        QCOMPARE(m_camera->count(op), 0);
}

void TestCameraParaForm::damagedStoreEntries()
{
    // Empty and short entries count as missing: rows hidden, nothing sent.
    QMap<int, QList<int>> store = storeOf(kLayouts[8]);
    store.insert(4, {});
    store.insert(6, {0, 10});
    // {1} has one item, too few for a switch; {} for key 15 hides the camera mode row.
    store.insert(10, {1});
    store.insert(15, {});
    newCamera(QStringLiteral("UVCCamera_Q71"), store);
    newPanel();
    QVERIFY(!slider(4)->isVisibleTo(m_panel));
    QVERIFY(!field(4)->isVisibleTo(m_panel));
    // widget_08/09 and widget_12 are the row pairs of keys 4 and 6, which are 2 * key and 2 * key
    // + 1.
    QVERIFY(!w<QWidget>("widget_08")->isVisibleTo(m_panel));
    QVERIFY(!w<QWidget>("widget_09")->isVisibleTo(m_panel));
    QVERIFY(!w<QWidget>("widget_12")->isVisibleTo(m_panel));
    QCOMPARE(shownRows(), QStringLiteral("nyynynn"));
    m_camera->clear();
    // The hidden green slider never reaches the camera, from any side.
    slider(4)->setValue(500);
    w<QToolButton>("GreenGainAdd")->click();
    m_hub->emitSyncRGBGain();
    slider(4)->setValue(7);
    QCOMPARE(m_camera->count("setParam"), 0);
}

// Each control on a Q71LZ rig ends in the virtual device's register, checked after each change.
void TestCameraParaForm::realModelReceivesEveryControl()
{
    ModelRig rig(QStringLiteral("Q71LZ"));
    rig.camera->initAfterOpen();
    m_hub->setCamera(rig.camera.get());
    newPanel();
    VirtualCaptureDevice& device = rig.device->m_virtual;
    // Drops the sets made while opening so setsOf below sees only the exposure move.
    rig.device->m_listSets.clear();

    slider(3)->setValue(300);
    QCOMPARE(device.register12(0), 300);
    slider(2)->setValue(41);
    QCOMPARE(device.register8(0x00), 41);
    slider(9)->setValue(99);
    QCOMPARE(device.register8(0x04), 99);
    w<QToolButton>("SaturationAdd")->click();
    QCOMPARE(device.register8(0x02), slider(6)->value());
    w<QRadioButton>("rbtnBwModeOpen")->click();
    QCOMPARE(device.register8(0x06), 1);
    w<QRadioButton>("rbtnMirrSetOpen")->click();
    // Mirror is bit 0 of register 0x07, which flip shares (see resetOnTheRealQ71).
    QCOMPARE(device.register8(0x07) & 1, 1);
    w<QRadioButton>("rbtShengWu")->click();
    QCOMPARE(device.register8(0x0B), 2);
    w<QRadioButton>("rbtnRmPurpleOpen")->click();
    QCOMPARE(device.register8(0x0C), 1);

    rig.device->m_listSets.clear();
    slider(0)->setValue(100);
    // Short scale: 3 * index + 7 microseconds, on property 12.
    QCOMPARE(rig.device->setsOf(CaptureDevice::Saturation), QList<double>{307.0});
    QCOMPARE(field(0)->text(), QStringLiteral("307us"));
}

// ---- sync, reset, auto exposure ----

void TestCameraParaForm::firstRefillUsesTheCheckedExposureType()
{
    // Built hidden, as the main widget does, for a camera in long exposure.
    QVERIFY(!m_panel->isVisible());
    QVERIFY(w<QRadioButton>("rbtnLongExposure")->isChecked());
    newPanel();
    QVERIFY(m_camera->first("setLongExposureSliderRange").args.at(1).toBool());
    QVERIFY(m_camera->first("exposureToIndex").args.at(1).toBool());
    // 100 is storeOf's default value for key 0; apply is false, so the first refill writes nothing
    // to the sensor.
    QCOMPARE(m_camera->first("exposureToText").args, (QVariantList{100, true, false}));
    // The first drag uses the scale the slider already shows.
    m_camera->clear();
    slider(0)->setValue(150);
    QCOMPARE(m_camera->last("exposureToText").args, (QVariantList{150, true, true}));

    // syncOnce runs once only.
    m_camera->clear();
    // A second syncOnce on the same panel reads nothing.
    m_panel->syncOnce();
    QCOMPARE(m_camera->count("readAllParams"), 0);
}

void TestCameraParaForm::partialRefills()
{
    m_camera->m_mapParams[3] = {0, 1000, 11};
    m_camera->m_mapParams[4] = {0, 1000, 12};
    m_camera->m_mapParams[5] = {0, 1000, 13};
    m_camera->m_mapParams[2] = {0, 1000, 555};
    m_camera->m_mapParams[0] = {0, 1000, 77};
    // An RGB refill updates only keys 3, 4 and 5, reading the store for each.
    m_hub->emitSyncRGBGain();
    QCOMPARE(slider(3)->value(), 11);
    QCOMPARE(field(4)->text(), QStringLiteral("12"));
    QCOMPARE(slider(5)->value(), 13);
    QCOMPARE(slider(2)->value(), 100);  // only the colour gains
    QCOMPARE(slider(0)->value(), 100);
    m_hub->emitSyncExposure();
    QCOMPARE(slider(0)->value(), 77);
    QCOMPARE(m_camera->last("exposureToText").args, (QVariantList{77, true, false}));
    QCOMPARE(m_camera->count("setParam"), 0);

    // A key without an entry is skipped; ranges stay.
    m_camera->m_mapParams.remove(4);
    // A refill moves the position only: the maximum stays at 1000 while the value 900 is taken
    // from the store.
    m_camera->m_mapParams[3] = {0, 5, 900};
    m_hub->emitSyncRGBGain();
    QCOMPARE(slider(4)->value(), 12);
    QCOMPARE(slider(3)->maximum(), 1000);
    QCOMPARE(slider(3)->value(), 900);
    // A missing exposure entry leaves the slider where the last refill put it.
    m_camera->m_mapParams.remove(0);
    m_hub->emitSyncExposure();
    QCOMPARE(slider(0)->value(), 77);
    QCOMPARE(m_camera->count("setParam"), 0);
}

void TestCameraParaForm::autoExposureLock()
{
    const QStringList locked{"ExposureSlider", "ExposureAdd", "ExposureSub", "GlobalGainSlider", "GlobalGainAdd",
                             "GlobalGainSub"};
    // Noted before the timer starts: the checks below can be held up for
    // milliseconds on a busy machine, and the ticks are measured from here.
    m_camera->note("on");
    m_hub->setAEState(true);
    // A second switch-on must not start another timer; the second tick's timing checks that.
    m_hub->setAEState(true);  // twice on: still one timer
    // A tick when each period is due.
    DueChecks due;
    due.at("first tick", CameraParaForm::kAERefreshMs, [this] { return m_camera->count("syncExposure") >= 1; });
    due.after("first tick", "second tick", CameraParaForm::kAERefreshMs,
              [this] { return m_camera->count("syncExposure") >= 2; });
    for (const QString& name : locked)
        QVERIFY2(!w<QWidget>(name)->isEnabled(), qPrintable(name));
    // Only the exposure and global gain controls are locked; red gain and the template button stay
    // usable.
    QVERIFY(w<QWidget>("RedGainSlider")->isEnabled());
    QVERIFY(w<QWidget>("btnArgs")->isEnabled());
    // Each tick runs syncExposure, whose refill must bring this value into the slider.
    m_camera->m_mapParams[0] = {0, 1000, 432};
    QTRY_VERIFY_WITH_TIMEOUT(due.allFired(), 60000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(", ")));
    const QList<CallLogCamera::Call> ticks = m_camera->callsTo("syncExposure");
    const double first = (ticks.at(0).nsecs - m_camera->first("on").nsecs) / 1e6;
    const double second = (ticks.at(1).nsecs - m_camera->first("on").nsecs) / 1e6;
    // One timer, though switched on twice: the ticks are a period apart, the
    // second never before two periods (a late first tick may bring it closer
    // to the first: a repeating timer keeps its beat).
    const QString text = QStringLiteral("first %1 ms, second %2 ms").arg(first).arg(second);
    // One millisecond of slack for timer rounding.
    QVERIFY2(first >= CameraParaForm::kAERefreshMs - 1, qPrintable(text));
    QVERIFY2(second >= 2 * CameraParaForm::kAERefreshMs - 1, qPrintable(text));
    QCOMPARE(slider(0)->value(), 432);

    m_hub->setAEState(false);
    for (const QString& name : locked)
        QVERIFY(w<QWidget>(name)->isEnabled());
    m_camera->clear();
    // One period plus a margin: a timer left running would log a tick here.
    QTest::qWait(CameraParaForm::kAERefreshMs + 300);
    QCOMPARE(m_camera->count("syncExposure"), 0);
}

void TestCameraParaForm::resetChain_data()
{
    QTest::addColumn<bool>("cameraSendsDefaults");
    QTest::addColumn<bool>("readBackFirst");
    QTest::newRow("the panel sends the defaults") << true << false;
    // A busy GUI thread runs the short-exposure click's read-back before the
    // last step: it must not bring the old exposure back.
    QTest::newRow("the exposure read back before its step") << true << true;
    // resetEffect answers false: the panel sends nothing and refills by Sync.
    QTest::newRow("the camera resets itself") << false << false;
}

void TestCameraParaForm::resetChain()
{
    QFETCH(bool, cameraSendsDefaults);
    QFETCH(bool, readBackFirst);
    // The stub's answer picks the branch: true makes the panel send the defaults in timed steps,
    // false makes it sync later.
    m_camera->setResult("resetEffect", cameraSendsDefaults);
    // As the cameras do: the reset writes the defaults into the store; the
    // sensor keeps its exposure until one is applied (unless the camera resets
    // itself), and a read-back puts the sensor's exposure into the store.
    auto sensorExposure = std::make_shared<int>(m_camera->m_mapParams.value(0).value(2));
    CallLogCamera* camera = m_camera.get();
    MessagePassing* hub = m_hub;
    m_camera->onCall("resetEffect", [camera, sensorExposure, cameraSendsDefaults](const QVariantList&) {
        for (int key = 0; key < 10; ++key)
            camera->m_mapParams[key] = {0, 1000, 50 + key};
        if (!cameraSendsDefaults)
            *sensorExposure = 50;
    });
    m_camera->onCall("exposureToText", [sensorExposure](const QVariantList& args) {
        if (args.at(2).toBool())
            *sensorExposure = args.at(0).toInt();
    });
    m_camera->onCall("syncExposure", [camera, hub, sensorExposure](const QVariantList&) {
        camera->m_mapParams[0][2] = *sensorExposure;
        hub->emitSyncExposure();
    });
    // The store holds 100 from storeOf, so the sensor starts away from the default.
    QVERIFY(*sensorExposure != 50);
    m_camera->clear();
    w<QToolButton>("btnReset")->click();
    if (readBackFirst)
        m_camera->syncExposure();
    // Each step when it is due: the sync a second after the click, or the
    // defaults sent in three steps, 500 ms after the click and 200 ms apart.
    const auto sent = [this](const QList<int>& keys) {
        QList<int> left = keys;
        for (const CallLogCamera::Call& c : m_camera->callsTo("setParam"))
            left.removeAll(c.args.at(0).toInt());
        return left.isEmpty();
    };
    DueChecks due;
    if (cameraSendsDefaults) {
        due.at("keys 2 to 5", CameraParaForm::kResetFirstMs, [sent] { return sent({2, 3, 4, 5}); });
        due.after("keys 2 to 5", "keys 6 to 9", CameraParaForm::kResetStepMs, [sent] { return sent({6, 7, 8, 9}); });
        due.after("keys 6 to 9", "key 1", CameraParaForm::kResetStepMs, [sent] { return sent({1}); });
    } else {
        due.at("sync", CameraParaForm::kResetSyncMs, [this] { return m_camera->count("readAllParams") == 1; });
    }
    // The click sends mirror, flip, black and white and the short exposure type at once, then
    // re-ranges the slider and calls resetEffect.
    QCOMPARE(m_camera->names().mid(0, 6), (QStringList{"setMirr", "setFilp", "setBwMode", "setExposureType",
                                                       "setLongExposureSliderRange", "resetEffect"}));
    for (const char* op : {"setMirr", "setFilp", "setBwMode", "setExposureType"})
        QCOMPARE(m_camera->first(op).args, QVariantList{0});
    // 3D, purple fringe and camera mode are left as they are.
    QCOMPARE(m_camera->count("set3DNR") + m_camera->count("setRmPurple") + m_camera->count("setCamMode"), 0);

    if (!cameraSendsDefaults) {
        QTRY_VERIFY_WITH_TIMEOUT(m_camera->count("readAllParams") == 1 && due.allFired(), 30000);
        QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(", ")));
        const double sync = m_camera->msBetween("resetEffect", "readAllParams");
        QVERIFY2(sync >= CameraParaForm::kResetSyncMs, qPrintable(QStringLiteral("%1 ms").arg(sync)));
        QCOMPARE(m_camera->count("setParam"), 0);
        // The refill shows the camera's own defaults.
        QCOMPARE(slider(7)->value(), 57);
        return;
    }
    // Nine setParam calls are keys 1 to 9; key 0 goes through the slider instead.
    QTRY_VERIFY_WITH_TIMEOUT(m_camera->count("setParam") == 9 && due.allFired(), 30000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(", ")));
    // Milliseconds from resetEffect to the first setParam for a key, or -1 when that send carried
    // a value other than the default.
    const auto at = [this](int key) {
        for (const CallLogCamera::Call& c : m_camera->callsTo("setParam")) {
            if (c.args.at(0).toInt() == key) {
                const double ms = (c.nsecs - m_camera->first("resetEffect").nsecs) / 1e6;
                return c.args.at(1).toInt() == 50 + key ? ms : -1.0;
            }
        }
        return -1.0;
    };
    // Never early.
    const auto text = [&](int key) { return QStringLiteral("key %1: %2 ms").arg(key).arg(at(key)); };
    for (int key : {2, 3, 4, 5})
        QVERIFY2(at(key) >= 500, qPrintable(text(key)));
    for (int key : {6, 7, 8, 9})
        QVERIFY2(at(key) >= 700, qPrintable(text(key)));
    QVERIFY2(at(1) >= 900, qPrintable(text(1)));
    // The default exposure on the short scale, applied through the slider,
    // once, whenever the short-exposure click's read-back came; the read-back
    // itself applies nothing.
    QList<QVariantList> applied;
    for (const CallLogCamera::Call& c : m_camera->callsTo("exposureToText")) {
        if (c.args.at(2).toBool())
            applied << c.args;
    }
    // Applied exactly once, with the short scale, whether or not the early read-back ran.
    QCOMPARE(applied, (QList<QVariantList>{{50, false, true}}));
    QCOMPARE(*sensorExposure, 50);
    QCOMPARE(slider(0)->value(), 50);
    QCOMPARE(m_camera->last("setLongExposureSliderRange").args.at(1), QVariant(false));
    QCOMPARE(m_camera->count("readAllParams"), 0);
}

void TestCameraParaForm::resetOnTheRealQ71_data()
{
    QTest::addColumn<int>("firmware");
    QTest::newRow("firmware 12 resets itself") << 12;
    QTest::newRow("firmware 3 gets the defaults sent") << 3;
}

void TestCameraParaForm::resetOnTheRealQ71()
{
    QFETCH(int, firmware);
    ModelRig rig(QStringLiteral("Q71"));
    rig.initWithVersion(firmware);
    m_hub->setCamera(rig.camera.get());
    newPanel();
    QVERIFY(w<QToolButton>("btnReset")->isVisibleTo(m_panel));
    VirtualCaptureDevice& device = rig.device->m_virtual;
    // Read before the changes, so the camera's own reset can be compared with it.
    const int balancedRed = device.register12(0);
    slider(3)->setValue(300);
    slider(7)->setValue(11);
    QCOMPARE(device.register12(0), 300);
    QCOMPARE(device.register8(0x05), 11);
    w<QToolButton>("btnReset")->click();
    // Firmware 12 expects the camera to reset its registers and the panel to refill; firmware 3
    // expects the panel to write defaults, checked by the register values.
    if (firmware > 4) {
        QCOMPARE(device.register12(0), balancedRed);  // the camera's own reset
        QTRY_COMPARE_WITH_TIMEOUT(slider(3)->value(), balancedRed, 3000);
        QCOMPARE(slider(7)->value(), device.register8(0x05));
    } else {
        // Values the firmware-3 path must leave in the red gain and register 0x05 after the timed
        // steps.
        QTRY_COMPARE_WITH_TIMEOUT(device.register12(0), 610, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(device.register8(0x05), 125, 3000);
        QCOMPARE(slider(3)->value(), 610);
    }
    QCOMPARE(device.register8(0x07), 0);  // mirror and flip off
}

// ---- parameter sets ----

void TestCameraParaForm::setFileLayout()
{
    // Puts 10 + key into each slider, so the file lines below read 10 to 19.
    for (int key = 0; key < 10; ++key)
        slider(key)->setValue(10 + key);
    w<QRadioButton>("rbtnMirrSetOpen")->click();
    w<QRadioButton>("rbtnFilpSetClose")->click();
    w<QRadioButton>("rbtnShortExposure")->click();
    w<QRadioButton>("rbtShengWu")->click();
    w<QRadioButton>("rbtnRmPurpleOpen")->click();
    // A name with a space is accepted and becomes part of the file name.
    m_hub->emitArgsNew(QStringLiteral("A b"));
    // One-character keys, percent-escaped by the INI writer, in key order.
    QCOMPARE(rawText(QStringLiteral("Args_A b.ini")),
             QStringLiteral("[General]\n%00=10\n%01=11\n%02=12\n%03=13\n%04=14\n%05=15\n%06=16\n%07=17\n"
                            "%08=18\n%09=19\n%0A=true\n%0B=false\n%0C=false\n%0D=false\n%0E=false\n%0F=2\n"
                            "%10=true\n"));
    // Saving again overwrites the keys in place.
    slider(3)->setValue(600);
    m_hub->emitArgsNew(QStringLiteral("A b"));
    QVERIFY(rawText(QStringLiteral("Args_A b.ini")).contains(QStringLiteral("\n%03=600\n")));
    // 17 keys, one '=' each: the second save adds no lines.
    QCOMPARE(rawText(QStringLiteral("Args_A b.ini")).count(QLatin1Char('=')), 17);
}

void TestCameraParaForm::loadStepsAreTimed()
{
    // Keys 0 to 9 hold 5 to 14; mirror, flip, black and white and 3D on, short exposure, camera
    // mode 2, purple on.
    QVERIFY(m_data->write(QStringLiteral("Args_t.ini"),
                          "[General]\n%00=5\n%01=6\n%02=7\n%03=8\n%04=9\n%05=10\n%06=11\n%07=12\n%08=13\n%09=14\n"
                          "%0A=true\n%0B=true\n%0C=true\n%0D=true\n%0E=false\n%0F=2\n%10=true\n"));
    m_camera->clear();
    m_hub->emitArgsLoad(QStringLiteral("t"));
    // Steps 2 to 11, each taken when it is due, 100 ms after the one before.
    const auto sent = [this](int key) {
        for (const CallLogCamera::Call& c : m_camera->callsTo("setParam"))
            if (c.args.at(0).toInt() == key)
                return true;
        return false;
    };
    // The exposure step applies; the read-back of step 5's exposure type,
    // a second after it, comes before or after the last steps as a busy
    // machine has it, and applies nothing.
    const auto applied = [this] {
        QList<CallLogCamera::Call> calls;
        for (const CallLogCamera::Call& c : m_camera->callsTo("exposureToText"))
            if (c.args.at(2).toBool())
                calls << c;
        return calls;
    };
    // Entry i is step i + 2; each is registered against the step before with the step period.
    const QList<std::function<bool()>> steps{
        [this] { return m_camera->count("setFilp") == 1; },
        [this] { return m_camera->count("setBwMode") == 1; },
        [this] { return m_camera->count("set3DNR") == 1; },
        [this] { return m_camera->count("setExposureType") == 1; },
        [this] { return m_camera->count("setCamMode") == 1; },
        [this] { return m_camera->count("setRmPurple") == 1; },
        [sent] { return sent(2); },
        [sent] { return sent(2); },  // step 9 repeats step 8
        [sent] { return sent(6); },
        [applied] { return !applied().isEmpty(); }};
    DueChecks due;
    for (int i = 0; i < steps.size(); ++i) {
        const QString step = QStringLiteral("step %1").arg(i + 2);
        if (i == 0)
            due.at(step, CameraParaForm::kArgsStepMs, steps.at(i));
        else
            due.after(QStringLiteral("step %1").arg(i + 1), step, CameraParaForm::kArgsStepMs, steps.at(i));
    }
    // The first step has run when the signal returns.
    QCOMPARE(m_camera->names(), (QStringList{"setMirr"}));
    QTRY_VERIFY_WITH_TIMEOUT(!applied().isEmpty() && due.allFired(), 30000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(", ")));
    const QStringList order{"setMirr", "setFilp", "setBwMode", "set3DNR", "setExposureType",
                            "setCamMode", "setRmPurple"};
    const qint64 start = m_camera->first("setMirr").nsecs;
    QList<double> at;
    for (const QString& op : order)
        at << (m_camera->first(op).nsecs - start) / 1e6;
    // Timestamps of the first send of key 2, of key 6 and of the applied exposure, after the seven
    // switch steps.
    for (int key : {2, 6, 0}) {
        for (const CallLogCamera::Call& c : key == 0 ? applied() : m_camera->callsTo("setParam")) {
            if (key == 0 || c.args.at(0).toInt() == key) {
                at << (c.nsecs - start) / 1e6;
                break;
            }
        }
    }
    QCOMPARE(at.size(), 10);
    // Steps 1..7, 8, 10 and 11: 100 ms apart, never closer.
    const QList<int> stepOf{0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
    for (int i = 1; i < at.size(); ++i) {
        const double gap = at.at(i) - at.at(i - 1);
        const double expected = (stepOf.at(i) - stepOf.at(i - 1)) * CameraParaForm::kArgsStepMs;
        QVERIFY2(gap >= expected - 1, qPrintable(QStringLiteral("step %1: %2 ms").arg(i).arg(gap)));
    }
    QCOMPARE(m_camera->first("setExposureType").args, QVariantList{0});
    QCOMPARE(m_camera->first("setCamMode").args, QVariantList{2});
    QCOMPARE(applied().size(), 1);
    // Key 0 = 5 applied on the short scale because the file's %0E is false.
    QCOMPARE(applied().first().args, (QVariantList{5, false, true}));
    // Key 1 comes last with 6, the file's %01.
    QCOMPARE(m_camera->last("setParam").args, (QVariantList{1, 6}));
    QVERIFY(w<QRadioButton>("rbtShengWu")->isChecked());
    QVERIFY(w<QRadioButton>("rbtnShortExposure")->isChecked());
    QCOMPARE(slider(4)->value(), 9);
    // Step 9 repeats step 8: the gains are already there, nothing more.
    QCOMPARE(m_camera->count("setParam"), 9);
}

void TestCameraParaForm::loadSendsOnlyChanges()
{
    // Sync makes the panel forget its last sends; the mirror click then sends 1, and the save
    // records the current state.
    w<QToolButton>("btnSync")->click();
    w<QRadioButton>("rbtnMirrSetOpen")->click();
    m_hub->emitArgsNew(QStringLiteral("same"));
    m_camera->clear();
    m_hub->emitArgsLoad(QStringLiteral("same"));
    // The chain rearms its timer after every step; an idle timer is its end.
    QTimer* steps = m_panel->findChild<QTimer*>(QStringLiteral("argsStepTimer"));
    QVERIFY(steps);
    // Upper bound of eleven steps plus slack; the test ends as soon as the timer is idle.
    QTRY_VERIFY_WITH_TIMEOUT(!steps->isActive(), 11 * CameraParaForm::kArgsStepMs + 5000);
    // Mirror was sent last as 1; the other switches were never sent since Sync.
    QCOMPARE(m_camera->count("setMirr"), 0);
    // Flip was not sent since Sync, so the load sends it once even though the value matches.
    QCOMPARE(m_camera->count("setFilp"), 1);
    // Every slider already holds the saved position, so no parameter is sent and the exposure is
    // not applied.
    QCOMPARE(m_camera->count("setParam"), 0);
    for (const CallLogCamera::Call& c : m_camera->callsTo("exposureToText"))
        QVERIFY(!c.args.at(2).toBool());

    // After Sync every switch goes again.
    w<QToolButton>("btnSync")->click();
    m_camera->clear();
    m_hub->emitArgsLoad(QStringLiteral("same"));
    // Purple fringe is the last switch step; by then every switch was sent once more.
    QTRY_VERIFY_WITH_TIMEOUT(m_camera->count("setRmPurple") == 1, 3000);
    for (const char* op : {"setMirr", "setFilp", "setBwMode", "set3DNR", "setExposureType", "setCamMode"})
        QCOMPARE(m_camera->count(op), 1);
}

void TestCameraParaForm::badSetFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("mirror");
    QTest::addColumn<QString>("mode");
    // Only percent-escaped one-character keys are read; missing and unreadable values load as 0
    // and false, and a camera mode of 0 checks rbtDanTong.
    QTest::newRow("decimal keys load as defaults")
        << QByteArray("[General]\n3=400\n10=true\n15=2\n") << 0 << 0 << "rbtDanTong";
    QTest::newRow("text values load as defaults")
        << QByteArray("[General]\n%03=lots\n%0A=maybe\n%0F=two\n") << 0 << 0 << "rbtDanTong";
    // 99999 stops at the slider maximum 1000, "1" reads as true, and mode 1 checks the hidden
    // metallographic choice.
    QTest::newRow("positions are clamped by the slider")
        << QByteArray("[General]\n%03=99999\n%0A=1\n%0F=1\n") << 1000 << 1 << "rbtnDerIvudi";
    // -5 stops at the minimum 0; mode 7 is outside the choices, so rbtShengWu stays checked and no
    // mode is sent.
    QTest::newRow("camera mode 7 sends nothing")
        << QByteArray("[General]\n%03=-5\n%0A=true\n%0F=7\n") << 0 << 1 << "rbtShengWu";
    QTest::newRow("serialised garbage counts as missing")
        << QByteArray("[General]\n%03=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QRect)\n%0A=true\n") << 0 << 1
        << "rbtDanTong";
}

void TestCameraParaForm::badSetFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, red);
    QFETCH(int, mirror);
    QFETCH(QString, mode);
    // Starts from rbtShengWu so a load that picks another mode has to change the checked button.
    w<QRadioButton>("rbtShengWu")->click();
    QVERIFY(m_data->write(QStringLiteral("Args_bad.ini"), file));
    m_camera->clear();
    m_hub->emitArgsLoad(QStringLiteral("bad"));
    // The last step sends the auto-exposure target.
    QTRY_VERIFY_WITH_TIMEOUT(m_camera->count("setParam") > 0 && m_camera->last("setParam").args.at(0) == 1, 3000);
    QCOMPARE(slider(3)->value(), red);
    QCOMPARE(m_camera->first("setMirr").args, QVariantList{mirror});
    QVERIFY(w<QRadioButton>(mode)->isChecked());
    if (mode == QLatin1String("rbtShengWu"))
        QCOMPARE(m_camera->count("setCamMode"), 0);
}

void TestCameraParaForm::missingSetShowsTheError()
{
    // Answers the one message box the missing file raises and records its title and text.
    ModalScript script;
    script.expectBox();
    script.arm();
    m_hub->emitArgsLoad(QStringLiteral("gone"));
    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen.first().title, QStringLiteral("Error"));
    QCOMPARE(script.seen.first().text, QStringLiteral("The parameter file does not exist!"));
    // Waits three step periods to show no step chain started.
    QTest::qWait(3 * CameraParaForm::kArgsStepMs);
    QCOMPARE(m_camera->names(), QStringList());
    m_hub->setLanguage(2);
    script.expectBox();
    script.arm();
    m_hub->emitArgsLoad(QStringLiteral("gone"));
    QCOMPARE(script.seen.last().text, QStringLiteral("參數文件不存在！"));
}

void TestCameraParaForm::secondLoadReplacesTheFirst()
{
    // a turns mirror and flip on; b turns them off and sets keys 6 and 0 to 2.
    QVERIFY(m_data->write(QStringLiteral("Args_a.ini"), "[General]\n%0A=true\n%0B=true\n%06=1\n%00=1\n"));
    QVERIFY(m_data->write(QStringLiteral("Args_b.ini"), "[General]\n%0A=false\n%0B=false\n%06=2\n%00=2\n"));
    m_camera->clear();
    m_hub->emitArgsLoad(QStringLiteral("a"));
    // The second load starts once the first has taken its second step, however
    // late a busy machine runs that step.
    QTRY_VERIFY_WITH_TIMEOUT(m_camera->count("setFilp") == 1, 4000);
    m_hub->emitArgsLoad(QStringLiteral("b"));
    // Marks the log after b's first step, which already ran inside emitArgsLoad; later entries
    // belong to b only.
    m_camera->note("second");
    // b is over once its step timer stays idle and every change of exposure
    // type has had its read-back (which comes before or after b's last step,
    // as a busy machine has it): nothing of either load can follow.
    QTimer* steps = m_panel->findChild<QTimer*>(QStringLiteral("argsStepTimer"));
    QVERIFY(steps);
    QTRY_VERIFY_WITH_TIMEOUT(!steps->isActive() && m_camera->count("setExposureType") > 0
                                 && m_camera->count("syncExposure") == m_camera->count("setExposureType"),
                             11 * CameraParaForm::kArgsStepMs + CameraParaForm::kExposureReadBackMs + 20000);
    // After b's first step: b's other steps only, each once, in order.
    const QStringList sends{"setMirr", "setFilp", "setBwMode", "set3DNR", "setExposureType",
                            "setCamMode", "setRmPurple", "setParam"};
    bool afterSecond = false;
    QStringList sent;
    QList<qint64> times;
    for (const CallLogCamera::Call& c : m_camera->calls()) {
        if (c.name == QLatin1String("second"))
            afterSecond = true;
        const bool applied = c.name == QLatin1String("exposureToText") && c.args.at(2).toBool();
        if (afterSecond && (sends.contains(c.name) || applied)) {
            sent << c.name;
            times << c.nsecs;
        }
    }
    // Six switch steps, eight setParam sends (keys 2 to 9), the applied exposure, then key 1: b's
    // chain in order, with nothing left of a's.
    QStringList expected{"setFilp", "setBwMode", "set3DNR", "setExposureType", "setCamMode", "setRmPurple"};
    for (int i = 0; i < 8; ++i)
        expected << "setParam";
    expected << "exposureToText" << "setParam";
    QCOMPARE(sent, expected);
    QCOMPARE(m_camera->last("setMirr").args, QVariantList{0});
    // a's flip was sent as 1 before b started and b then sent 0.
    QCOMPARE(m_camera->first("setFilp").args, QVariantList{1});
    QCOMPARE(m_camera->last("setFilp").args, QVariantList{0});
    // The first load's follow-up does not run into the second: 100 ms after
    // b's first step comes its second.
    const double firstGap = (times.at(0) - m_camera->first("second").nsecs) / 1e6;
    // Five milliseconds of slack between the note and b's second step.
    QVERIFY2(firstGap >= CameraParaForm::kArgsStepMs - 5, qPrintable(QString::number(firstGap)));
    for (int i = 1; i < 6; ++i) {
        const double gap = (times.at(i) - times.at(i - 1)) / 1e6;
        QVERIFY2(gap >= CameraParaForm::kArgsStepMs - 1, qPrintable(QString::number(gap)));
    }
    QCOMPARE(slider(0)->value(), 2);
    QCOMPARE(slider(6)->value(), 2);
}

void TestCameraParaForm::unsafeNamesTouchNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../x";
    QTest::newRow("sub folder") << "a/b";
    QTest::newRow("empty") << "";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("control character") << "a\nb";
}

void TestCameraParaForm::unsafeNamesTouchNoFile()
{
    QFETCH(QString, name);
    // Files an unchecked name would reach.
    const QMap<QString, QByteArray> files{{"Args_../x.ini", "[General]\n%0A=true\n"},
                                          {"Args_a/b.ini", "[General]\n%0A=true\n"},
                                          {"Args_.ini", "[General]\n%0A=true\n"},
                                          {"Args_...ini", "[General]\n%0A=true\n"}};
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(m_data->write(it.key(), it.value()));
    // Every entry under the folder, recursively and including hidden ones, sorted so two listings
    // compare.
    const auto listing = [this] {
        QStringList out;
        QDirIterator it(m_data->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    };
    const QStringList before = listing();
    m_hub->emitArgsNew(name);
    m_hub->emitArgsDel(name);
    m_hub->emitArgsLoad(name);
    // Long enough for a first load step to have run had the name been accepted.
    QTest::qWait(2 * CameraParaForm::kArgsStepMs);
    // No file was created, removed or changed, and nothing was sent to the camera.
    QCOMPARE(listing(), before);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QCOMPARE(rawText(it.key()).toUtf8(), it.value());
    QCOMPARE(m_camera->names(), QStringList());
}

void TestCameraParaForm::failedSaveShowsTheError()
{
    // A folder where the set file would go makes the save fail.
    QVERIFY(QDir(m_data->path()).mkpath(QStringLiteral("Args_dir.ini")));
    ModalScript script;
    script.expectBox();
    script.arm();
    m_hub->emitArgsNew(QStringLiteral("dir"));
    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen.first().title, QStringLiteral("Error"));
    // The error text names the file that could not be written.
    QVERIFY2(script.seen.first().text.contains(QStringLiteral("Args_dir.ini")), qPrintable(script.seen.first().text));
}

void TestCameraParaForm::setsOnTheRealModel()
{
    ModelRig rig(QStringLiteral("Q71LZ"));
    rig.camera->initAfterOpen();
    m_hub->setCamera(rig.camera.get());
    newPanel();
    VirtualCaptureDevice& device = rig.device->m_virtual;
    slider(3)->setValue(321);
    slider(7)->setValue(77);
    w<QRadioButton>("rbtnMirrSetOpen")->click();
    m_hub->emitArgsNew(QStringLiteral("bench"));
    slider(3)->setValue(5);
    slider(7)->setValue(6);
    w<QRadioButton>("rbtnMirrSetClose")->click();
    QCOMPARE(device.register12(0), 5);
    m_hub->emitArgsLoad(QStringLiteral("bench"));
    // Mirror returns at once because step 1 runs inside emitArgsLoad; the gains arrive through
    // later timed steps.
    QCOMPARE(device.register8(0x07) & 1, 1);
    QTRY_COMPARE_WITH_TIMEOUT(device.register12(0), 321, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(device.register8(0x05), 77, 3000);
}

// ---- no camera ----

void TestCameraParaForm::noCameraNoAction()
{
    // The stub stays alive and logging while the hub has no camera, so any call reaching it would
    // show in the names check.
    m_hub->setCamera(nullptr);
    m_camera->clear();
    slider(3)->setValue(444);
    w<QToolButton>("RedGainAdd")->click();
    w<QRadioButton>("rbtnMirrSetOpen")->click();
    w<QRadioButton>("rbtnShortExposure")->click();
    w<QToolButton>("btnSync")->click();
    w<QToolButton>("btnReset")->click();
    m_hub->setAEState(true);
    m_hub->emitInitImgEffect();
    m_hub->emitSyncRGBGain();
    m_hub->emitSyncExposure();
    m_hub->emitArgsNew(QStringLiteral("n"));
    m_hub->emitArgsLoad(QStringLiteral("n"));
    // Longer than the one-second exposure read-back and the auto-exposure state set above.
    QTest::qWait(1200);
    QCOMPARE(m_camera->names(), QStringList());
    QVERIFY(!QFile::exists(m_data->file(QStringLiteral("Args_n.ini"))));
    // A panel built without a camera shows no Restore.
    newPanel();
    QVERIFY(!w<QToolButton>("btnReset")->isVisibleTo(m_panel));
}

// ---- the whole window ----

void TestCameraParaForm::wholeWindowOnTheVirtualQ71LZ()
{
    // Drops the fixture's panel and camera so the window's own camera is the only one on the hub;
    // cleanup also reset the data folder, so a new one is made.
    cleanup();
    m_data = std::make_unique<TestDataFolder>();
    // Selects the virtual model; the capture factory is set only for the opening and cleared right
    // after.
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71LZ");
    UVCCamera::setCaptureFactory(&createCaptureDevice);
    g_nResolutionType = 10;
    // Written to the working directory so the window starts in English, which the "Restore" text
    // check needs.
    QSettings(QStringLiteral("./OtherSet.ini"), QSettings::IniFormat).setValue(QStringLiteral("language"), 1);
    m_hub->setIsCameraMode(true);
    auto window = std::make_unique<MainWindow>();
    const bool opened = openVirtualCamera(*window, QStringLiteral("Q71LZ"));
    UVCCamera::setCaptureFactory(nullptr);
    QVERIFY(opened);
    MainWidget* main = window->mainWidget();
    auto* camera = qobject_cast<UVCRegisterCamera*>(m_hub->camera());
    QVERIFY(camera);
    QCOMPARE(camera->typeName(), QStringLiteral("UVCCamera_Q71LZ"));

    // The lens panel sits under the camera list.
    auto* lens = main->findChild<LensForm*>();
    QVERIFY(lens);
    auto* list = main->findChild<QWidget*>(QStringLiteral("comboBox"));
    QTRY_VERIFY(lens->isVisible());
    // Below the list once the chooser's layout has made room for it.
    QTRY_VERIFY(lens->mapToGlobal(QPoint(0, 0)).y() >= list->mapToGlobal(QPoint(0, list->height())).y());
    QTRY_VERIFY(lens->parentWidget()->height() >= lens->height());
    QCOMPARE(lens->height(), 290);
    QVERIFY(lens->parentWidget()->objectName() == QLatin1String("widgetOther"));
    const QImage chooser = window->grab().toImage();
    QVERIFY(chooser.save(QStringLiteral(ZELTORA_SHOT_DIR "/cameraparaform_lens.png")));

    // The Parameters panel: that model's rows and Restore.
    QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("btnArgs")), Qt::LeftButton);
    // The side pane's own container; the photo column's panel has one of that name too.
    auto* panel = main->findChild<QWidget*>(QStringLiteral("widgetLeftGrid"))
                      ->findChild<QWidget*>(QStringLiteral("scrollContent"))
                      ->findChild<CameraParaForm*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    // Borrowed so w and shownRows work on the window's panel; nulled before the window is
    // destroyed so cleanup does not delete it.
    m_panel = panel;
    QString expected;
    for (int key : {10, 11, 12, 13, 14, 15, 16}) {
        const QList<int> entry = camera->getParamList(key);
        expected += entry.size() >= 2 && entry.at(0) != 0 ? QLatin1Char('y') : QLatin1Char('n');
    }
    QCOMPARE(expected, QStringLiteral("yyynnyy"));
    QCOMPARE(shownRows(), expected);
    QVERIFY(w<QToolButton>("btnReset")->isVisible());
    QCOMPARE(w<QToolButton>("btnReset")->text(), QStringLiteral("Restore"));

    // A slider moves the virtual camera's register.
    QSlider* gain = slider(2);
    // Picks a value other than the current one so the write is sure to change the register.
    const int target = gain->value() == 40 ? 41 : 40;
    gain->setValue(target);
    QCOMPARE(camera->readRegister8(UVCRegisterCamera::RegGain), target);
    QTest::mouseClick(w<QToolButton>("GlobalGainAdd"), Qt::LeftButton);
    // One plus click raises the gain register by exactly one.
    QCOMPARE(camera->readRegister8(UVCRegisterCamera::RegGain), target + 1);
    QTest::qWait(300);
    QVERIFY(window->grab().toImage().save(QStringLiteral(ZELTORA_SHOT_DIR "/cameraparaform_q71lz.png")));
    m_panel = nullptr;
    window.reset();
    m_hub->setCamera(nullptr);
}

// Creates the application and runs the slots in declaration order; the moc include provides the
// slot metadata Qt Test needs.
QTEST_MAIN(TestCameraParaForm)
#include "tst_cameraparaform.moc"
