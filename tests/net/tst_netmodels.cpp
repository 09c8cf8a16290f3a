/*
 * Opens each of the nine network models through NetRig against the simulated SDK and checks what
 * the camera object builds and sends: its parameter table and names, the exposure scales (stepped
 * short and long, microsecond, identity), the slider ranges, and how setters come back through
 * readAllParams. kEveryModel lists all nine models, so one environment value serves every test,
 * and positionOf turns a designation into the list position that NetRig opens. The expected tables
 * come from stepped() and the local linear lambda. Each test starts from a fresh data folder, a
 * reset simulator and a new rig, and cleanup tears them down in reverse order.
 */
#include "NetExposure.h"
#include "NetModels.h"
#include "NetRig.h"
#include "TestDataFolder.h"

#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <climits>

namespace {

// Nine entries in the order positionOf assumes. A model's list position is the index passed to
// NetRig::open, so reordering one list without the other opens the wrong model.
const QByteArray kEveryModel = "N41@10.0.0.1,N21@10.0.0.2,N67@10.0.0.3,N61@10.0.0.4,N63@10.0.0.5,"
                               "N27@10.0.0.6,N25@10.0.0.7,Q73@10.0.0.8,Q71@10.0.0.9";

// Position of each model in kEveryModel.
int positionOf(const QString& designation)
{
    // Must match kEveryModel entry for entry. An unknown designation gives -1 from indexOf.
    static const QStringList order = {"N41", "N21", "N67", "N61", "N63", "N27", "N25", "Q73", "Q71"};
    return order.indexOf(designation);
}

using Table = QMap<int, QList<int>>;

// Builds the expected table shared by Q71, Q73 and N41. Key 0 is the exposure slider {min, max,
// current} with max 5541. The eight gains fill keys 2 to 9 as {0, max, 0}. Keys 10 to 14 are
// two-value switches whose second value is the current setting. Only key 12's first value depends
// on bw, which is what separates the Q models from N41.
Table stepped(QList<int> gains, bool bw)
{
    // gains: global, red, green, blue, saturation, contrast, sharpness, HDR maxima.
    Table t;
    t[0] = {0, 5541, 0};
    t[1] = {20, 200, 0};
    for (int k = 2; k <= 9; ++k)
        t[k] = {0, gains.at(k - 2), 0};
    t[10] = {1, 0};
    t[11] = {1, 0};
    t[12] = {bw ? 1 : 0, 0};
    t[13] = {0, 0};
    t[14] = {1, 0};
    return t;
}

} // namespace

// The nine network models: their tables, texts, ranges, exposure scales and
// the switches behind their buttons, read back through the simulated camera.
class tst_NetModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tablesAndNames_data();
    void tablesAndNames();
    void steppedShortScale_data();
    void steppedShortScale();
    void steppedLongScale_data();
    void steppedLongScale();
    void steppedIndexOfEveryPositionRoundTrips();
    void microsecondScale_data();
    void microsecondScale();
    void identityScale_data();
    void identityScale();
    void sliderRanges_data();
    void sliderRanges();
    void settersReadBackThroughEachModelsRead_data();
    void settersReadBackThroughEachModelsRead();
    void n25ReadKeepsItsMissingGreenGain();

private:
    // Created once in initTestCase and kept for the whole run, while m_folder is replaced for
    // every test.
    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<NetRig> m_rig;
};

void tst_NetModels::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    // Builds the MessagePassing singleton up front, so it exists before any test opens a camera.
    MessagePassing::instance();
}

void tst_NetModels::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // The rig is created after the reset, so each test's rig starts against a freshly reset
    // simulator.
    netsim_reset();
    m_rig = std::make_unique<NetRig>();
}

void tst_NetModels::cleanup()
{
    // Destroys the rig before resetting the simulator. It then drops the model list from the
    // environment so no later test inherits it.
    m_rig.reset();
    netsim_reset();
    qunsetenv("ZELTORA_SIM_NETCAMS");
    m_folder.reset();
}

void tst_NetModels::tablesAndNames_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<Table>("table");

    QTest::newRow("Q71") << "Q71" << "NetCamera_Q71" << QSize(3840, 2160)
                         << stepped({80, 2047, 900, 2047, 254, 254, 254, 254}, true);
    QTest::newRow("Q73") << "Q73" << "NetCamera_Q73" << QSize(1920, 1080)
                         << stepped({80, 1023, 1023, 1023, 255, 255, 30, 255}, true);
    QTest::newRow("N41") << "N41" << "NetCamera_N41" << QSize(1920, 1080)
                         << stepped({50, 1023, 1023, 1023, 255, 255, 100, 255}, false);

    // Builds the table for the linear models. An empty slider entry leaves its key out altogether,
    // which is how N25's key 4 goes missing. The five available flags become {flag, 0} at keys 10
    // to 14.
    auto linear = [](QList<QList<int>> sliders, QList<int> available) {
        Table t;
        for (int k = 0; k < sliders.size(); ++k) {
            if (!sliders.at(k).isEmpty())
                t[k] = {sliders.at(k).at(0), sliders.at(k).at(1), 0};
        }
        for (int k = 0; k < 5; ++k)
            t[10 + k] = {available.at(k), 0};
        return t;
    };
    QTest::newRow("N21") << "N21" << "NetCamera_N21" << QSize(1920, 1080)
                         << linear({{0, 5525}, {20, 200}, {0, 7000}, {0, 1023}, {0, 1023}, {0, 1023}, {0, 255},
                                    {0, 255}, {0, 100}, {0, 255}},
                                   {1, 1, 0, 0, 0});
    QTest::newRow("N25") << "N25" << "NetCamera_N25" << QSize(1920, 1080)
                         << linear({{1, 1108}, {20, 200}, {0, 50}, {16, 511}, {}, {16, 511}, {0, 16}, {0, 100},
                                    {0, 150}, {0, 16}},
                                   {1, 1, 1, 1, 0});
    QTest::newRow("N27") << "N27" << "NetCamera_N27" << QSize(1920, 1080)
                         << linear({{1, 1108}, {20, 200}, {0, 50}, {16, 511}, {16, 511}, {16, 511}, {0, 16}, {0, 100},
                                    {0, 150}, {0, 16}},
                                   {1, 1, 1, 0, 0});
    // N61 and N63 share one expected table and differ only in their type name.
    for (const char* n : {"N61", "N63"})
        QTest::newRow(n) << n << QStringLiteral("NetCamera_%1").arg(QLatin1String(n)) << QSize(1920, 1080)
                         << linear({{1, 1108}, {20, 200}, {0, 20}, {16, 511}, {16, 511}, {16, 511}, {0, 16}, {0, 100},
                                    {0, 150}, {0, 16}},
                                   {1, 1, 1, 0, 0});
    QTest::newRow("N67") << "N67" << "NetCamera_N67" << QSize(1920, 1080)
                         << linear({{33, 33033}, {20, 200}, {0, 80}, {16, 1023}, {16, 1023}, {16, 1023}, {0, 255},
                                    {1, 100}, {0, 100}, {0, 20}},
                                   {1, 1, 1, 0, 0});
}

void tst_NetModels::tablesAndNames()
{
    QFETCH(QString, designation);
    QFETCH(QString, typeName);
    QFETCH(QSize, frame);
    QFETCH(Table, table);
    // Opens the model at its position in kEveryModel; every test uses this same list.
    NetCamera* camera = m_rig->open(kEveryModel, positionOf(designation));
    QVERIFY(camera);
    QCOMPARE(camera->typeName(), typeName);
    QCOMPARE(QString::fromLatin1(camera->metaObject()->className()), typeName);
    QVERIFY(qobject_cast<NetCamera*>(camera));
    QCOMPARE(camera->m_mapParams, table);
    // Keys 15 and 16 are in no table, so they must read back as the empty list that QMap::value
    // gives for a missing key. The same holds for N25's key 4.
    for (int key = 0; key <= 16; ++key)
        QCOMPARE(camera->getParamList(key), table.value(key));
    // The picture size follows the model (3840x2160 for Q71), while getFrameSize reports 1920x1080
    // for every model.
    QCOMPARE(camera->frameImage().size(), frame);
    QCOMPARE(camera->getFrameSize(), QSize(1920, 1080));
    // The display-name list is indexed by the same list position, with "(Net)" appended to the
    // designation.
    QCOMPARE(g_listNetCameraName.at(positionOf(designation)), designation + QStringLiteral("(Net)"));
}

void tst_NetModels::steppedShortScale_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sent");
    QTest::newRow("0") << 0 << "7us" << 7;
    QTest::newRow("1") << 1 << "10us" << 10;
    QTest::newRow("5541") << 5541 << "16630us" << 16630;
}

void tst_NetModels::steppedShortScale()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(int, sent);
    for (const char* model : {"Q71", "Q73", "N41"}) {
        NetCamera* camera = m_rig->open(kEveryModel, positionOf(QLatin1String(model)));
        netsim_clearLog();
        // Without the send flag, the text is computed with no SDK call. With it, exactly one
        // WF_SetExposure carries the microsecond value; for example, position 5541 reads 16630us
        // and sends 16630.
        QCOMPARE(camera->exposureToText(position, false, false), text);
        QVERIFY(netsim_callLog().empty());
        QCOMPARE(camera->exposureToText(position, false, true), text);
        QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_SetExposure(0," + std::to_string(sent) + ")"}));
        // The inverse lookup from the sent value lands back on the position for all three stepped
        // models.
        QCOMPARE(camera->exposureToIndex(sent, false), position);
        delete camera;
    }
    // The index side, with the values between positions and out of range.
    const QList<QPair<int, int>> indexes = {{16630, 5541}, {16631, 5541}, {10, 1}, {8, 0}, {0, -1}, {-1, 5541},
                                            {INT_MIN, 5541}, {9, 1}};
    // Values between positions go to the nearer one: 8 goes to position 0 (7us) and 9 to position
    // 1 (10us). Values past the last position clamp to 5541, 0 gives -1, and any negative value
    // gives the last position.
    for (const auto& p : indexes)
        QCOMPARE(steppedExposureIndex(p.first, false), p.second);
}

void tst_NetModels::steppedLongScale_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sent");
    QTest::newRow("0") << 0 << "7us" << 7;
    QTest::newRow("30") << 30 << "967us" << 967;
    QTest::newRow("31") << 31 << "1ms" << 1000;
    QTest::newRow("130") << 130 << "100ms" << 100000;
    QTest::newRow("131") << 131 << "150ms" << 150000;
    QTest::newRow("147") << 147 << "950ms" << 950000;
    QTest::newRow("148") << 148 << "1s" << 1000000;
    QTest::newRow("149") << 149 << "1.1s" << 1100000;
    QTest::newRow("188") << 188 << "5s" << 5000000;
}

void tst_NetModels::steppedLongScale()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(int, sent);
    NetCamera* camera = m_rig->open(kEveryModel, positionOf(QStringLiteral("Q73")));
    netsim_clearLog();
    // On the long scale, positions 0 to 30 stay in microseconds, 31 reads 1ms, and from 148 the
    // text switches to seconds. For example, 149 reads 1.1s and sends 1100000.
    QCOMPARE(camera->exposureToText(position, true, true), text);
    QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_SetExposure(0," + std::to_string(sent) + ")"}));
    // The value sent is also what the simulator stores as parameter 0 for that camera.
    QCOMPARE(netsim_param(positionOf(QStringLiteral("Q73")), 0), sent);
    QCOMPARE(camera->exposureToIndex(sent, true), position);

    const QList<QPair<int, int>> indexes = {{7, 0},         {967, 30},      {999, 31},      {1000, 31},
                                            {1500, 32},     {100000, 130},  {150000, 131},  {950000, 147},
                                            {1000000, 148}, {5000000, 188}, {9000000, 188}, {-5, 188},
                                            {0, 0},         {99999, 130},   {999999, 148}};
    // Unlike the short scale, 0 gives position 0 here. In-between values such as 999 and 1500 go
    // to 31 and 32, while values above 5000000 and negatives clamp to 188.
    for (const auto& p : indexes)
        QCOMPARE(steppedExposureIndex(p.first, true), p.second);
}

void tst_NetModels::steppedIndexOfEveryPositionRoundTrips()
{
    // Every position of both scales must survive steppedExposure followed by steppedExposureIndex,
    // which the spot checks above cannot prove alone.
    for (int i = 0; i <= 5541; ++i)
        QCOMPARE(steppedExposureIndex(steppedExposure(i, false), false), i);
    for (int i = 0; i <= 188; ++i)
        QCOMPARE(steppedExposureIndex(steppedExposure(i, true), true), i);
    // Far outside the slider no value wraps.
    QCOMPARE(steppedExposure(INT_MAX, true), INT_MAX);
    QCOMPARE(steppedExposure(INT_MIN, false), INT_MIN);
}

void tst_NetModels::microsecondScale_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");
    QTest::newRow("16606") << 16606 << 5525;
    QTest::newRow("16607") << 16607 << 5525;
    QTest::newRow("16608") << 16608 << 5525;
    QTest::newRow("500") << 500 << 156;
    QTest::newRow("34") << 34 << 1;
    QTest::newRow("33") << 33 << 0;
    QTest::newRow("31") << 31 << 0;
    QTest::newRow("0") << 0 << -10;
    QTest::newRow("-1") << -1 << 5525;
    QTest::newRow("INT_MIN") << INT_MIN << 5525;
}

void tst_NetModels::microsecondScale()
{
    QFETCH(int, value);
    QFETCH(int, index);
    NetCamera* camera = m_rig->open(kEveryModel, positionOf(QStringLiteral("N21")));
    // N21 uses one microsecond scale whatever the long flag. Values 16606 to 16608 all land on the
    // top position 5525, 500 lands on 156, and 33 and below on 0. The value 0 gives -10 and
    // negatives give the top position.
    QCOMPARE(camera->exposureToIndex(value, false), index);
    QCOMPARE(camera->exposureToIndex(value, true), index);

    netsim_clearLog();
    QCOMPARE(camera->exposureToText(0, false, false), QStringLiteral("32us"));
    // Even with the long flag, position 188 reads 596us rather than a long-scale value. Neither
    // text call reaches the SDK.
    QCOMPARE(camera->exposureToText(188, true, false), QStringLiteral("596us"));
    QVERIFY(netsim_callLog().empty());
    QCOMPARE(camera->exposureToText(5525, false, true), QStringLiteral("16607us"));
    QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_SetExposure(0,16607)"}));
    // Round trip over the whole N21 range, 0 to 5525.
    for (int p = 0; p <= 5525; ++p)
        QCOMPARE(microsecondExposureIndex(microsecondExposure(p)), p);
}

void tst_NetModels::identityScale_data()
{
    QTest::addColumn<QString>("designation");
    for (const char* n : {"N25", "N27", "N61", "N63", "N67"})
        QTest::newRow(n) << n;
}

void tst_NetModels::identityScale()
{
    QFETCH(QString, designation);
    NetCamera* camera = m_rig->open(kEveryModel, positionOf(designation));
    // On these five models the position is the raw value on both scales, and the text is the bare
    // number without a unit. Only the send flag produces the WF_SetExposure call.
    QCOMPARE(camera->exposureToIndex(500, false), 500);
    QCOMPARE(camera->exposureToIndex(500, true), 500);
    netsim_clearLog();
    QCOMPARE(camera->exposureToText(500, true, false), QStringLiteral("500"));
    QVERIFY(netsim_callLog().empty());
    QCOMPARE(camera->exposureToText(500, false, true), QStringLiteral("500"));
    QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_SetExposure(0,500)"}));
}

void tst_NetModels::sliderRanges_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QPoint>("shortRange");
    QTest::addColumn<QPoint>("longRange");
    QTest::newRow("Q71") << "Q71" << QPoint(0, 5541) << QPoint(0, 188);
    QTest::newRow("Q73") << "Q73" << QPoint(0, 5541) << QPoint(0, 188);
    QTest::newRow("N41") << "N41" << QPoint(0, 5541) << QPoint(0, 188);
    QTest::newRow("N21") << "N21" << QPoint(0, 5525) << QPoint(0, 188);
    QTest::newRow("N25") << "N25" << QPoint(1, 1108) << QPoint(1, 1108);
    QTest::newRow("N27") << "N27" << QPoint(1, 1108) << QPoint(1, 188);
    QTest::newRow("N61") << "N61" << QPoint(1, 1108) << QPoint(1, 188);
    QTest::newRow("N63") << "N63" << QPoint(1, 1108) << QPoint(1, 188);
    QTest::newRow("N67") << "N67" << QPoint(33, 33033) << QPoint(33, 188);
}

void tst_NetModels::sliderRanges()
{
    QFETCH(QString, designation);
    QFETCH(QPoint, shortRange);
    QFETCH(QPoint, longRange);
    NetCamera* camera = m_rig->open(kEveryModel, positionOf(designation));
    QSlider slider;
    // The short range follows each model's key 0 slider. The long range keeps that minimum but
    // ends at 188 on every model except N25, which stays 1 to 1108.
    camera->setLongExposureSliderRange(&slider, false);
    QCOMPARE(QPoint(slider.minimum(), slider.maximum()), shortRange);
    camera->setLongExposureSliderRange(&slider, true);
    QCOMPARE(QPoint(slider.minimum(), slider.maximum()), longRange);
    // A null slider is passed as well, with nothing to read back.
    camera->setLongExposureSliderRange(nullptr, true);
}

void tst_NetModels::settersReadBackThroughEachModelsRead_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("bwCall");
    QTest::addColumn<bool>("noiseReduction");
    QTest::newRow("Q71") << "Q71" << "WF_SetTemperature" << false;
    QTest::newRow("Q73") << "Q73" << "WF_SetTemperature" << false;
    QTest::newRow("N41") << "N41" << "WF_SetTemperature" << false;
    QTest::newRow("N21") << "N21" << "WF_SetBWMode" << false;
    QTest::newRow("N25") << "N25" << "WF_SetBWMode" << true;
    QTest::newRow("N27") << "N27" << "WF_SetBWMode" << false;
    QTest::newRow("N61") << "N61" << "WF_SetBWMode" << false;
    QTest::newRow("N63") << "N63" << "WF_SetBWMode" << false;
    QTest::newRow("N67") << "N67" << "WF_SetBWMode" << false;
}

void tst_NetModels::settersReadBackThroughEachModelsRead()
{
    QFETCH(QString, designation);
    QFETCH(QString, bwCall);
    QFETCH(bool, noiseReduction);
    NetCamera* camera = m_rig->open(kEveryModel, positionOf(designation));
    // The Q models and N41 use the stepped scale. The others take the position as it is, except
    // N21, whose microsecond scale shows in the read-back exposure below.
    const bool stepped = designation.startsWith(QLatin1Char('Q')) || designation == QLatin1String("N41");
    netsim_clearLog();
    // Each setter with a value of its own; the exposure as the slider sends it.
    const QString text = camera->exposureToText(stepped ? 100 : 40, false, true);
    // Keys 1 to 9 get 21 to 29, so each read-back value identifies its key.
    for (int key = 1; key <= 9; ++key)
        camera->setParam(key, 20 + key);
    camera->setMirr(1);
    camera->setFilp(1);
    camera->setBwMode(1);
    camera->set3DNR(1);
    // The black-and-white switch goes out through WF_SetTemperature on the stepped models and
    // WF_SetBWMode on the rest. Only N25 issues WF_Set3DNR.
    QCOMPARE(wasCalled(bwCall.toStdString() + "(0,1)"), true);
    QCOMPARE(wasCalled("WF_Set3DNR(0,1)"), noiseReduction);

    QSignalSpy effect(MessagePassing::instance(), &MessagePassing::initImgEffectSIGNAL);
    // One read must emit initImgEffectSIGNAL exactly once.
    camera->readAllParams();
    QCOMPARE(effect.count(), 1);
    // The read exposure is in raw microseconds: stepped position 100 is 307, N21 position 40 is
    // 152, and the identity models keep 40. Mapping it back gives the position again.
    const int exposure = stepped ? 307 : designation == QLatin1String("N21") ? 152 : 40;
    QCOMPARE(camera->getParamList(0).at(2), exposure);
    QCOMPARE(camera->exposureToIndex(exposure, false), stepped ? 100 : 40);
    QVERIFY(!text.isEmpty());
    for (int key = 1; key <= 9; ++key) {
        // N25 has no green gain key, and the read must not create one.
        if (designation == QLatin1String("N25") && key == 4)
            QVERIFY(camera->getParamList(4).isEmpty());
        else
            QCOMPARE(camera->getParamList(key).at(2), 20 + key);
    }
    // Keys 10 and 11 read back the 1 that setMirr and setFilp sent.
    QCOMPARE(camera->getParamList(10).at(1), 1);
    QCOMPARE(camera->getParamList(11).at(1), 1);
    // Black-and-white reads back on every model, noise reduction where it exists.
    QCOMPARE(camera->getParamList(12).at(1), 1);
    QCOMPARE(camera->getParamList(13).at(1), noiseReduction ? 1 : 0);
    // Key 14 stays 0 because no exposure type has been set yet.
    QCOMPARE(camera->getParamList(14).at(1), 0);

    // The exposure type switch of the stepped models reads back on its own.
    if (stepped) {
        // Turning black-and-white off and exposure type on shows that keys 12 and 14 read back
        // independently on the stepped models.
        camera->setBwMode(0);
        camera->setExposureType(1);
        camera->readAllParams();
        QCOMPARE(camera->getParamList(12).at(1), 0);
        QCOMPARE(camera->getParamList(14).at(1), 1);
    }
}

void tst_NetModels::n25ReadKeepsItsMissingGreenGain()
{
    const int at = positionOf(QStringLiteral("N25"));
    NetCamera* camera = m_rig->open(kEveryModel, at);
    // Stores 77 in the simulator and makes WF_GetAllParam fail, so any value taken from the
    // simulator rather than from the failed record would show.
    netsim_setParam(at, 13, 77);
    netsim_setResult("WF_GetAllParam", -1);
    // Key 14 gets a two-value entry before the read, and the same {0, 0} must remain afterwards.
    camera->m_mapParams[14] = {0, 0};
    netsim_clearLog();
    QSignalSpy effect(MessagePassing::instance(), &MessagePassing::initImgEffectSIGNAL);
    camera->readAllParams();
    // No single-parameter query; a failed read still copies its record (zeros).
    QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_GetAllParam(0)"}));
    QCOMPARE(effect.count(), 1);
    QVERIFY(!camera->m_mapParams.contains(4));
    QCOMPARE(camera->getParamList(14), (QList<int>{0, 0}));
    // Key 0 keeps its slider range of 1 to 1108, and its current value comes from the zeroed
    // record.
    QCOMPARE(camera->getParamList(0), (QList<int>{1, 1108, 0}));
}

QTEST_MAIN(tst_NetModels)
#include "tst_netmodels.moc"
