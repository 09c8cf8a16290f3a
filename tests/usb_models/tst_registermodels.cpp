/*
 * Runs the behaviour shared by the register-based models through ModelRig, which pairs a camera of
 * a given designation with a recording capture device backed by a virtual register file. Most
 * tests build a fresh rig per row or per model, optionally call initWithVersion, and then drive
 * the camera through setParam, the exposure scales, mirror and flip, reads and resets. They then
 * compare the recorded property sets, the virtual registers and the camera's store m_mapParams.
 * setParam leaves the store alone; readAllParams and the sync calls fill it, keeping the last good
 * value whenever an answer is refused.
 */
#include "ModelRig.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "UVCCamera_Q43.h"
#include "UVCCamera_Q57.h"
#include "UVCCamera_Q71.h"
#include "UVCCamera_Q75.h"
#include "UVCRegisterCamera.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSlider>
#include <QThread>
#include <QtTest>

#include <limits>

using ParamMap = QMap<int, QList<int>>;

namespace {

// The eleven models the loops and per-model tables cover; Q31 is left out and appears only in rows
// of its own.
const QStringList kRegisterModels = {QStringLiteral("Q33"), QStringLiteral("Q41"), QStringLiteral("Q43"),
                                     QStringLiteral("Q47"), QStringLiteral("Q53"), QStringLiteral("Q57"),
                                     QStringLiteral("Q61"), QStringLiteral("Q71LZ"), QStringLiteral("Q71"),
                                     QStringLiteral("Q73"), QStringLiteral("Q75")};

} // namespace

// What every register model shares: opening at its native size, its store and
// exposure scales, the full read and the syncs against the virtual camera's
// register file, mirror and flip, reset, firmware text, and garbage answers.
class tst_RegisterModels : public QObject
{
    Q_OBJECT

private slots:
    // A fresh data folder per row, so an OtherSet.ini written by one row never reaches the next.
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void opensAtItsNativeSize_data();
    void opensAtItsNativeSize();
    void resolutionSetting_data();
    void resolutionSetting();
    void frameRateCapAndBonus_data();
    void frameRateCapAndBonus();
    void storeAtConstruction_data();
    void storeAtConstruction();
    void shortScale_data();
    void shortScale();
    void longScaleSteps_data();
    void longScaleSteps();
    void longScaleMapsEveryIndexBack();
    void fullReadFromTheRegisterFile_data();
    void fullReadFromTheRegisterFile();
    void mirrorAndFlip();
    void mirrorFlipRegisterOutOfRangeChangesNothing();
    void garbageReadsKeepTheLastGoodValue_data();
    void garbageReadsKeepTheLastGoodValue();
    void setParamWritesItsRegisterOnly_data();
    void setParamWritesItsRegisterOnly();
    void syncsAfterWhiteBalanceAndExposure();
    void autoExposureFollowsOnlyTheReads();
    void resetEffect_data();
    void resetEffect();
    void firmwareVersionText_data();
    void firmwareVersionText();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

// Each model opens at its native capture mode. Q57 has a 2100x1800 blend and NV12, and the
// 3840x2160 models use a 1600x1000 blend.
void tst_RegisterModels::opensAtItsNativeSize_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("blend");
    QTest::addColumn<int>("format");
    QTest::newRow("Q31") << "Q31" << "UVCCamera_Q31" << QSize(1920, 1080) << QSize(800, 500) << int(RawFormat::Mjpeg);
    QTest::newRow("Q33") << "Q33" << "UVCCamera_Q33" << QSize(1920, 1080) << QSize(800, 500) << int(RawFormat::Mjpeg);
    QTest::newRow("Q41") << "Q41" << "UVCCamera_Q41" << QSize(4000, 3000) << QSize(800, 500) << int(RawFormat::Mjpeg);
    QTest::newRow("Q43") << "Q43" << "UVCCamera_Q43" << QSize(4096, 3072) << QSize(800, 500) << int(RawFormat::Mjpeg);
    QTest::newRow("Q47") << "Q47" << "UVCCamera_Q47" << QSize(4096, 4096) << QSize(800, 500) << int(RawFormat::Mjpeg);
    QTest::newRow("Q53") << "Q53" << "UVCCamera_Q53" << QSize(5472, 3648) << QSize(800, 500) << int(RawFormat::Mjpeg);
    QTest::newRow("Q57") << "Q57" << "UVCCamera_Q57" << QSize(2480, 2048) << QSize(2100, 1800) << int(RawFormat::Nv12);
    QTest::newRow("Q61") << "Q61" << "UVCCamera_Q61" << QSize(3072, 2048) << QSize(800, 500) << int(RawFormat::Mjpeg);
    QTest::newRow("Q71LZ") << "Q71LZ" << "UVCCamera_Q71LZ" << QSize(3840, 2160) << QSize(1600, 1000) << int(RawFormat::Yuyv);
    QTest::newRow("Q71") << "Q71" << "UVCCamera_Q71" << QSize(3840, 2160) << QSize(1600, 1000) << int(RawFormat::Yuyv);
    QTest::newRow("Q73") << "Q73" << "UVCCamera_Q73" << QSize(3840, 2160) << QSize(1600, 1000) << int(RawFormat::Mjpeg);
    QTest::newRow("Q75") << "Q75" << "UVCCamera_Q75" << QSize(3840, 2160) << QSize(1600, 1000) << int(RawFormat::Yuyv);
}

void tst_RegisterModels::opensAtItsNativeSize()
{
    QFETCH(QString, designation);
    QFETCH(QString, type);
    QFETCH(QSize, size);
    QFETCH(QSize, blend);
    QFETCH(int, format);
    ModelRig rig(designation);
    QVERIFY(rig.camera);
    // Both the reported type name and the Qt class name must be UVCCamera_ plus the designation,
    // showing the rig built that subclass.
    QCOMPARE(rig.camera->typeName(), type);
    QCOMPARE(QString::fromLatin1(rig.camera->metaObject()->className()), type);
    QVERIFY(rig.camera->capture()->isOpened());
    QCOMPARE(QSize(rig.camera->m_nWidth, rig.camera->m_nHeight), size);
    QCOMPARE(rig.camera->getFrameSize(), size);
    QCOMPARE(rig.camera->getBlendSize(), blend);
    // Q31 alone opens at resolution index 1; every other model opens at 0.
    QCOMPARE(rig.camera->m_nResolutionIndex, designation == QLatin1String("Q31") ? 1 : 0);
    const CaptureMode mode = rig.device->m_virtual.mode();
    QCOMPARE(QSize(mode.width, mode.height), size);
    QCOMPARE(int(mode.format), format);
    QCOMPARE(rig.camera->hasShortExposure(), false);

    // Any index keeps a one-size model at its size; the others take 1080p
    // for every index but 0.
    rig.camera->setResolution(7);
    const bool twoSizes = captureModesFor(designation).size() > 1;
    QCOMPARE(rig.camera->getFrameSize(), twoSizes ? QSize(1920, 1080) : size);
    QCOMPARE(rig.device->m_virtual.mode().width, twoSizes ? 1920 : size.width());
    if (twoSizes)
        QCOMPARE(rig.camera->getBlendSize(), QSize(800, 500));
    rig.camera->setResolution(0);
    QCOMPARE(rig.camera->getFrameSize(), size);
}

// For Q71, Q73 and Q75, the Resolution key picks 1080p at index 1 only for the value 1. An absent
// key, 0, 7, text and -1 all give 4K at index 0. When the device does not open, Q71 and Q53 report
// 100x100 at index 0, so the setting is not applied, and Q31 reports 1920x1080 at index 1.
void tst_RegisterModels::resolutionSetting_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("index");
    for (const char* d : {"Q71", "Q73", "Q75"}) {
        QTest::addRow("%s no setting", d) << d << QByteArray() << true << QSize(3840, 2160) << 0;
        QTest::addRow("%s fast mode", d) << d << QByteArray("[General]\nResolution=1\n") << true << QSize(1920, 1080) << 1;
        QTest::addRow("%s 4K", d) << d << QByteArray("[General]\nResolution=0\n") << true << QSize(3840, 2160) << 0;
    }
    QTest::newRow("Q71 bad record 7") << "Q71" << QByteArray("[General]\nResolution=7\n") << true << QSize(3840, 2160) << 0;
    QTest::newRow("Q73 bad record text") << "Q73" << QByteArray("[General]\nResolution=abc\n") << true << QSize(3840, 2160) << 0;
    QTest::newRow("Q75 bad record negative") << "Q75" << QByteArray("[General]\nResolution=-1\n") << true << QSize(3840, 2160) << 0;
    QTest::newRow("Q71 does not open") << "Q71" << QByteArray("[General]\nResolution=1\n") << false << QSize(100, 100) << 0;
    QTest::newRow("Q53 does not open") << "Q53" << QByteArray() << false << QSize(100, 100) << 0;
    QTest::newRow("Q31 does not open") << "Q31" << QByteArray() << false << QSize(1920, 1080) << 1;
}

void tst_RegisterModels::resolutionSetting()
{
    QFETCH(QString, designation);
    QFETCH(QByteArray, ini);
    QFETCH(bool, opens);
    QFETCH(QSize, size);
    QFETCH(int, index);
    // Only rows with a record write the file; the others rely on the fresh folder holding none.
    if (!ini.isEmpty())
        QVERIFY(m_data->write(QStringLiteral("OtherSet.ini"), ini));
    ModelRig rig(designation, opens);
    QCOMPARE(QSize(rig.camera->m_nWidth, rig.camera->m_nHeight), size);
    QCOMPARE(rig.camera->m_nResolutionIndex, index);
    if (opens) {
        QCOMPARE(rig.device->m_virtual.mode().width, size.width());
        // Q73 alone sets the FourCC property while opening, exactly once.
        QCOMPARE(rig.device->setsOf(CaptureDevice::FourCC).size(), designation == QLatin1String("Q73") ? 1 : 0);
    }
}

// getFps caps Q47, Q53, Q57 and Q61 at 45 and leaves lower rates alone. At 4K (index 0), Q71, Q75
// and Q71LZ report 25 for a measured 20. Their 1080p index, Q73 and the remaining models report
// what was measured.
void tst_RegisterModels::frameRateCapAndBonus_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("measured");
    QTest::addColumn<float>("reported");
    QTest::newRow("Q47 capped") << "Q47" << 0 << 52.7f << 45.0f;
    QTest::newRow("Q53 capped") << "Q53" << 0 << 52.7f << 45.0f;
    QTest::newRow("Q57 capped") << "Q57" << 0 << 52.7f << 45.0f;
    QTest::newRow("Q61 capped") << "Q61" << 0 << 52.7f << 45.0f;
    QTest::newRow("Q61 below the cap") << "Q61" << 0 << 30.0f << 30.0f;
    QTest::newRow("Q33 uncapped") << "Q33" << 0 << 52.7f << 52.7f;
    QTest::newRow("Q41 uncapped") << "Q41" << 0 << 52.7f << 52.7f;
    QTest::newRow("Q43 uncapped") << "Q43" << 0 << 52.7f << 52.7f;
    QTest::newRow("Q71 4K") << "Q71" << 0 << 20.0f << 25.0f;
    QTest::newRow("Q71 1080p") << "Q71" << 1 << 20.0f << 20.0f;
    QTest::newRow("Q75 4K") << "Q75" << 0 << 20.0f << 25.0f;
    QTest::newRow("Q75 1080p") << "Q75" << 1 << 20.0f << 20.0f;
    QTest::newRow("Q71LZ 4K") << "Q71LZ" << 0 << 20.0f << 25.0f;
    QTest::newRow("Q71LZ 1080p") << "Q71LZ" << 1 << 20.0f << 20.0f;
    QTest::newRow("Q73 4K") << "Q73" << 0 << 20.0f << 20.0f;
    QTest::newRow("Q31") << "Q31" << 1 << 29.5f << 29.5f;
}

void tst_RegisterModels::frameRateCapAndBonus()
{
    QFETCH(QString, designation);
    QFETCH(int, index);
    QFETCH(float, measured);
    QFETCH(float, reported);
    ModelRig rig(designation);
    rig.camera->setResolution(index);
    rig.camera->m_fFps.store(measured);
    QCOMPARE(rig.camera->getFps(), reported);
    // The adjustment happens only on the way out; the stored measurement keeps its value.
    QCOMPARE(rig.camera->m_fFps.load(), measured);
}

// Keys 0 to 9 hold minimum, maximum and current value; keys 10 and above hold two entries, the
// current state second. Key 0's maximum equals the model's short-scale top N. The variants drop
// switches (Q43 has no 16, Q71 and Q73 have no 15 or 16, Q75 has no 16) or set key 14's first
// entry to 1. They can also narrow key 8 to 20 or 30, and on Q73 keys 3 to 5 to 1023.
void tst_RegisterModels::storeAtConstruction_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<ParamMap>("expected");
    auto standard = [](int n) {
        ParamMap m{{0, {0, n, 0}},     {1, {20, 200, 0}}, {2, {0, 80, 0}},  {3, {0, 2047, 0}}, {4, {0, 900, 0}},
                   {5, {0, 2047, 0}},  {6, {0, 254, 0}},  {7, {0, 254, 0}}, {8, {0, 254, 0}},  {9, {0, 254, 0}},
                   {10, {1, 0}},       {11, {1, 0}},      {12, {1, 0}},     {13, {0, 0}},      {14, {0, 0}},
                   {15, {1, 0}},       {16, {1, 0}}};
        return m;
    };
    QTest::newRow("Q33") << "Q33" << standard(5541);
    QTest::newRow("Q41") << "Q41" << standard(16531);
    ParamMap q43 = standard(16531);
    q43[14] = {1, 0};
    q43.remove(16);
    QTest::newRow("Q43") << "Q43" << q43;
    QTest::newRow("Q47") << "Q47" << standard(21998);
    QTest::newRow("Q53") << "Q53" << standard(27665);
    QTest::newRow("Q57") << "Q57" << standard(6531);
    QTest::newRow("Q61") << "Q61" << standard(8198);
    QTest::newRow("Q71LZ") << "Q71LZ" << standard(5541);
    ParamMap q71 = standard(5541);
    q71[8] = {0, 20, 0};
    q71[14] = {1, 0};
    q71.remove(15);
    q71.remove(16);
    QTest::newRow("Q71") << "Q71" << q71;
    ParamMap q73 = standard(5541);
    q73[3] = q73[4] = q73[5] = {0, 1023, 0};
    q73[8] = {0, 30, 0};
    q73.remove(15);
    q73.remove(16);
    QTest::newRow("Q73") << "Q73" << q73;
    ParamMap q75 = standard(5541);
    q75[8] = {0, 20, 0};
    q75[14] = {1, 0};
    q75.remove(16);
    QTest::newRow("Q75") << "Q75" << q75;
    // Q31 has its own ranges, only keys 0 to 14, and every switch entry zero.
    ParamMap q31{{0, {133, 33329, 0}}, {1, {80, 1200, 0}}, {2, {0, 80, 0}},   {3, {0, 1023, 0}}, {4, {0, 1023, 0}},
                 {5, {0, 1023, 0}},    {6, {0, 100, 0}},   {7, {0, 100, 0}},  {8, {0, 127, 0}},  {9, {0, 255, 0}},
                 {10, {0, 0}},         {11, {0, 0}},       {12, {0, 0}},      {13, {0, 0}},      {14, {0, 0}}};
    QTest::newRow("Q31") << "Q31" << q31;
}

void tst_RegisterModels::storeAtConstruction()
{
    QFETCH(QString, designation);
    QFETCH(ParamMap, expected);
    ModelRig rig(designation);
    QCOMPARE(rig.camera->m_mapParams, expected);
    // Asking for key 17, which no model has, returns an empty list without inserting the key, as a
    // QMap operator[] lookup would.
    QCOMPARE(rig.camera->getParamList(17), QList<int>());
    QVERIFY(!rig.camera->m_mapParams.contains(17));
}

// Index i stands for 3 * i + 7 microseconds, so Q33's N = 5541 tops out at 16630 us. Times above T
// all map to the last column, which is N on every model but Q53, where it is N - 1.
void tst_RegisterModels::shortScale_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("top");        // N
    QTest::addColumn<int>("threshold");  // T
    QTest::addColumn<int>("above");      // index of every time above T
    QTest::newRow("Q33") << "Q33" << 5541 << 16630 << 5541;
    QTest::newRow("Q41") << "Q41" << 16531 << 49600 << 16531;
    QTest::newRow("Q43") << "Q43" << 16531 << 49600 << 16531;
    QTest::newRow("Q47") << "Q47" << 21998 << 66000 << 21998;
    QTest::newRow("Q53") << "Q53" << 27665 << 83000 << 27664;
    QTest::newRow("Q57") << "Q57" << 6531 << 19600 << 6531;
    QTest::newRow("Q61") << "Q61" << 8198 << 24600 << 8198;
    QTest::newRow("Q71LZ") << "Q71LZ" << 5541 << 16630 << 5541;
    QTest::newRow("Q71") << "Q71" << 5541 << 16630 << 5541;
    QTest::newRow("Q73") << "Q73" << 5541 << 16630 << 5541;
    QTest::newRow("Q75") << "Q75" << 5541 << 16630 << 5541;
}

void tst_RegisterModels::shortScale()
{
    QFETCH(QString, designation);
    QFETCH(int, top);
    QFETCH(int, threshold);
    QFETCH(int, above);
    ModelRig rig(designation);
    rig.initWithVersion(12);
    UVCCamera* camera = rig.camera.get();

    QSlider slider;
    // The short scale fills the slider from 0 to N, the long scale always ends at 188, and a null
    // slider is accepted.
    camera->setLongExposureSliderRange(&slider, false);
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), top);
    camera->setLongExposureSliderRange(&slider, true);
    QCOMPARE(slider.maximum(), 188);
    camera->setLongExposureSliderRange(nullptr, true);

    QCOMPARE(camera->exposureToText(0, false, false), QStringLiteral("7us"));
    // Q33: 3 * 5541 + 7 = 16630 us, equal to its T.
    const int topTime = 3 * top + 7;
    QCOMPARE(camera->exposureToText(top, false, false), QString::number(topTime) + QStringLiteral("us"));
    // Outside the slider the scale stays at its ends.
    QCOMPARE(camera->exposureToText(top + 10, false, false), QString::number(topTime) + QStringLiteral("us"));
    QCOMPARE(camera->exposureToText(-4, false, false), QStringLiteral("7us"));

    // The inverse clamps at both ends: 3 us still gives index 0, but 2 us gives -1, and times
    // above T give the last column.
    QCOMPARE(camera->exposureToIndex(topTime, false), above);
    QCOMPARE(camera->exposureToIndex(threshold + 3370, false), above);
    QCOMPARE(camera->exposureToIndex(7, false), 0);
    QCOMPARE(camera->exposureToIndex(3, false), 0);
    QCOMPARE(camera->exposureToIndex(2, false), -1);
    // Every grid time up to T must map back to its own index; the first index that does not stops
    // the row.
    for (int i = 0; 3 * i + 7 <= threshold; ++i) {
        if (camera->exposureToIndex(3 * i + 7, false) != i)
            QFAIL(qPrintable(QStringLiteral("index %1 does not map back").arg(i)));
    }

    // Applying sends the time in microseconds on property 12.
    rig.device->m_listSets.clear();
    // Index 1000 is 3 * 1000 + 7 = 3007 us, and the virtual device keeps the value sent.
    camera->exposureToText(1000, false, true);
    QCOMPARE(rig.device->setsOf(CaptureDevice::Saturation), QList<double>{3007.0});
    QCOMPARE(rig.device->m_virtual.get(CaptureDevice::Saturation), 3007.0);
}

// The long scale has 189 steps. Steps 0 to 30 go up by 32 us from 7 us, 31 to 130 by 1 ms, 131 to
// 147 by 50 ms from 150 ms, and 148 to 188 by 0.1 s from 1 s.
void tst_RegisterModels::longScaleSteps_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("micros");
    QTest::newRow("0") << 0 << "7us" << 7;
    QTest::newRow("1") << 1 << "39us" << 39;
    QTest::newRow("30") << 30 << "967us" << 967;
    QTest::newRow("31") << 31 << "1ms" << 1000;
    QTest::newRow("95") << 95 << "65ms" << 65000;
    QTest::newRow("130") << 130 << "100ms" << 100000;
    QTest::newRow("131") << 131 << "150ms" << 150000;
    QTest::newRow("147") << 147 << "950ms" << 950000;
    QTest::newRow("148") << 148 << "1s" << 1000000;
    QTest::newRow("149") << 149 << "1.1s" << 1100000;
    QTest::newRow("187") << 187 << "4.9s" << 4900000;
    QTest::newRow("188") << 188 << "5s" << 5000000;
}

// Every model with the 100 us unit sends a tenth of a millisecond; Q71 on
// firmware older than 4 sends microseconds.
void tst_RegisterModels::longScaleSteps()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, micros);
    for (const QString& designation : kRegisterModels) {
        ModelRig rig(designation);
        rig.initWithVersion(12);
        QCOMPARE(rig.camera->exposureToText(index, true, false), text);
        // Without apply nothing is sent. With apply the time goes out in 100 us units, truncated,
        // so 39 us sends 0 and 1 ms sends 10.
        QVERIFY(rig.device->m_listSets.isEmpty());
        QCOMPARE(rig.camera->exposureToText(index, true, true), text);
        QCOMPARE(rig.device->setsOf(CaptureDevice::Saturation), QList<double>{double(micros / 100)});
        QCOMPARE(rig.camera->exposureToIndex(micros, true), index);
    }
    ModelRig old(QStringLiteral("Q71"));
    old.initWithVersion(3);
    old.camera->exposureToText(index, true, true);
    QCOMPARE(old.device->setsOf(CaptureDevice::Saturation), QList<double>{double(micros)});
}

// Built without initWithVersion, Q33 still sends 100 us units, which the read-back through sent *
// 100 relies on.
void tst_RegisterModels::longScaleMapsEveryIndexBack()
{
    ModelRig rig(QStringLiteral("Q33"));
    UVCCamera* camera = rig.camera.get();
    for (int i = 0; i <= 188; ++i) {
        const QString text = camera->exposureToText(i, true, true);
        const int sent = int(rig.device->setsOf(CaptureDevice::Saturation).last());
        Q_UNUSED(text);
        // Below 1 ms the 100 us unit loses the microseconds: read back, the
        // index settles lower (30 -> 9 -> 900 us -> 28).
        const int readBack = camera->exposureToIndex(sent * 100, true);
        QVERIFY2(i <= 30 ? readBack <= i : readBack == i, qPrintable(QString::number(i)));
    }
    // Times between steps land on a neighbouring step: 999 us on 31 (1 ms), 999999 us on 148 (1
    // s). Anything from 5 s up, and index 400 as text, stays at the top step 188.
    QCOMPARE(camera->exposureToIndex(900, true), 28);
    QCOMPARE(camera->exposureToIndex(0, true), 0);
    QCOMPARE(camera->exposureToIndex(999, true), 31);
    QCOMPARE(camera->exposureToIndex(1500, true), 32);
    QCOMPARE(camera->exposureToIndex(999999, true), 148);
    QCOMPARE(camera->exposureToIndex(5000000, true), 188);
    QCOMPARE(camera->exposureToIndex(9000000, true), 188);
    QCOMPARE(camera->exposureToText(400, true, false), QStringLiteral("5s"));
}

void tst_RegisterModels::fullReadFromTheRegisterFile_data()
{
    QTest::addColumn<QString>("designation");
    for (const QString& d : kRegisterModels)
        QTest::newRow(qPrintable(d)) << d;
}

void tst_RegisterModels::fullReadFromTheRegisterFile()
{
    QFETCH(QString, designation);
    ModelRig rig(designation);
    rig.initWithVersion(12);
    UVCCamera* camera = rig.camera.get();
    VirtualCaptureDevice& file = rig.device->m_virtual;
    // The settings the panel would send, then a few the camera changed itself.
    for (int id = 1; id <= 9; ++id)
        camera->setParam(id, 10 + id);
    // The switch setters write their registers. Register 0x09 preset to 1 makes the read below
    // report auto exposure, and index 31 sends 10, which is 1 ms in 100 us units.
    camera->setBwMode(1);
    camera->setMirr(1);
    camera->setRmPurple(1);
    camera->setCamMode(2);
    camera->setExposureType(1);
    camera->exposureToText(31, true, true);
    file.presetRegister8(0x09, 1);
    rig.device->m_listSets.clear();

    // readAllParams emits initImgEffectSIGNAL once and brackets its reads with Pan set to -1 first
    // and 1 last.
    QSignalSpy filled(MessagePassing::instance(), &MessagePassing::initImgEffectSIGNAL);
    camera->readAllParams();
    QCOMPARE(filled.count(), 1);
    const QList<double> pans = rig.device->setsOf(CaptureDevice::Pan);
    QCOMPARE(pans, (QList<double>{-1.0, 1.0}));
    QCOMPARE(rig.device->m_listSets.first(), qMakePair(int(CaptureDevice::Pan), -1.0));
    QCOMPARE(rig.device->m_listSets.last(), qMakePair(int(CaptureDevice::Pan), 1.0));

    // Key 0 stores microseconds. Keys 1 to 9 read back the 11 to 19 written above. Key 10 is
    // mirror (1) and key 11 is flip (0), both from setMirr(1). Key 15 holds the 2 given to
    // setCamMode where the model has it, and key 16 is present on all models but Q43.
    const ParamMap& p = camera->m_mapParams;
    QCOMPARE(p[0][2], 1000);  // 1 ms, sent as 10 in 100 us units
    QCOMPARE(p[1][2], 11);
    QCOMPARE(p[2][2], 12);
    QCOMPARE(p[3][2], 13);
    QCOMPARE(p[4][2], 14);
    QCOMPARE(p[5][2], 15);
    QCOMPARE(p[6][2], 16);
    QCOMPARE(p[7][2], 17);
    QCOMPARE(p[8][2], 18);
    QCOMPARE(p[9][2], 19);
    QCOMPARE(p[10][1], 1);
    QCOMPARE(p[11][1], 0);
    QCOMPARE(p[12][1], 1);
    QCOMPARE(p[13][1], 0);
    QCOMPARE(p[14][1], 1);
    QCOMPARE(p.value(15).value(1), p.contains(15) ? 2 : 0);
    if (designation == QLatin1String("Q43"))
        QVERIFY(!p.contains(16));
    else
        QCOMPARE(p[16][1], 1);
    QVERIFY(camera->isAutoExposure());
    // Slider ranges are never touched by a read.
    ModelRig fresh(designation);
    fresh.initWithVersion(12);
    for (auto it = p.begin(); it != p.end(); ++it) {
        if (it.key() <= 9)
            QCOMPARE(it->mid(0, 2), fresh.camera->m_mapParams.value(it.key()).mid(0, 2));
    }
}

// Register 0x07 carries mirror in bit 0 and flip in bit 1, and each setter writes both bits from
// the current states. Flip alone sends 0x0700 + 2 = 1794, both send 1795, and mirror alone sends
// 1793.
void tst_RegisterModels::mirrorAndFlip()
{
    ModelRig rig(QStringLiteral("Q61"));
    UVCCamera* camera = rig.camera.get();
    const int command = 0x07 * 256;
    camera->setFilp(1);
    QCOMPARE(rig.device->setsOf(CaptureDevice::Contrast).last(), double(command + 2));
    camera->setMirr(1);
    QCOMPARE(rig.device->setsOf(CaptureDevice::Contrast).last(), double(command + 3));
    camera->setFilp(0);
    QCOMPARE(rig.device->setsOf(CaptureDevice::Contrast).last(), double(command + 1));
    camera->setMirr(2);  // not a state: both off in the register
    QCOMPARE(rig.device->setsOf(CaptureDevice::Contrast).last(), double(command + 0));
    QCOMPARE(rig.device->m_virtual.register8(0x07), 0);
}

// Register 0x07 holds 0 to 3. A read of 4 is ignored for keys 10 and 11, which keep the states
// read from 3.
void tst_RegisterModels::mirrorFlipRegisterOutOfRangeChangesNothing()
{
    ModelRig rig(QStringLiteral("Q47"));
    UVCCamera* camera = rig.camera.get();
    rig.device->m_virtual.presetRegister8(0x07, 3);
    camera->readAllParams();
    QCOMPARE(camera->m_mapParams[10][1], 1);
    QCOMPARE(camera->m_mapParams[11][1], 1);
    rig.device->m_virtual.presetRegister8(0x07, 4);
    rig.device->m_virtual.presetRegister8(0x06, 1);
    camera->readAllParams();
    QCOMPARE(camera->m_mapParams[10][1], 1);
    QCOMPARE(camera->m_mapParams[11][1], 1);
    QCOMPARE(camera->m_mapParams[12][1], 1);  // the other registers are still read
    // The members follow: flipping off now writes mirror alone.
    camera->setFilp(0);
    QCOMPARE(rig.device->m_virtual.register8(0x07), 1);
}

// The warning each case must log: "answered" for refused answers, "read marker" when the marker
// itself comes back as the value, and "exposure read" for refused Saturation answers.
void tst_RegisterModels::garbageReadsKeepTheLastGoodValue_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<double>("answer");
    QTest::addColumn<QString>("warning");
    QTest::newRow("8-bit: NaN") << int(CaptureDevice::Contrast) << std::numeric_limits<double>::quiet_NaN() << "answered";
    QTest::newRow("8-bit: negative") << int(CaptureDevice::Contrast) << -1.0 << "answered";
    QTest::newRow("8-bit: another register") << int(CaptureDevice::Contrast) << double(0xEE00 + 3) << "answered";
    QTest::newRow("8-bit: the read marker came back") << int(CaptureDevice::Contrast) << 255.0 << "read marker";
    QTest::newRow("12-bit: NaN") << int(CaptureDevice::Backlight) << std::numeric_limits<double>::quiet_NaN() << "answered";
    QTest::newRow("12-bit: the read marker came back") << int(CaptureDevice::Backlight) << 4095.0 << "read marker";
    QTest::newRow("exposure: NaN") << int(CaptureDevice::Saturation) << std::numeric_limits<double>::quiet_NaN() << "exposure read";
    QTest::newRow("exposure: negative") << int(CaptureDevice::Saturation) << -20.0 << "exposure read";
}

void tst_RegisterModels::garbageReadsKeepTheLastGoodValue()
{
    QFETCH(int, property);
    QFETCH(double, answer);
    QFETCH(QString, warning);
    ModelRig rig(QStringLiteral("Q75"));
    rig.initWithVersion(12);
    UVCCamera* camera = rig.camera.get();
    // The good state: gain 40 in 8-bit register 0x00, red gain 700 in 12-bit register 0, mirror
    // on, and short index 100, which is 3 * 100 + 7 = 307 us.
    camera->setParam(2, 40);
    camera->setParam(3, 700);
    camera->setMirr(1);
    camera->exposureToText(100, false, true);
    camera->readAllParams();
    const ParamMap good = camera->m_mapParams;
    QCOMPARE(good[2][2], 40);
    QCOMPARE(good[3][2], 700);
    QCOMPARE(good[0][2], 307);

    // The camera's settings change, but its answers are garbage now.
    camera->setParam(2, 50);
    camera->setParam(3, 800);
    camera->setMirr(0);
    camera->exposureToText(200, false, true);
    rig.device->m_mapAnswers[property] = answer;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QSignalSpy filled(MessagePassing::instance(), &MessagePassing::initImgEffectSIGNAL);
    camera->readAllParams();
    QCOMPARE(filled.count(), 1);
    const ParamMap& p = camera->m_mapParams;
    // Garbage keeps only the keys read through that property. With Contrast garbage, gain 40 and
    // mirror stay but the 12-bit 800 arrives. With Backlight garbage, red gain 700 stays but gain
    // 50 arrives. With Saturation garbage, 307 us stays.
    if (property == CaptureDevice::Contrast) {
        QCOMPARE(p[2][2], 40);
        QCOMPARE(p[10][1], 1);
        QCOMPARE(p[3][2], 800);
    } else if (property == CaptureDevice::Backlight) {
        QCOMPARE(p[3][2], 700);
        QCOMPARE(p[2][2], 50);
    } else {
        QCOMPARE(p[0][2], 307);
        QCOMPARE(p[2][2], 50);
    }
    // The syncs keep the last good values the same way.
    camera->syncRGBGain();
    camera->syncExposure();
    // After the syncs, exposure stays at 307 us under Contrast garbage as well as Saturation
    // garbage; otherwise it becomes 607.
    QCOMPARE(p[3][2], property == CaptureDevice::Backlight ? 700 : 800);
    QCOMPARE(p[0][2], property == CaptureDevice::Contrast || property == CaptureDevice::Saturation ? 307 : 607);
}

// Keys 1, 2 and 6 to 9 write 8-bit registers 0x01, 0x00, 0x02, 0x05, 0x03 and 0x04. Keys 3, 4 and
// 5 write 12-bit registers 0, 2 and 1, with 100 added below the register. Key 0 and keys outside 1
// to 9 send nothing, marked by -1.
void tst_RegisterModels::setParamWritesItsRegisterOnly_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("property");
    QTest::addColumn<double>("command");
    QTest::newRow("1 AE target") << 1 << int(CaptureDevice::Contrast) << double(0x0100 + 100);
    QTest::newRow("2 global gain") << 2 << int(CaptureDevice::Contrast) << double(0x0000 + 100);
    QTest::newRow("3 red gain") << 3 << int(CaptureDevice::Backlight) << double(0 * 4096 + 100);
    QTest::newRow("4 green gain") << 4 << int(CaptureDevice::Backlight) << double(2 * 4096 + 100);
    QTest::newRow("5 blue gain") << 5 << int(CaptureDevice::Backlight) << double(1 * 4096 + 100);
    QTest::newRow("6 saturation") << 6 << int(CaptureDevice::Contrast) << double(0x0200 + 100);
    QTest::newRow("7 contrast") << 7 << int(CaptureDevice::Contrast) << double(0x0500 + 100);
    QTest::newRow("8 sharpness") << 8 << int(CaptureDevice::Contrast) << double(0x0300 + 100);
    QTest::newRow("9 HDR") << 9 << int(CaptureDevice::Contrast) << double(0x0400 + 100);
    QTest::newRow("0 exposure") << 0 << -1 << 0.0;
    QTest::newRow("10 beyond the sliders") << 10 << -1 << 0.0;
    QTest::newRow("-3") << -3 << -1 << 0.0;
}

void tst_RegisterModels::setParamWritesItsRegisterOnly()
{
    QFETCH(int, id);
    QFETCH(int, property);
    QFETCH(double, command);
    for (const QString& designation : kRegisterModels) {
        ModelRig rig(designation);
        rig.device->m_listSets.clear();
        const ParamMap before = rig.camera->m_mapParams;
        rig.camera->setParam(id, 100);
        if (property < 0)
            QVERIFY(rig.device->m_listSets.isEmpty());
        else
            QCOMPARE(rig.device->m_listSets, (QList<QPair<int, double>>{{property, command}}));
        // Exactly one command, and the store stays as it was.
        QCOMPARE(rig.camera->m_mapParams, before);
    }
}

void tst_RegisterModels::syncsAfterWhiteBalanceAndExposure()
{
    ModelRig rig(QStringLiteral("Q41"));
    UVCCamera* camera = rig.camera.get();
    camera->setParam(3, 1500);
    camera->setParam(5, 90);
    QSignalSpy gains(MessagePassing::instance(), &MessagePassing::syncRGBGainSINGAL);
    // doAWB starts one-push white balance on register 0x08: 0x0800 + 1 = 2049.
    camera->doAWB();
    QCOMPARE(rig.device->setsOf(CaptureDevice::Contrast).last(), 2049.0);
    rig.device->m_listSets.clear();
    // syncRGBGain stores the gains the virtual camera settled on (610, 256, 358), not the 1500 and
    // 90 written before. It emits syncRGBGainSINGAL once and, unlike readAllParams, sends no Pan.
    camera->syncRGBGain();
    QCOMPARE(gains.count(), 1);
    QCOMPARE(camera->m_mapParams[3][2], 610);
    QCOMPARE(camera->m_mapParams[4][2], 256);
    QCOMPARE(camera->m_mapParams[5][2], 358);
    QVERIFY(rig.device->setsOf(CaptureDevice::Pan).isEmpty());

    // Long type, index 30: 967 us travels as 9 and comes back as 900 us.
    QSignalSpy exposure(MessagePassing::instance(), &MessagePassing::syncExposureSINGAL);
    camera->setExposureType(1);
    QCOMPARE(camera->exposureToText(30, true, true), QStringLiteral("967us"));
    camera->syncExposure();
    QCOMPARE(exposure.count(), 1);
    QCOMPARE(camera->m_mapParams[0][2], 900);
    QCOMPARE(camera->exposureToIndex(camera->m_mapParams[0][2], true), 28);
    camera->setExposureType(0);
    // On the short scale, index 30 is 3 * 30 + 7 = 97 us, which comes back whole because short
    // times travel in microseconds.
    camera->exposureToText(30, false, true);
    camera->syncExposure();
    QCOMPARE(camera->m_mapParams[0][2], 97);
}

// setAutoExposure only writes register 0x09. isAutoExposure reports what the last readAllParams
// found, so it lags behind both writes.
void tst_RegisterModels::autoExposureFollowsOnlyTheReads()
{
    ModelRig rig(QStringLiteral("Q53"));
    UVCCamera* camera = rig.camera.get();
    camera->setAutoExposure(true);
    QCOMPARE(rig.device->m_virtual.register8(0x09), 1);
    QVERIFY(!camera->isAutoExposure());
    camera->readAllParams();
    QVERIFY(camera->isAutoExposure());
    camera->setAutoExposure(false);
    QVERIFY(camera->isAutoExposure());
    QCOMPARE(rig.device->m_virtual.register8(0x09), 0);
}

// Two paths. In the first, the camera is told to restore itself: the result is false, with one
// wait of 1000 ms, or 1 ms on Q73 firmware 12. In the second, taken on Q71 firmware 4 and Q73
// firmware 11, no command is sent, the result is true, and the store takes the listed defaults.
void tst_RegisterModels::resetEffect_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("waitMs");  // 0: no reset command sent
    QTest::addColumn<QList<int>>("defaults");  // keys 0..9; empty: store untouched
    QTest::newRow("Q33") << "Q33" << 12 << false << 1000 << QList<int>();
    QTest::newRow("Q57") << "Q57" << 12 << false << 1000 << QList<int>();
    QTest::newRow("Q71LZ") << "Q71LZ" << 12 << false << 1000 << QList<int>();
    QTest::newRow("Q75") << "Q75" << 3 << false << 1000 << QList<int>();
    QTest::newRow("Q71 firmware 5") << "Q71" << 5 << false << 1000 << QList<int>();
    QTest::newRow("Q71 firmware 4, single tube") << "Q71" << 4 << true << 0
                                                 << QList<int>{16630, 64, 0, 610, 256, 358, 90, 125, 14, 200};
    QTest::newRow("Q73 firmware 12") << "Q73" << 12 << false << 1 << QList<int>();
    QTest::newRow("Q73 firmware 11") << "Q73" << 11 << true << 0
                                     << QList<int>{16630, 63, 0, 583, 256, 462, 100, 100, 16, 150};
}

void tst_RegisterModels::resetEffect()
{
    QFETCH(QString, designation);
    QFETCH(int, version);
    QFETCH(bool, result);
    QFETCH(int, waitMs);
    QFETCH(QList<int>, defaults);
    ModelRig rig(designation);
    rig.initWithVersion(version);
    UVCCamera* camera = rig.camera.get();
    // Key 6 (register 0x02) is read back as 33, then written as 44 without a read, so store and
    // device disagree before the reset.
    camera->setParam(6, 33);
    camera->readAllParams();
    camera->setParam(6, 44);
    camera->setMirr(1);
    rig.device->m_listSets.clear();
    const ParamMap before = camera->m_mapParams;
    // Each wait asked for, with the commands sent by then; still slept.
    QList<QPair<int, QList<double>>> waits;
    UVCRegisterCamera* registers = rig.as<UVCRegisterCamera>();
    QVERIFY(registers);
    // The hook replaces the reset's wait. It records each requested duration with the Contrast
    // commands sent so far, then sleeps so the elapsed time can be checked.
    registers->setResetSleep([&](int ms) {
        waits.append({ms, rig.device->setsOf(CaptureDevice::Contrast)});
        QThread::msleep(unsigned(ms));
    });

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(camera->resetEffect(), result);
    const qint64 elapsed = timer.elapsed();
    const QList<double> commands = rig.device->setsOf(CaptureDevice::Contrast);
    if (waitMs > 0) {
        // 0xF900 + 1 = 63745 is the only command. Register 0x02 back at 90 shows the virtual
        // camera restored itself, while the store is not re-read.
        QCOMPARE(commands, QList<double>{63745.0});
        // One wait, after the command: the time the camera takes to restore itself.
        QCOMPARE(waits.size(), 1);
        QCOMPARE(waits.first().first, waitMs);
        QCOMPARE(waits.first().second, QList<double>{63745.0});
        QVERIFY2(elapsed >= waitMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
        QCOMPARE(rig.device->m_virtual.register8(0x02), 90);  // the camera restored itself
        QCOMPARE(camera->m_mapParams, before);
    } else {
        // The default path writes no register, so 0x02 keeps 44. Keys 0 to 9 get the listed values
        // and switches 10 to 14 are all 0.
        QVERIFY(!commands.contains(63745.0));
        QVERIFY(waits.isEmpty());
        QCOMPARE(rig.device->m_virtual.register8(0x02), 44);
        for (int key = 0; key <= 9; ++key)
            QCOMPARE(camera->m_mapParams[key][2], defaults.at(key));
        for (int key = 10; key <= 14; ++key)
            QCOMPARE(camera->m_mapParams[key][1], 0);
    }
}

void tst_RegisterModels::firmwareVersionText_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QList<int>>("registers");  // 0xFA..0xFD
    QTest::addColumn<QString>("text");
    QTest::newRow("Q57") << "Q57" << QList<int>{7, 0, 1, 2} << "V2.1.0.7";
    QTest::newRow("Q75") << "Q75" << QList<int>{7, 0, 2, 1} << "V1.2.0.7";
    QTest::newRow("Q75 no answer") << "Q75" << QList<int>{255, 255, 255, 255} << "V255.255.255.255";
    QTest::newRow("Q33 has none") << "Q33" << QList<int>{7, 0, 1, 2} << "";
    QTest::newRow("Q71 has none") << "Q71" << QList<int>{7, 0, 1, 2} << "";
}

void tst_RegisterModels::firmwareVersionText()
{
    QFETCH(QString, designation);
    QFETCH(QList<int>, registers);
    QFETCH(QString, text);
    ModelRig rig(designation);
    for (int i = 0; i < 4; ++i)
        rig.device->m_virtual.presetRegister8(0xFA + i, registers.at(i));
    rig.device->m_listSets.clear();
    // Each read sends its register with the 0xFF marker, in order 0xFA to 0xFD, and none touches
    // Pan. A null camera gives an empty string.
    QCOMPARE(usbModelFirmwareText(rig.camera.get()), text);
    if (!text.isEmpty())
        QCOMPARE(rig.device->setsOf(CaptureDevice::Contrast),
                 (QList<double>{0xFAFF, 0xFBFF, 0xFCFF, 0xFDFF}));
    QVERIFY(rig.device->setsOf(CaptureDevice::Pan).isEmpty());
    QCOMPARE(usbModelFirmwareText(nullptr), QString());
}

QTEST_MAIN(tst_RegisterModels)
#include "tst_registermodels.moc"
