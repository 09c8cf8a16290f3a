/*
 * Checks MarkForm, the panel of four check boxes that choose which marks the shapes draw: radius
 * and diameter for circles, and full and half length for point-to-point lines. Each case builds a
 * fresh panel over its own test data folder, so the stored choices come only from what the case
 * writes to INI/MeasureData.ini under the keys Circle/R, Circle/D, P2P/P and P2P/C. A user click
 * must write its key before the hub's TQFreashWholeSysSIGNAL asks for a repaint. Loading,
 * programmatic changes and language switches must neither write nor repaint. The size index in
 * g_nResolutionType and the hub's language are global, so init and cleanup put both back to 10 and
 * 0.
 */
#include "MarkForm.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Registers QMargins with the meta-type system so that sizeIndexes_data can use it as a column
// type.
Q_DECLARE_METATYPE(QMargins)

namespace {

// Relative to the test data folder; each case turns it into a full path with m_pFolder->file.
const QString kIni = QStringLiteral("INI/MeasureData.ini");
// Not an INI file at all.
constexpr char kBinary[] = "\xff\xfe\x00\x01[Circle\n=\n";

// Opens a new SettingsFile on every call, so each call reports what the file holds at that moment,
// as a shape reading it would; the path is relative to the current directory.
QVariant storedValue(const QString& key)
{
    return SettingsFile(QStringLiteral("./INI/MeasureData.ini")).value(key);
}

} // namespace

class TestMarkForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartShowsDefaultsAndCreatesNoFile();
    void storedChoicesShown_data();
    void storedChoicesShown();
    void clickStoresThenRepaints_data();
    void clickStoresThenRepaints();
    void onlyClicksStore();
    void failedWriteIsLoggedAndTheChoiceHolds();
    void languageSwitch_data();
    void languageSwitch();
    void sizeIndexes_data();
    void sizeIndexes();

private:
    // Kept out of init so that a case can write the file, set the size index or language, and
    // attach spies before the constructor reads them.
    void build() { m_pPanel = std::make_unique<MarkForm>(); }
    // Looks a box up by object name; a renamed box gives a null pointer, and the case then crashes
    // instead of failing.
    QCheckBox* box(const char* name) const { return m_pPanel->findChild<QCheckBox*>(QLatin1String(name)); }

    std::unique_ptr<TestDataFolder> m_pFolder;
    std::unique_ptr<MarkForm> m_pPanel;
};

// Every case starts at size index 10 and language 0 with an empty data folder, whatever the
// previous case changed.
void TestMarkForm::init()
{
    m_pFolder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
}

void TestMarkForm::cleanup()
{
    // The panel goes first, so anything it does on destruction still finds the folder and the
    // globals as the case left them.
    m_pPanel.reset();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
    m_pFolder.reset();
}

void TestMarkForm::firstStartShowsDefaultsAndCreatesNoFile()
{
    QSignalSpy repaint(MessagePassing::instance(), &MessagePassing::TQFreashWholeSysSIGNAL);
    build();
    QVERIFY(box("checkBox_r")->isChecked());
    QVERIFY(box("checkBox_d")->isChecked());
    QVERIFY(box("checkBoxP2P")->isChecked());
    QVERIFY(!box("checkBoxP2PCenter")->isChecked());
    // Switching language and then destroying the panel must not write the defaults either; the
    // checks below show that not even the INI folder appears.
    MessagePassing::instance()->setLanguage(1);
    m_pPanel.reset();
    QCOMPARE(repaint.size(), 0);
    QVERIFY(!QFileInfo::exists(m_pFolder->file(kIni)));
    QVERIFY(!QFileInfo::exists(m_pFolder->file(QStringLiteral("INI"))));
}

void TestMarkForm::storedChoicesShown_data()
{
    QTest::addColumn<QByteArray>("ini");
    // radius, diameter, full length, half length
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<QString>("warning");
    QTest::newRow("all off") << QByteArray("[Circle]\nR=false\nD=false\n[P2P]\nP=false\nC=false\n")
                             << QList<bool>{false, false, false, false} << QString();
    // Only the P2P keys are present, so both Circle boxes fall back to their default of checked;
    // P=false and C=true give {true, true, false, true}.
    QTest::newRow("half only") << QByteArray("[P2P]\nP=false\nC=true\n") << QList<bool>{true, true, false, true}
                               << QString();
    // Keys outside any group do not match Circle/R and the rest, so all four boxes show the
    // defaults {true, true, true, false}.
    QTest::newRow("no groups") << QByteArray("R=false\nD=false\nP=false\nC=true\n")
                               << QList<bool>{true, true, true, false} << QString();
    // sizeof counts the terminating zero, hence the minus one; the embedded zero byte still goes
    // into the QByteArray because the length is given.
    QTest::newRow("not an INI file") << QByteArray(kBinary, sizeof(kBinary) - 1)
                                     << QList<bool>{true, true, true, false} << QStringLiteral("line without '='");
}

void TestMarkForm::storedChoicesShown()
{
    QFETCH(QByteArray, ini);
    QFETCH(QList<bool>, checked);
    QFETCH(QString, warning);
    QVERIFY(m_pFolder->write(kIni, ini));
    // The warning is raised while the constructor loads the file, so the expectation has to be set
    // before build.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QSignalSpy repaint(MessagePassing::instance(), &MessagePassing::TQFreashWholeSysSIGNAL);
    build();
    const QList<bool> shown{box("checkBox_r")->isChecked(), box("checkBox_d")->isChecked(),
                            box("checkBoxP2P")->isChecked(), box("checkBoxP2PCenter")->isChecked()};
    QCOMPARE(shown, checked);
    QCOMPARE(repaint.size(), 0);
    QFile file(m_pFolder->file(kIni));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Loading never rewrites the file: its bytes are left exactly as written, even when they could
    // not be read as settings.
    QCOMPARE(file.readAll(), ini);
}

void TestMarkForm::clickStoresThenRepaints_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("stored");
    // The stored value is the opposite of the box's default, because one click from the
    // first-start state flips it.
    QTest::newRow("radius") << "checkBox_r" << "Circle/R" << false;
    QTest::newRow("diameter") << "checkBox_d" << "Circle/D" << false;
    QTest::newRow("full length") << "checkBoxP2P" << "P2P/P" << false;
    QTest::newRow("half length") << "checkBoxP2PCenter" << "P2P/C" << true;
}

void TestMarkForm::clickStoresThenRepaints()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(bool, stored);
    build();
    m_pPanel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pPanel.get()));
    // What a shape reading the file at the repaint would find.
    QList<QVariant> seenAtRepaint;
    // The panel is the context object, so the connection ends with the panel. The lambda reads the
    // file at the moment of the signal, which proves that the write came first.
    connect(MessagePassing::instance(), &MessagePassing::TQFreashWholeSysSIGNAL, m_pPanel.get(),
            [&seenAtRepaint, key] { seenAtRepaint << storedValue(key); });
    auto* check = m_pPanel->findChild<QCheckBox*>(box);
    // Clicks a few pixels from the left edge, half way down, which lands inside the box's own
    // area.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    QCOMPARE(check->isChecked(), stored);
    QCOMPARE(seenAtRepaint.size(), 1);
    QCOMPARE(seenAtRepaint.first().toBool(), stored);

    SettingsFile settings(m_pFolder->file(kIni));
    // The file did not exist before the click, so the single key shows that a click writes only
    // its own choice.
    QCOMPARE(settings.allKeys(), QStringList{key});
    QCOMPARE(settings.value(key).toString(), stored ? QStringLiteral("true") : QStringLiteral("false"));

    // A second click, this time through click(), stores and repaints again with the value flipped
    // back.
    check->click();
    QCOMPARE(seenAtRepaint.size(), 2);
    QCOMPARE(seenAtRepaint.last().toBool(), !stored);
}

void TestMarkForm::onlyClicksStore()
{
    build();
    QSignalSpy repaint(MessagePassing::instance(), &MessagePassing::TQFreashWholeSysSIGNAL);
    // Neither setChecked nor toggle is a user click, so neither may store or repaint.
    box("checkBoxP2PCenter")->setChecked(true);
    box("checkBox_r")->toggle();
    QCOMPARE(repaint.size(), 0);
    QVERIFY(!QFileInfo::exists(m_pFolder->file(kIni)));
}

void TestMarkForm::failedWriteIsLoggedAndTheChoiceHolds()
{
    // A folder where the file should be: the write fails, as on a read-only disk.
    QVERIFY(QDir().mkpath(m_pFolder->file(kIni)));
    build();
    QSignalSpy repaint(MessagePassing::instance(), &MessagePassing::TQFreashWholeSysSIGNAL);
    // The warning must name the key that failed, and it is expected before the click that raises
    // it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write.*P2P/C")));
    box("checkBoxP2PCenter")->click();
    // The repaint is still sent although the write failed.
    QCOMPARE(repaint.size(), 1);
    // The shapes, reading the file in this process, still see the choice.
    QCOMPARE(storedValue(QStringLiteral("P2P/C")).toBool(), true);
}

void TestMarkForm::languageSwitch_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("zh-CN") << 0 << QStringList{"标注设置", "圆的标注：", "半径", "直径", "点间距:", "点间距", "中点距"};
    QTest::newRow("en") << 1 << QStringList{"Mark Setting", "Circle:", "R", "D", "P2P:", "P2P", "P2C"};
    QTest::newRow("zh-TW") << 2 << QStringList{"標註設置", "圓的標註：", "半徑", "直徑", "點間距:", "點間距", "中點距"};
}

void TestMarkForm::languageSwitch()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    // Starts in a language other than the one checked, so that the later setLanguage is a real
    // switch: language 1 starts in 2, and languages 0 and 2 start in 1.
    MessagePassing::instance()->setLanguage(language == 1 ? 2 : 1);
    build();
    MessagePassing::instance()->setLanguage(language);
    const QStringList shown{m_pPanel->findChild<QLabel*>(QStringLiteral("labTitle"))->text(),
                            m_pPanel->findChild<QLabel*>(QStringLiteral("label_circle"))->text(),
                            box("checkBox_r")->text(),
                            box("checkBox_d")->text(),
                            m_pPanel->findChild<QLabel*>(QStringLiteral("labP2P"))->text(),
                            box("checkBoxP2P")->text(),
                            box("checkBoxP2PCenter")->text()};
    QCOMPARE(shown, texts);
}

void TestMarkForm::sizeIndexes_data()
{
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<int>("title");
    QTest::addColumn<QMargins>("pageMargins");
    QTest::addColumn<int>("rowMargin");
    QTest::addColumn<int>("rowSpacing");
    QTest::newRow("10") << 10 << QSize(274, 95) << 40 << QMargins(0, 0, 0, 4) << 10 << 6;
    // Every value follows the size index with fractions dropped. At 14 the page is 274*1.4=383.6 →
    // 383 by 95*1.4=133, the title is 4*14=56, the bottom margin is 0.4*14=5.6 → 5 and the row
    // spacing is 0.6*14=8.4 → 8.
    QTest::newRow("14") << 14 << QSize(383, 133) << 56 << QMargins(0, 0, 0, 5) << 14 << 8;
    QTest::newRow("20") << 20 << QSize(548, 190) << 80 << QMargins(0, 0, 0, 8) << 20 << 12;
}

void TestMarkForm::sizeIndexes()
{
    QFETCH(int, sizeIndex);
    QFETCH(QSize, page);
    QFETCH(int, title);
    QFETCH(QMargins, pageMargins);
    QFETCH(int, rowMargin);
    QFETCH(int, rowSpacing);
    // Set before build, because the constructor reads the size index.
    g_nResolutionType = sizeIndex;
    build();
    QCOMPARE(m_pPanel->size(), page);
    QCOMPARE(m_pPanel->findChild<QWidget*>(QStringLiteral("widgetTitle"))->maximumHeight(), title);
    QCOMPARE(m_pPanel->findChild<QLayout*>(QStringLiteral("verticalLayout"))->contentsMargins(), pageMargins);
    auto* row = m_pPanel->findChild<QLayout*>(QStringLiteral("horizontalLayout_3"));
    QCOMPARE(row->contentsMargins(), QMargins(rowMargin, 0, rowMargin, 0));
    QCOMPARE(row->spacing(), rowSpacing);
    // The check box style is the hub's shared sheet at every size index.
    QCOMPARE(box("checkBox_d")->styleSheet(), MessagePassing::instance()->checkBoxStyle());
}

// QTEST_MAIN supplies main(); the moc include below is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestMarkForm)
#include "tst_markform.moc"
