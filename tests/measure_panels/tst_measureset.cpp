/*
 * Exercises the measuring style panel on its own against a settings file kept in a fresh test
 * folder per test. Each control should write one key under the MeasureSet group and send one hub
 * signal. The tests compare the file and the recorded signals before and after a click, including
 * whether the file already held the new value when it was sent. Other tests cover how stored
 * values out of range or unreadable are shown, the single delayed cursor-size message, a write
 * that fails, switching languages and layout per size index. build must run after the file is
 * prepared, because the panel reads the file while it is built.
 */
#include "MeasureSet.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Relative to the test folder; m_pFolder->file turns it into the full path.
const QString kIni = QStringLiteral("INI/MeasureSet.ini");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so a later contains check fails instead of
    // crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Not an INI file at all.
constexpr char kBinary[] = "\x00\xff\xfe[Meas\x01ureSet\nPenSize\x00=3\n\xe4\xb8";

QVariant storedValue(const QString& key)
{
    // Reads through the same settings path the panel uses, as other readers in the process would.
    return SettingsFile(MeasureSet::settingsPath()).value(QStringLiteral("MeasureSet/") + key);
}

QMap<QString, QString> storedKeys()
{
    // Every key with its value as text, so a whole-file comparison shows any key written besides
    // the expected one.
    SettingsFile settings(MeasureSet::settingsPath());
    QMap<QString, QString> keys;
    for (const QString& key : settings.allKeys())
        keys.insert(key, settings.value(key).toString());
    return keys;
}

// Every style signal the panel raises, each with what the file held for its
// key at that moment, so the order of sending and storing shows.
class HubRecorder : public QObject
{
public:
    struct Emission
    {
        QString key;
        QVariant value;
        // Read from the file inside the slot, so it shows whether the value was stored before or
        // after the signal.
        QVariant storedThen;
    };

    HubRecorder()
    {
        // One entry per style signal; the MouseSize entry also catches the delayed cursor message
        // when the recorder lives long enough.
        watch(&MessagePassing::setMeasurePenSizeSIGNAL, "PenSize");
        watch(&MessagePassing::setMeasureFontSizeSIGNAL, "FontSize");
        watch(&MessagePassing::setMeasureChiSizeSIGNAL, "ChiSize");
        watch(&MessagePassing::setMeasureItemColorSIGNAL, "ItemColor");
        watch(&MessagePassing::setMeasureFontColorSIGNAL, "FontColor");
        watch(&MessagePassing::setMeasureChiColorSIGNAL, "ChiColor");
        watch(&MessagePassing::setMeasureModeSIGNAL, "Mode");
        watch(&MessagePassing::setMeasureMouseSizeSIGNAL, "MouseSize");
        watch(&MessagePassing::setPlottingScalVisibleSIGNAL, "scaleShow");
    }

    QList<Emission> emissions;

private:
    // Arg is deduced from the signal's single parameter. The recorder is the lambda's context
    // object, so the connections end when it is destroyed.
    template<typename Arg>
    void watch(void (MessagePassing::*signal)(Arg), const char* key)
    {
        const QString name = QLatin1String(key);
        connect(MessagePassing::instance(), signal, this,
                [this, name](Arg value) { emissions.append({name, QVariant(value), storedValue(name)}); });
    }
};

} // namespace

class TestMeasureSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlStoresAndSends_data();
    void controlStoresAndSends();
    void buildingStoresOnlyLineSave();
    void buildingWithLengthsKeptWritesNothing();
    void storedValuesShownWithinTheControls_data();
    void storedValuesShownWithinTheControls();
    void cursorSizeSentOneSecondAfterBuilding_data();
    void cursorSizeSentOneSecondAfterBuilding();
    void lostSelectionIsNeitherStoredNorSent();
    void failedWriteIsLoggedAndTheChoiceHolds();
    void languageSwitch_data();
    void languageSwitch();
    void sizeIndexes_data();
    void sizeIndexes();

private:
    void build();
    template<typename T>
    T* child(const QString& name) const
    {
        T* found = m_pPanel->findChild<T*>(name);
        if (!found)
            qWarning() << "no child" << name;
        return found;
    }

    std::unique_ptr<TestDataFolder> m_pFolder;
    std::unique_ptr<MeasureSet> m_pPanel;
};

void TestMeasureSet::init()
{
    // Each test gets an empty folder, so the settings file is absent unless the test writes it.
    // Size index 10 and language 0 are the state every test assumes.
    m_pFolder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
}

void TestMeasureSet::cleanup()
{
    // The panel is destroyed before the folder it writes into is removed, and the globals are put
    // back for the next test.
    m_pPanel.reset();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
    m_pFolder.reset();
}

void TestMeasureSet::build()
{
    m_pPanel = std::make_unique<MeasureSet>();
}

void TestMeasureSet::controlStoresAndSends_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");    // combo boxes; -1 clicks the control
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<QVariant>("sent");   // invalid: nothing sent
    QTest::addColumn<bool>("storedFirst");

    const QByteArray none;
    // PenSize runs 1 to 3, so from the default 1 a plus stores and sends 2, while a plus at 3
    // changes nothing.
    QTest::newRow("line width up") << none << "btnAdd_lineWidth" << -1 << "PenSize" << QVariant(2) << QVariant(2) << false;
    QTest::newRow("line width down") << QByteArray("[MeasureSet]\nPenSize=3\n") << "btnSub_lineWidth" << -1 << "PenSize"
                                     << QVariant(2) << QVariant(2) << false;
    QTest::newRow("line width at 3") << QByteArray("[MeasureSet]\nPenSize=3\n") << "btnAdd_lineWidth" << -1
                                     << "PenSize" << QVariant() << QVariant() << false;
    QTest::newRow("font 17 to 18") << QByteArray("[MeasureSet]\nFontSize=17\n") << "btnAdd_fontSize" << -1
                                   << "FontSize" << QVariant(18) << QVariant(18) << true;
    // Stored font sizes 14 and 15 show as 15 and 16, while from 16 up shown and stored values
    // match. So stepping down from a shown 16 stores 14 and stepping up from it stores 17.
    QTest::newRow("font shown 16 to 15 stores 14") << QByteArray("[MeasureSet]\nFontSize=15\n") << "btnSub_fontSize"
                                                   << -1 << "FontSize" << QVariant(14) << QVariant(14) << true;
    QTest::newRow("font shown 15 to 16 stores 15") << QByteArray("[MeasureSet]\nFontSize=14\n") << "btnAdd_fontSize"
                                                   << -1 << "FontSize" << QVariant(15) << QVariant(15) << true;
    QTest::newRow("font shown 16 to 17") << QByteArray("[MeasureSet]\nFontSize=15\n") << "btnAdd_fontSize" << -1
                                         << "FontSize" << QVariant(17) << QVariant(17) << true;
    // The font spin box stops at 15 and 30; a click beyond either stores and sends nothing.
    QTest::newRow("font at 15") << QByteArray("[MeasureSet]\nFontSize=14\n") << "btnSub_fontSize" << -1
                                << "FontSize" << QVariant() << QVariant() << true;
    QTest::newRow("font at 30") << QByteArray("[MeasureSet]\nFontSize=30\n") << "btnAdd_fontSize" << -1
                                << "FontSize" << QVariant() << QVariant() << true;
    QTest::newRow("scale width up") << none << "btnAddChiWidth" << -1 << "ChiSize" << QVariant(2) << QVariant(2) << false;
    QTest::newRow("scale width at 1") << none << "btnSubChiWidth" << -1 << "ChiSize" << QVariant() << QVariant() << false;
    QTest::newRow("line colour") << none << "combo_itemColor" << 3 << "ItemColor" << QVariant(3) << QVariant(3) << false;
    QTest::newRow("label colour") << none << "combo_fontColor" << 5 << "FontColor" << QVariant(5) << QVariant(5) << false;
    QTest::newRow("scale colour") << none << "comboChiColor" << 4 << "ChiColor" << QVariant(4) << QVariant(4) << false;
    QTest::newRow("label mode") << none << "comboMode" << 2 << "Mode" << QVariant(2) << QVariant(2) << false;
    QTest::newRow("cursor size") << none << "comboMouse" << 1 << "MouseSize" << QVariant(1) << QVariant(1) << false;
    // The keep-lengths choice is stored but sent nowhere.
    QTest::newRow("keep lengths") << none << "comboLineSave" << 0 << "LineSave" << QVariant(0) << QVariant() << false;
    QTest::newRow("hide scale bar") << none << "rBtnHide" << -1 << "scaleShow" << QVariant(false) << QVariant(false)
                                    << false;
    QTest::newRow("show scale bar") << QByteArray("[MeasureSet]\nscaleShow=false\n") << "rBtnShow" << -1
                                    << "scaleShow" << QVariant(true) << QVariant(true) << false;
}

void TestMeasureSet::controlStoresAndSends()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, control);
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, sent);
    QFETCH(bool, storedFirst);
    // An empty ini means no file at all, not an empty one.
    if (!ini.isEmpty())
        QVERIFY(m_pFolder->write(kIni, ini));
    build();
    // Taken after build, so the LineSave write that building makes is not counted as the click's
    // change.
    const QMap<QString, QString> before = storedKeys();
    const QVariant old = storedValue(key);

    // Created after build, so only the click's signals are recorded.
    HubRecorder recorder;
    if (index >= 0)
        child<QComboBox>(control)->setCurrentIndex(index);
    else
        child<QAbstractButton>(control)->click();

    // Only this key changed, on disk too.
    QMap<QString, QString> expected = before;
    if (stored.isValid())
        expected.insert(QStringLiteral("MeasureSet/") + key, stored.toString());
    QCOMPARE(storedKeys(), expected);
    if (stored.isValid()) {
        // Checks the raw text on disk, e.g. "PenSize=2\n", not just the settings cache.
        const QByteArray line = key.toLatin1() + '=' + stored.toString().toLatin1() + '\n';
        QVERIFY2(readFile(m_pFolder->file(kIni)).contains(line), line.constData());
    }

    if (!sent.isValid()) {
        QCOMPARE(recorder.emissions.size(), 0);
        return;
    }
    QCOMPARE(recorder.emissions.size(), 1);
    const HubRecorder::Emission& e = recorder.emissions.first();
    QCOMPARE(e.key, key);
    QCOMPARE(e.value, sent);
    // The font size is stored before it is sent; every other value after.
    QCOMPARE(e.storedThen.toString(), storedFirst ? stored.toString() : old.toString());
}

void TestMeasureSet::buildingStoresOnlyLineSave()
{
    // Created before build to prove that construction itself sends nothing; the cursor message
    // comes a second later.
    HubRecorder recorder;
    build();
    QCOMPARE(recorder.emissions.size(), 0);
    // The language slot's refill of the keep-lengths box stores its "do not keep".
    QCOMPARE(storedKeys(), (QMap<QString, QString>{{QStringLiteral("MeasureSet/LineSave"), QStringLiteral("1")}}));

    // The defaults with no file: widths 1, font 22, every combo at its first item.
    QCOMPARE(child<QSpinBox>("spinBox_lineWidth")->value(), 1);
    QCOMPARE(child<QSpinBox>("spinBox_fontSize")->value(), 22);
    QCOMPARE(child<QSpinBox>("spinBoxChiWidth")->value(), 1);
    for (const char* combo : {"combo_itemColor", "combo_fontColor", "comboChiColor", "comboMode", "comboMouse"})
        QCOMPARE(child<QComboBox>(QLatin1String(combo))->currentIndex(), 0);
    QCOMPARE(child<QComboBox>("comboLineSave")->currentText(), QStringLiteral("不保存"));
    QCOMPARE(child<QComboBox>("comboMode")->currentText(), QStringLiteral("Mode_1"));
    QCOMPARE(child<QComboBox>("comboMouse")->currentText(), QStringLiteral("max"));
    QVERIFY(child<QRadioButton>("rBtnShow")->isChecked());
    QVERIFY(!child<QRadioButton>("rBtnHide")->isChecked());
    // The spin boxes change only through their buttons.
    for (const char* spin : {"spinBox_lineWidth", "spinBox_fontSize", "spinBoxChiWidth"}) {
        QVERIFY(child<QSpinBox>(QLatin1String(spin))->isReadOnly());
        QCOMPARE(child<QSpinBox>(QLatin1String(spin))->buttonSymbols(), QAbstractSpinBox::NoButtons);
    }
    // Six colour swatches as large as the box, with empty texts.
    auto* colours = child<QComboBox>("combo_fontColor");
    QCOMPARE(colours->count(), 6);
    QCOMPARE(colours->itemText(3), QString());
    // Swatch 3 is yellow, and its empty text leaves only the colour.
    QCOMPARE(colours->itemIcon(3).pixmap(colours->iconSize()).toImage().pixelColor(5, 5), QColor(255, 255, 0));
}

void TestMeasureSet::buildingWithLengthsKeptWritesNothing()
{
    // Keep-lengths is 0 here, so neither building nor the two language switches have anything to
    // write. The file stays byte for byte the same.
    const QByteArray ini("[MeasureSet]\nPenSize=2\nFontSize=15\nLineSave=0\nMode=3\nMouseSize=1\nscaleShow=false\n");
    QVERIFY(m_pFolder->write(kIni, ini));
    HubRecorder recorder;
    build();
    MessagePassing::instance()->setLanguage(1);
    MessagePassing::instance()->setLanguage(2);
    QCOMPARE(recorder.emissions.size(), 0);
    QCOMPARE(readFile(m_pFolder->file(kIni)), ini);
    QCOMPARE(child<QSpinBox>("spinBox_lineWidth")->value(), 2);
    // The stored 15 shows as 16.
    QCOMPARE(child<QSpinBox>("spinBox_fontSize")->value(), 16);
    QCOMPARE(child<QComboBox>("comboLineSave")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>("comboMode")->currentIndex(), 3);
    QCOMPARE(child<QComboBox>("comboMouse")->currentIndex(), 1);
    QVERIFY(child<QRadioButton>("rBtnHide")->isChecked());
}

void TestMeasureSet::storedValuesShownWithinTheControls_data()
{
    QTest::addColumn<QByteArray>("ini");
    // line width, font size, scale width, line colour, label colour, scale colour, keep lengths, mode, cursor
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<bool>("scaleShown");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QByteArray>("kept"); // still in the file after building

    // In the order of the shown column: keep lengths defaults to 1, every other combo to 0.
    const QList<int> defaults{1, 22, 1, 0, 0, 0, 1, 0, 0};
    QTest::newRow("text in numbers") << QByteArray("[MeasureSet]\nPenSize=wide\nFontSize=1x\nChiSize=\nItemColor=red\n"
                                                   "FontColor=0x2\nChiColor=two\nLineSave=no\nMode=Mode_3\nMouseSize=max\n")
                                     << defaults << true << QString() << QByteArray();
    // A negative font size shows the minimum 15; every other negative value shows its default.
    QTest::newRow("negative") << QByteArray("[MeasureSet]\nPenSize=-4\nFontSize=-22\nChiSize=-1\nItemColor=-1\n"
                                            "FontColor=-3\nChiColor=-6\nLineSave=-1\nMode=-1\nMouseSize=-2\n")
                              << QList<int>{1, 15, 1, 0, 0, 0, 1, 0, 0} << true << QString() << QByteArray();
    // Widths and the font size are clamped to their maximums 3 and 30. Out-of-range combo indexes
    // fall back to 0, and LineSave to 1.
    QTest::newRow("too large") << QByteArray("[MeasureSet]\nPenSize=20\nFontSize=40\nChiSize=9\nItemColor=6\n"
                                             "FontColor=99\nChiColor=7\nLineSave=2\nMode=4\nMouseSize=5\n")
                               << QList<int>{3, 30, 3, 0, 0, 0, 1, 0, 0} << true << QString() << QByteArray();
    // Values beyond an int count as unreadable: the font shows 22, not the 15 a small negative
    // gives.
    QTest::newRow("beyond an int") << QByteArray("[MeasureSet]\nPenSize=99999999999999\nFontSize=-99999999999999\n"
                                                 "ItemColor=4294967298\nMode=4294967298\nMouseSize=4294967297\n")
                                   << defaults << true << QString() << QByteArray();
    // Keys outside the MeasureSet group are ignored, so these files show the defaults.
    QTest::newRow("no group") << QByteArray("PenSize=3\nFontSize=30\nItemColor=2\nMode=2\nscaleShow=false\n")
                              << defaults << true << QString() << QByteArray();
    QTest::newRow("other group") << QByteArray("[Measure]\nPenSize=3\nMode=2\nscaleShow=false\n") << defaults << true
                                 << QString() << QByteArray();
    // Only the unreadable PenSize falls back, with a warning; Mode=2 in the same file is still
    // read.
    QTest::newRow("serialised value") << QByteArray("[MeasureSet]\nPenSize=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff)\nMode=2\n")
                                      << QList<int>{1, 22, 1, 0, 0, 0, 1, 2, 0} << true
                                      << QStringLiteral("PenSize has a value that cannot be read") << QByteArray("@Variant");
    QTest::newRow("binary") << QByteArray(kBinary, sizeof(kBinary) - 1) << defaults << true
                            << QStringLiteral("line without '='") << QByteArray("\xe4\xb8");
    // Everything in range is shown as stored, except the font, where 14 shows as 15.
    QTest::newRow("in range") << QByteArray("[MeasureSet]\nPenSize=3\nFontSize=14\nChiSize=2\nItemColor=5\n"
                                            "FontColor=4\nChiColor=1\nLineSave=0\nMode=3\nMouseSize=2\nscaleShow=false\n")
                              << QList<int>{3, 15, 2, 5, 4, 1, 0, 3, 2} << false << QString() << QByteArray();
}

void TestMeasureSet::storedValuesShownWithinTheControls()
{
    QFETCH(QByteArray, ini);
    QFETCH(QList<int>, shown);
    QFETCH(bool, scaleShown);
    QFETCH(QString, warning);
    QFETCH(QByteArray, kept);
    QVERIFY(m_pFolder->write(kIni, ini));
    // Registered before build because the warning comes while the panel reads the file. An
    // expected message that never comes fails the test.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    HubRecorder recorder;
    build();
    QCOMPARE(recorder.emissions.size(), 0);
    const QList<int> actual{child<QSpinBox>("spinBox_lineWidth")->value(),
                            child<QSpinBox>("spinBox_fontSize")->value(),
                            child<QSpinBox>("spinBoxChiWidth")->value(),
                            child<QComboBox>("combo_itemColor")->currentIndex(),
                            child<QComboBox>("combo_fontColor")->currentIndex(),
                            child<QComboBox>("comboChiColor")->currentIndex(),
                            child<QComboBox>("comboLineSave")->currentIndex(),
                            child<QComboBox>("comboMode")->currentIndex(),
                            child<QComboBox>("comboMouse")->currentIndex()};
    QCOMPARE(actual, shown);
    QCOMPARE(child<QRadioButton>("rBtnShow")->isChecked(), scaleShown);
    QCOMPARE(child<QRadioButton>("rBtnHide")->isChecked(), !scaleShown);
    // Only the keep-lengths choice is written while building, and only as 1.
    const QVariant lineSave = storedValue(QStringLiteral("LineSave"));
    // Index 6 is the keep-lengths choice; a default 1 is written during build, a stored 0 is kept.
    if (shown.at(6) == 1)
        QCOMPARE(lineSave.toString(), QStringLiteral("1"));
    else
        QCOMPARE(lineSave.toString(), QStringLiteral("0"));
    // What could not be read is written back as it was.
    if (!kept.isEmpty())
        QVERIFY(readFile(m_pFolder->file(kIni)).contains(kept));
}

void TestMeasureSet::cursorSizeSentOneSecondAfterBuilding_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("sent");
    // The sent index is 0 without a file, 2 for MouseSize=2, and 0 for the unknown 5.
    QTest::newRow("no file: max") << QByteArray() << 0;
    QTest::newRow("min") << QByteArray("[MeasureSet]\nMouseSize=2\n") << 2;
    QTest::newRow("unknown size: max") << QByteArray("[MeasureSet]\nMouseSize=5\n") << 0;
}

void TestMeasureSet::cursorSizeSentOneSecondAfterBuilding()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, sent);
    if (!ini.isEmpty())
        QVERIFY(m_pFolder->write(kIni, ini));
    // Spy and clock both start before build, so neither the message nor the delay can be missed.
    QSignalSpy cursor(MessagePassing::instance(), &MessagePassing::setMeasureMouseSizeSIGNAL);
    // Started before the panel arms its timer.
    QElapsedTimer clock;
    clock.start();
    build();
    // Nothing is sent while building; the wait allows up to 30 seconds.
    QCOMPARE(cursor.size(), 0);
    QVERIFY(cursor.wait(30000));
    // A coarse timer may fire a few percent early; never near the start.
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(cursor.size(), 1);
    QCOMPARE(cursor.first().first().toInt(), sent);
    // Once only.
    QVERIFY(!cursor.wait(300));
}

void TestMeasureSet::lostSelectionIsNeitherStoredNorSent()
{
    build();
    const QMap<QString, QString> before = storedKeys();
    // Created after build, so only the clearing of the selections is recorded.
    HubRecorder recorder;
    for (const char* combo : {"combo_itemColor", "combo_fontColor", "comboChiColor", "comboMode", "comboMouse",
                              "comboLineSave"})
        child<QComboBox>(QLatin1String(combo))->setCurrentIndex(-1);
    QCOMPARE(recorder.emissions.size(), 0);
    QCOMPARE(storedKeys(), before);
    // A language switch restores no lost keep-lengths choice either.
    MessagePassing::instance()->setLanguage(1);
    QCOMPARE(storedKeys(), before);
}

void TestMeasureSet::failedWriteIsLoggedAndTheChoiceHolds()
{
    // A folder where the file should be: every write fails, as on a read-only disk.
    QVERIFY(QDir().mkpath(m_pFolder->file(kIni)));
    // build already writes LineSave, so its failure is expected during construction.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write.*LineSave")));
    build();
    QSignalSpy pen(MessagePassing::instance(), &MessagePassing::setMeasurePenSizeSIGNAL);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write.*PenSize")));
    child<QToolButton>("btnAdd_lineWidth")->click();
    // The signal still goes out with 2 and the spin box shows 2, although nothing reached the
    // disk.
    QCOMPARE(pen.size(), 1);
    QCOMPARE(pen.first().first().toInt(), 2);
    QCOMPARE(child<QSpinBox>("spinBox_lineWidth")->value(), 2);
    // Readers of the file in this process, the overlay among them, see the choice.
    QCOMPARE(storedValue(QStringLiteral("PenSize")).toInt(), 2);
}

void TestMeasureSet::languageSwitch_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("keepItems");
    QTest::newRow("zh-CN") << 0
                           << QStringList{"测量设置", "测量线宽：", "测量字体：", "图元颜色：", "图元名称模式：",
                                          "字体颜色：", "比例尺：", "显示", "隐藏", "比例尺线宽：", "比例尺颜色：",
                                          "点间距自动保存：", "鼠标大小："}
                           << QStringList{"保存", "不保存"};
    QTest::newRow("en") << 1
                        << QStringList{"Measure Setting", "Line width:", "Font size:", "Graphics color:",
                                       "Graphics Mode:", "Font color:", "Scale:", "Show", "Hide", "Scale width:",
                                       "Scale color:", "P2P Auto Save:", "Mouse Size:"}
                        << QStringList{"YES", "NO"};
    QTest::newRow("zh-TW") << 2
                           << QStringList{"測量設置", "測量線寬：", "測量字體：", "圖元顏色：", "圖元名稱模式：",
                                          "字體顏色：", "比例尺：", "顯示", "隱藏", "比例尺線寬：", "比例尺顏色：",
                                          "點間距自動保存：", "鼠標大小："}
                           << QStringList{"保存", "不保存"};
}

void TestMeasureSet::languageSwitch()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, keepItems);
    // Built in another language, switched at run time.
    MessagePassing::instance()->setLanguage(language == 1 ? 2 : 1);
    build();
    auto* keep = child<QComboBox>("comboLineSave");
    // For each keep-lengths choice the language goes away and comes back. The refilled box must
    // keep both the selection and the stored LineSave.
    for (int selected : {0, 1}) {
        keep->setCurrentIndex(selected);
        MessagePassing::instance()->setLanguage(language == 1 ? 0 : 1);
        MessagePassing::instance()->setLanguage(language);
        const char* const objects[] = {"labTitle",    "lab_lineWidth", "lab_fontSize", "lab_itemColor", "labMode",
                                       "lab_fontColor", "labChi",      "rBtnShow",     "rBtnHide",      "labChiWidth",
                                       "labChiColor", "labLineSave",   "labMouse"};
        QStringList shown;
        for (const char* name : objects) {
            // Most objects are labels; rBtnShow and rBtnHide are radio buttons.
            if (auto* label = m_pPanel->findChild<QLabel*>(QLatin1String(name)))
                shown << label->text();
            else
                shown << child<QRadioButton>(QLatin1String(name))->text();
        }
        QCOMPARE(shown, texts);
        QCOMPARE(keep->count(), 2);
        QCOMPARE(QStringList({keep->itemText(0), keep->itemText(1)}), keepItems);
        QCOMPARE(keep->currentIndex(), selected);
        QCOMPARE(storedValue(QStringLiteral("LineSave")).toInt(), selected);
    }
    // The mode and cursor items have the same text in every language.
    QCOMPARE(child<QComboBox>("comboMode")->itemText(3), QStringLiteral("Mode_4"));
    QCOMPARE(child<QComboBox>("comboMouse")->itemText(1), QStringLiteral("middle"));
}

void TestMeasureSet::sizeIndexes_data()
{
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("boxHeight");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("spacing");
    // At each size index the margin equals the index, the spacing is half of it and the title
    // height four times it. The panel, button and box sizes grow with it, from 274×380 at 10 to
    // 548×760 at 20.
    QTest::newRow("10") << 10 << QSize(274, 380) << 40 << 23 << 24 << 10 << 5;
    QTest::newRow("12") << 12 << QSize(328, 456) << 48 << 28 << 28 << 12 << 6;
    QTest::newRow("14") << 14 << QSize(383, 532) << 56 << 32 << 33 << 14 << 7;
    QTest::newRow("16") << 16 << QSize(438, 608) << 64 << 37 << 38 << 16 << 8;
    QTest::newRow("18") << 18 << QSize(493, 684) << 72 << 41 << 43 << 18 << 9;
    QTest::newRow("20") << 20 << QSize(548, 760) << 80 << 46 << 48 << 20 << 10;
}

void TestMeasureSet::sizeIndexes()
{
    QFETCH(int, sizeIndex);
    QFETCH(QSize, panel);
    QFETCH(int, title);
    QFETCH(int, button);
    QFETCH(int, boxHeight);
    QFETCH(int, margin);
    QFETCH(int, spacing);
    // Set before build, because the panel sizes itself while being built.
    g_nResolutionType = sizeIndex;
    build();
    QCOMPARE(m_pPanel->size(), panel);
    QCOMPARE(child<QWidget>("widgetTitle")->maximumHeight(), title);
    QCOMPARE(child<QLabel>("labTitle")->maximumHeight(), 30);
    for (const char* name : {"btnSub_lineWidth", "btnAdd_lineWidth", "btnSub_fontSize", "btnAdd_fontSize",
                             "btnSubChiWidth", "btnAddChiWidth"}) {
        auto* b = child<QToolButton>(QLatin1String(name));
        QCOMPARE(b->minimumSize(), QSize(button, button));
        QCOMPARE(b->maximumSize(), QSize(button, button));
        QCOMPARE(b->iconSize(), QSize(button, button));
        QVERIFY(!b->icon().isNull());
        QVERIFY(b->autoRaise());
        QVERIFY(b->text().isEmpty());
    }
    for (QComboBox* combo : m_pPanel->findChildren<QComboBox*>())
        QCOMPARE(combo->maximumHeight(), boxHeight);
    for (QSpinBox* spin : m_pPanel->findChildren<QSpinBox*>())
        QCOMPARE(spin->minimumHeight(), boxHeight);
    // The colour swatches are as large as the box was when they were added.
    QCOMPARE(child<QComboBox>("comboChiColor")->iconSize(), QSize(sizeIndex * 10, boxHeight));
    auto* row = child<QLayout>("horizontalLayout_11");
    QCOMPARE(row->contentsMargins(), QMargins(margin, 0, margin, 0));
    QCOMPARE(row->spacing(), spacing);
    QCOMPARE(child<QLayout>("horizontalLayout")->contentsMargins(), QMargins(margin, 0, margin, 0));
    QCOMPARE(child<QLayout>("verticalLayout_2")->spacing(), 0);
    // The panel takes its style sheets from the hub's shared styles.
    QCOMPARE(child<QRadioButton>("rBtnShow")->styleSheet(), MessagePassing::instance()->radioButtonStyle());
    QCOMPARE(child<QComboBox>("comboMode")->styleSheet(), MessagePassing::instance()->comboBoxStyle());
    QCOMPARE(child<QSpinBox>("spinBox_fontSize")->styleSheet(), MessagePassing::instance()->spinBoxStyle());
}

QTEST_MAIN(TestMeasureSet)
#include "tst_measureset.moc"
