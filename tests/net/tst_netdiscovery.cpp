/*
 * Tests network camera discovery and createNetCamera against the simulated SDK, which is fed a
 * camera list through the ZELTORA_SIM_NETCAMS variable. discoverNetCameras fills the global name
 * and address lists, and a list position is then turned into an SDK discovery index when the
 * camera is opened. Failures put up a modal message box; closeNextMessageBox closes it from a
 * timer and records its title, text and icon, so a case can check them. cleanup empties the global
 * lists and clears the hub's camera, because both outlive a case.
 */
#include "NetRig.h"
#include "TestDataFolder.h"
#include "deviceForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

quint32 addressValue(int a, int b, int c, int d)
{
    return quint32(a) | quint32(b) << 8 | quint32(c) << 16 | quint32(d) << 24;
}

} // namespace

// Discovery at start-up and the factory behind the chooser: the lists, the
// address round trip, types the table does not know, more cameras than the
// SDK's room, failures with their boxes, and the chooser opening a camera.
class tst_NetDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noCameraAnswers();
    void addressRoundTrip();
    void reverseIpOctets_data();
    void reverseIpOctets();
    void unwrittenTypeOpensAsQ71();
    void unknownTypeIsLeftOutOfBothLists();
    void unknownTypeAtOpeningGivesNoCamera();
    void onlyTheFirstTwelveAreListed();
    void sameModelTwiceReachesEach();
    void malformedVariableListsNothing();
    void failedResourcesShowTheBox_data();
    void failedResourcesShowTheBox();
    void failedOpeningShowsTheBox_data();
    void failedOpeningShowsTheBox();
    void positionWithoutCameraOpensNothing();
    void chooserListsAndOpensANetworkCamera();

private:
    // Closes the next message box and keeps its title, text and icon.
    void closeNextMessageBox();
    // Sets the list and resets the simulator without discovering, so a case can change types or
    // results before discoverNetCameras reads them.
    void discover(const QByteArray& list);

    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<NetRig> m_rig;
    QString m_strBox;
    QMessageBox::Icon m_boxIcon = QMessageBox::NoIcon;
};

void tst_NetDiscovery::initTestCase()
{
    // Some cases expect the trace lines, which are off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("zeltora.debug=true"));
    m_base = std::make_unique<TestDataFolder>();
    MessagePassing::instance();
}

void tst_NetDiscovery::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    MessagePassing::instance()->setLanguage(1);
    m_strBox.clear();
    m_boxIcon = QMessageBox::NoIcon;
    netsim_reset();
    m_rig = std::make_unique<NetRig>();
}

void tst_NetDiscovery::cleanup()
{
    // Cleared before the rig goes, so the hub does not keep pointing at a camera that dies with
    // the picture area.
    MessagePassing::instance()->setCamera(nullptr);
    m_rig.reset();
    netsim_reset();
    qunsetenv("ZELTORA_SIM_NETCAMS");
    // The discovery lists are globals and would carry names into the next case.
    g_listNetCameraIp.clear();
    g_listNetCameraName.clear();
    m_folder.reset();
}

// The box is modal, so the code that raised it waits until it closes. A 20 ms timer polls the
// active modal widget from the event loop, closes the first message box it finds and then deletes
// itself; with no box it keeps polling.
void tst_NetDiscovery::closeNextMessageBox()
{
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            m_strBox = box->windowTitle() + QLatin1Char('|') + box->text();
            m_boxIcon = box->icon();
            box->close();
            poll->deleteLater();
        }
    });
    poll->start(20);
}

void tst_NetDiscovery::discover(const QByteArray& list)
{
    qputenv("ZELTORA_SIM_NETCAMS", list);
    netsim_reset();
}

// With nobody answering, discovery still succeeds. It empties any stale entries and makes only the
// two broadcast calls, without claiming resources.
void tst_NetDiscovery::noCameraAnswers()
{
    qunsetenv("ZELTORA_SIM_NETCAMS");
    netsim_reset();
    g_listNetCameraName << QStringLiteral("stale");
    // This message is expected, and being listed here also keeps it out of the test output.
    QTest::ignoreMessage(QtDebugMsg, "[NetCamera] discovered 0");
    QVERIFY(discoverNetCameras());
    QVERIFY(g_listNetCameraIp.isEmpty());
    QVERIFY(g_listNetCameraName.isEmpty());
    QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_BroadcastCamera()", "WF_BroadcastResult()"}));
}

void tst_NetDiscovery::addressRoundTrip()
{
    discover("N25@192.168.1.20");
    QTest::ignoreMessage(QtDebugMsg, "[NetCamera] discovered 1");
    QVERIFY(discoverNetCameras());
    QCOMPARE(g_listNetCameraIp, QStringList{"192.168.1.20"});
    QCOMPARE(g_listNetCameraName, QStringList{"N25(Net)"});
    QVERIFY(wasCalled("WF_InitRes(1,3)"));
    NetCamera* camera = createNetCamera(0, m_rig->form);
    QVERIFY(camera);
    // The address goes to the SDK packed by addressValue, with 8554 as the port.
    QVERIFY(wasCalled("WF_InitCameraSingle(0,0," + std::to_string(addressValue(192, 168, 1, 20)) + ",8554)"));
    QCOMPARE(camera->m_strIp, QStringLiteral("192.168.1.20"));
    QCOMPARE(camera->parent(), m_rig->form);
    QCOMPARE(camera->m_nResolution, 0);
    QTRY_VERIFY(camera->framesShown() > 0);
}

void tst_NetDiscovery::reverseIpOctets_data()
{
    QTest::addColumn<QString>("dotted");
    QTest::addColumn<QString>("reversed");
    QTest::newRow("192.168.1.20") << "192.168.1.20" << "20.1.168.192";
    QTest::newRow("127.0.0.2") << "127.0.0.2" << "2.0.0.127";
    QTest::newRow("palindrome") << "1.2.2.1" << "1.2.2.1";
}

// The function is its own inverse: reversing twice returns the input.
void tst_NetDiscovery::reverseIpOctets()
{
    QFETCH(QString, dotted);
    QFETCH(QString, reversed);
    QCOMPARE(::reverseIpOctets(dotted), reversed);
    QCOMPARE(::reverseIpOctets(::reverseIpOctets(dotted)), dotted);
}

void tst_NetDiscovery::unwrittenTypeOpensAsQ71()
{
    discover("N21@127.0.0.2");
    // A type left unwritten by the SDK is taken as Q71, whose frames are 3840 x 2160.
    netsim_leaveTypeUnwritten(0, true);
    QVERIFY(discoverNetCameras());
    QCOMPARE(g_listNetCameraName, QStringList{"Q71(Net)"});
    NetCamera* camera = createNetCamera(0, m_rig->form);
    QVERIFY(camera);
    QCOMPARE(camera->typeName(), QStringLiteral("NetCamera_Q71"));
    QCOMPARE(camera->frameImage().size(), QSize(3840, 2160));
}

// A camera of unknown type is left out of both lists with a warning, so list positions no longer
// match SDK indexes. netCameraDiscoveryIndex maps position 1 to SDK index 2.
void tst_NetDiscovery::unknownTypeIsLeftOutOfBothLists()
{
    discover("N41@127.0.0.2,N25@127.0.0.3,N21@127.0.0.4");
    netsim_setType(1, 9);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[NetCamera\\] camera .*127.0.0.3.* unknown type 9")));
    QVERIFY(discoverNetCameras());
    QCOMPARE(g_listNetCameraName, (QStringList{"N41(Net)", "N21(Net)"}));
    QCOMPARE(g_listNetCameraIp, (QStringList{"127.0.0.2", "127.0.0.4"}));
    QCOMPARE(netCameraDiscoveryIndex(1), 2);
    netsim_clearLog();
    // List position 1 is the SDK's camera 2, at its own address.
    NetCamera* camera = createNetCamera(1, m_rig->form);
    QVERIFY(camera);
    QCOMPARE(camera->typeName(), QStringLiteral("NetCamera_N21"));
    QCOMPARE(camera->m_strIp, QStringLiteral("127.0.0.4"));
    QCOMPARE(netsim_callLog().at(0), "WF_InitCameraSingle(0,2," + std::to_string(addressValue(127, 0, 0, 4)) + ",8554)");
    QCOMPARE(netsim_callLog().at(1), std::string("WF_BroadcastResultType(2)"));
    QVERIFY(netsim_isLive(2));
}

// A type that turns unknown between discovery and opening gives a null camera, with no box and no
// camera child. The frame callback is never set.
void tst_NetDiscovery::unknownTypeAtOpeningGivesNoCamera()
{
    discover("N41@127.0.0.2");
    QVERIFY(discoverNetCameras());
    netsim_setType(0, -1);
    closeNextMessageBox();
    QVERIFY(!createNetCamera(0, m_rig->form));
    // Gives the poll timer several rounds, so a box would have been caught.
    QTest::qWait(100);
    QVERIFY(m_strBox.isEmpty());
    QVERIFY(m_rig->form->findChildren<NetCamera*>().isEmpty());
    QVERIFY(!wasCalled("WF_SetFrameCallBack(0)"));
}

// 14 answer but only 12 fit. The last two are dropped with a warning, and result types are read
// for the 12 only. The trailing comma in the list is tolerated.
void tst_NetDiscovery::onlyTheFirstTwelveAreListed()
{
    QByteArray list;
    for (int i = 1; i <= 14; ++i)
        list += "N63@10.1.0." + QByteArray::number(i) + ',';
    discover(list);
    QTest::ignoreMessage(QtDebugMsg, "[NetCamera] discovered 14");
    QTest::ignoreMessage(QtWarningMsg, "[NetCamera] 14 cameras answered; the first 12 are listed");
    QVERIFY(discoverNetCameras());
    QCOMPARE(g_listNetCameraName.size(), 12);
    QCOMPARE(g_listNetCameraIp.size(), 12);
    QCOMPARE(g_listNetCameraIp.last(), QStringLiteral("10.1.0.12"));
    QCOMPARE(callCount("WF_BroadcastResultType("), 12);
    NetCamera* camera = createNetCamera(11, m_rig->form);
    QVERIFY(camera);
    QCOMPARE(camera->m_strIp, QStringLiteral("10.1.0.12"));
}

void tst_NetDiscovery::sameModelTwiceReachesEach()
{
    discover("N25@127.0.0.2,N25@127.0.0.3");
    QVERIFY(discoverNetCameras());
    QCOMPARE(g_listNetCameraName, (QStringList{"N25(Net)", "N25(Net)"}));
    NetCamera* camera = createNetCamera(1, m_rig->form);
    QVERIFY(camera);
    QCOMPARE(camera->m_strIp, QStringLiteral("127.0.0.3"));
    QVERIFY(netsim_isLive(1));
    QVERIFY(!netsim_isLive(0));
}

void tst_NetDiscovery::malformedVariableListsNothing()
{
    // Every entry is rejected: a type without an address, empty parts, an unknown model, three
    // octets, an octet over 255 and empty items. With no valid camera, resources are not claimed.
    discover("N25,@,Z@1.2.3.4,N25@1.2.3,N25@256.1.1.1,,");
    QVERIFY(discoverNetCameras());
    QVERIFY(g_listNetCameraName.isEmpty());
    QVERIFY(!wasCalled("WF_InitRes(1,3)"));
}

void tst_NetDiscovery::failedResourcesShowTheBox_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("Simplified Chinese") << 0 << QStringLiteral("内存申请失败！");
    QTest::newRow("English") << 1 << QStringLiteral("Memory request failed!");
    QTest::newRow("Traditional Chinese") << 2 << QStringLiteral("內存申請失敗！");
}

// When resources fail, discovery returns false and shows an information box titled Error, in the
// set language. The cameras found are still listed.
void tst_NetDiscovery::failedResourcesShowTheBox()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    MessagePassing::instance()->setLanguage(language);
    discover("N41@127.0.0.2");
    netsim_setResult("WF_InitRes", -1);
    closeNextMessageBox();
    QVERIFY(!discoverNetCameras());
    QCOMPARE(m_strBox, QStringLiteral("Error|") + text);
    QCOMPARE(m_boxIcon, QMessageBox::Information);
    // The cameras stay listed.
    QCOMPARE(g_listNetCameraName, QStringList{"N41(Net)"});
}

void tst_NetDiscovery::failedOpeningShowsTheBox_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("Simplified Chinese") << 0 << QStringLiteral("初始化相机失败！");
    QTest::newRow("English") << 1 << QStringLiteral("Camera initialization failed!");
    QTest::newRow("Traditional Chinese") << 2 << QStringLiteral("初始化相機失敗！");
}

// A failing open call yields a null camera and the same error box. Nothing further is sent to the
// SDK and no camera is left as a child of the area.
void tst_NetDiscovery::failedOpeningShowsTheBox()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    MessagePassing::instance()->setLanguage(language);
    discover("N41@127.0.0.2");
    QVERIFY(discoverNetCameras());
    netsim_setResult("WF_InitCameraSingle", 1);
    netsim_clearLog();
    closeNextMessageBox();
    QVERIFY(!createNetCamera(0, m_rig->form));
    QCOMPARE(m_strBox, QStringLiteral("Error|") + text);
    QCOMPARE(netsim_callLog().size(), std::size_t(1));
    QVERIFY(m_rig->form->findChildren<NetCamera*>().isEmpty());
}

void tst_NetDiscovery::positionWithoutCameraOpensNothing()
{
    discover("N41@127.0.0.2");
    QVERIFY(discoverNetCameras());
    netsim_clearLog();
    // Positions before the first and past the last listed camera both return null without any SDK
    // call.
    QVERIFY(!createNetCamera(-1, m_rig->form));
    QVERIFY(!createNetCamera(1, m_rig->form));
    QVERIFY(netsim_callLog().empty());
}

// The chooser, given no other cameras, lists only the discovered network camera. Its open button
// creates the camera, hands it to the hub and asks once for a parameter panel, and the frame's
// green patch then shows at its frame position.
void tst_NetDiscovery::chooserListsAndOpensANetworkCamera()
{
    discover("N25@127.0.0.2");
    QVERIFY(discoverNetCameras());
    QWidget parent;
    auto* chooser = new deviceForm(&parent);
    chooser->setCameraList({}, {}, m_rig->form);
    parent.show();
    auto* combo = chooser->findChild<QComboBox*>(QStringLiteral("comboBox"));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("N25(Net)"));
    QSignalSpy panels(chooser, &deviceForm::newCameraParaForm);
    QTest::mouseClick(chooser->findChild<QToolButton*>(QStringLiteral("btnOpen")), Qt::LeftButton);
    auto* camera = qobject_cast<NetCamera*>(MessagePassing::instance()->camera());
    QVERIFY(camera);
    QCOMPARE(camera->typeName(), QStringLiteral("NetCamera_N25"));
    QTRY_VERIFY(camera->framesShown() > 0);
    QTRY_COMPARE(panels.count(), 1);
    const QColor green = m_rig->shownColour(960, 840);
    QVERIFY2(green.green() > 200 && green.red() < 60 && green.blue() < 60, qPrintable(green.name()));
}

QTEST_MAIN(tst_NetDiscovery)
#include "tst_netdiscovery.moc"
