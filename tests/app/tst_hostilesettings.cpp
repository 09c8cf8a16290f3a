#include "HostilePictures.h"
#include "ImageHistory.h"
#include "ItemLayer.h"
#include "LiveWindow.h"
#include "MeasureModule.h"
#include "SettingsFile.h"
#include "WarningLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <functional>

// Every settings file the program reads on the way to a live picture and the
// measurement page, all of them hostile at once: the program starts, keeps the
// good entries, and leaves what it could not read as it was.
class TestHostileSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_fixture.initCase(); }
    void cleanupTestCase() { m_fixture.cleanupCase(); }

    void programStartsWithHostileFiles_data();
    void programStartsWithHostileFiles();
    void programStartsWithSpecialFiles_data();
    void programStartsWithSpecialFiles();

private:
    LiveWindowFixture m_fixture;
};

namespace {

struct FileCase
{
    const char* name;
    const char* good;    // lines the program must still load, before any section of the bad one
    const char* section; // section of the bad key, "" for [General]
    const char* key;     // a key the program reads
    bool written = false; // the program sets that key on the way (then its new value stands)
};

const FileCase kFiles[] = {
    {"OtherSet.ini", "Resolution=1\n", "", "language"},
    {"ImageHistory.ini", "0=%PIC%\nTotalCnt=1\n", "", "5"},
    {"INI/MeasureSet.ini", "[MeasureSet]\nLineSave=0\nFontSize=30\n", "MeasureSet", "PenSize"},
    {"INI/SCALE_INFO.ini", "[Camera_0_scl_1]\nName=good\nUnit=mm\nBits=2\nValue=1\nDistance=100\n", "Camera_0_scl_2",
     "Bits"},
    {"INI/ECLP2P.ini", "", "", "total"},
    {"INI/MeasureData.ini", "[P2P]\nC=true\n", "P2P", "P"},
    {"deviceForm.ini", "", "", "LastCameraName", true},
    {"MainWidget.ini", "", "", "splitterLeft"},
    {"MeasureForm.ini", "", "", "isCanMoveItem"},
    {"ScaleSet.ini", "", "", "isLock"},
    {"SINGLE_CROSSINFO.ini", "[Camera_0]\nHORSIZE=1\nHOR_0_POS=500\nHOR_0_VISABLE=1\n", "Camera_0", "VERSIZE"},
    {"INI/SINGLE_TENCROSSINFO.ini", "", "", "TENSIZE"},
    {"CPlottingScale.ini", "", "", "pos"},
    {"LineFormSet.ini", "", "", "colorIndex"},
};

// Refused whatever the file: it proves the file was read when it is logged.
const QByteArray kMarker = "zz_marker=@Variant(\\0\\0\\0\\x46\\0\\0\\0\\0)";

QStringList g_listMarkedFiles;

void countMarkers(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("[Settings]"))
        && message.contains(QLatin1String("zz_marker")))
        g_listMarkedFiles << message.section(QLatin1Char(' '), 1, 1);
}

// Starts as the program does on the way to a live picture and the measurement
// page; whileUp runs with the window up. Returns whether a camera opened.
bool startToMeasuring(int* historyCount, const std::function<void(MainWindow&)>& whileUp)
{
    g_nResolutionType = 10;
    MessagePassing::instance()->setIsCameraMode(true);
    // The hub reads the history once per process, as at start; here, read as it does.
    ImageHistory history(QStringLiteral("."));
    history.compact();
    *historyCount = history.count();
    MainWindow window;
    if (!openVirtualCamera(window))
        return false;
    window.mainWidget()->findChild<QToolButton*>(QStringLiteral("btnMeasure"))->click();
    window.mainWidget()->findChild<QToolButton*>(QStringLiteral("btnLine"))->click();
    reloadMeasureLabelSettings(); // read when the first shape is labelled
    whileUp(window);
    return true;
}

} // namespace

void TestHostileSettings::programStartsWithHostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("unreadable"); // the bad line must survive as it stood
    QTest::newRow("crafted serialised values") << "serialised" << true;
    QTest::newRow("random bytes") << "random" << false;
    QTest::newRow("huge numbers") << "huge" << false;
    QTest::newRow("negative numbers") << "negative" << false;
}

void TestHostileSettings::programStartsWithHostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, unreadable);

    m_fixture.m_folder.reset(); // puts the working folder back before the next one is made
    m_fixture.m_folder = std::make_unique<TestDataFolder>();
    TestDataFolder& data = *m_fixture.m_folder;
    QVERIFY(data.write(QStringLiteral("pics/a.jpg"), "jpg"));
    QRandomGenerator random(1414);
    QHash<QString, QByteArray> badLines;
    for (const FileCase& f : kFiles) {
        QByteArray bad = QByteArray(f.key) + '=';
        if (kind == QLatin1String("serialised")) {
            if (QByteArray(f.key) == "splitterLeft")
                bad += "@ByteArray(\\0\\0\\0\\xff\\0\\0\\0\\0\\x7f\\xff\\xff\\xff)";
            else if (QByteArray(f.name) == "deviceForm.ini")
                bad += "@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)";
            else
                bad += "@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)";
        } else if (kind == QLatin1String("random")) {
            for (int i = 0; i < 40; ++i)
                bad += char(random.bounded(256));
        } else if (kind == QLatin1String("huge")) {
            bad += "99999999999999999999";
        } else {
            bad += "-2147483648";
        }
        // The marker first: an open quote among random bytes may run to the end.
        QByteArray text = "[General]\n" + kMarker + "\n";
        text += QByteArray(f.good).replace("%PIC%", data.file(QStringLiteral("pics/a.jpg")).toUtf8());
        text += QByteArray("\n[") + (*f.section ? f.section : "General") + "]\n" + bad + "\n";
        QVERIFY(data.write(QString::fromLatin1(f.name), text));
        badLines.insert(QString::fromLatin1(f.name), bad);
    }

    g_listMarkedFiles.clear();
    struct Handler
    {
        QtMessageHandler previous = qInstallMessageHandler(countMarkers);
        ~Handler() { qInstallMessageHandler(previous); }
    };
    auto handler = std::make_unique<Handler>();
    int history = 0;
    const bool opened = startToMeasuring(&history, [](MainWindow& window) {
        QTRY_VERIFY2_WITH_TIMEOUT(g_listMarkedFiles.size() >= int(std::size(kFiles)),
                                  qPrintable(g_listMarkedFiles.join(QLatin1Char(' '))), 15000);
        QVERIFY(window.mainWidget()->isVisible());
        // The good cross line is there beside the bad count.
        auto* layer = window.mainWidget()->findChild<ItemLayer*>(QStringLiteral("itemLayer"));
        QCOMPARE(layer->m_pMeasureSys->GetLineCount(true), 1);
    });
    handler.reset();
    QVERIFY(opened);
    QCOMPARE(history, 1);
    for (const FileCase& f : kFiles)
        QVERIFY2(g_listMarkedFiles.contains(data.file(QString::fromLatin1(f.name))), f.name);

    QCOMPARE(MessagePassing::instance()->language(), 0);
    // What could not be read is still there as it was.
    for (const FileCase& f : kFiles) {
        QFile file(data.file(QString::fromLatin1(f.name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY2(saved.contains(kMarker), f.name);
        if (unreadable && !f.written)
            QVERIFY2(saved.contains(badLines.value(QString::fromLatin1(f.name))), f.name);
        if (f.written)
            QVERIFY2(SettingsFile(data.file(QString::fromLatin1(f.name))).contains(QString::fromLatin1(f.key)), f.name);
    }
    m_fixture.m_folder.reset();
}

void TestHostileSettings::programStartsWithSpecialFiles_data()
{
    QTest::addColumn<QString>("kind"); // as the hostile pictures make it
    QTest::newRow("FIFOs") << "fifo";
    QTest::newRow("folders") << "folder";
}

void TestHostileSettings::programStartsWithSpecialFiles()
{
    QFETCH(QString, kind);
    m_fixture.m_folder.reset();
    m_fixture.m_folder = std::make_unique<TestDataFolder>();
    TestDataFolder& data = *m_fixture.m_folder;
    // Reading a FIFO would wait for a writer that never comes.
    for (const FileCase& f : kFiles)
        QVERIFY(hostile::make(kind, data.file(QString::fromLatin1(f.name))));
    QVERIFY(hostile::make(kind, data.file(QStringLiteral("help/companyInfo.png"))));

    WarningLog log(QStringLiteral("[Settings]"));
    int history = -1;
    const bool opened = startToMeasuring(&history, [](MainWindow& window) {
        QVERIFY(window.mainWidget()->isVisible());
    });
    QVERIFY(opened);
    QCOMPARE(history, 0);
    const QStringList logged = log.lines();
    for (const FileCase& f : kFiles) {
        const QString path = data.file(QString::fromLatin1(f.name));
        // Left as it was.
        QVERIFY2(!QFileInfo(path).isFile() && QFileInfo::exists(path), f.name);
        // Read only when "MeasureSet.ini" turns line saving on.
        if (QByteArray(f.name) == "INI/ECLP2P.ini")
            continue;
        // Logged with its name.
        const int times = int(std::count_if(logged.begin(), logged.end(), [&](const QString& line) {
            return line.contains(QFileInfo(path).fileName()) && line.contains(QLatin1String("neither read nor written"));
        }));
        QVERIFY2(times >= 1, f.name);
    }
    m_fixture.m_folder.reset();
}

QTEST_MAIN(TestHostileSettings)
#include "tst_hostilesettings.moc"
