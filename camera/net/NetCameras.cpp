/*
 * Finds network cameras through the SDK and opens one by list position. discoverNetCameras fills
 * the two public lists (address text and display name) and a private map from list position to SDK
 * discovery index; createNetCamera reads all three, so discovery must run first. Addresses pass
 * between the SDK's byte order and dotted text through reverseIpOctets. Failures are reported in a
 * modal message box in the language MessagePassing holds.
 */
#include "NetCameras.h"
#include "DebugLog.h"

#include "MessagePassing.h"
#include "NetCamera.h"
#include "NetModels.h"
#include "NetSdk.h"

#include <QDebug>
#include <QHostAddress>
#include <QMessageBox>

#include <cstdint>

QStringList g_listNetCameraIp;
QStringList g_listNetCameraName;

namespace {

// The discovery index of each list position: a camera left out shifts the
// positions after it.
QList<int> g_listDiscoveryIndex;

// Language 1 picks the second text, 2 the third, any other value the first; exec blocks until the
// box is closed.
void showBox(const char* zh, const char* en, const char* tw)
{
    const int language = MessagePassing::instance()->language();
    const char* text = language == 1 ? en : language == 2 ? tw : zh;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), QString::fromUtf8(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

// Reverses the dot-separated parts, so "a.b.c.d" becomes "d.c.b.a"; applying it twice returns the
// input, and text without dots comes back unchanged.
QString reverseIpOctets(const QString& dotted)
{
    const QStringList parts = dotted.split(QLatin1Char('.'));
    QStringList reversed;
    for (int i = parts.size() - 1; i >= 0; --i)
        reversed << parts.at(i);
    return reversed.join(QLatin1Char('.'));
}

bool discoverNetCameras()
{
    WF_BroadcastCamera();
    int count = 0;
    std::uint32_t addresses[WF_MAX_BROADCAST] = {};
    // count may be larger than the array; the SDK writes no more than WF_MAX_BROADCAST addresses.
    WF_BroadcastResult(&count, addresses);
    qCDebug(lcZeltora) << "[NetCamera] discovered" << count;
    // The SDK reports every camera that answered but has room for 12.
    if (count > WF_MAX_BROADCAST) {
        qWarning() << "[NetCamera]" << count << "cameras answered; the first" << WF_MAX_BROADCAST << "are listed";
        count = WF_MAX_BROADCAST;
    }

    g_listNetCameraIp.clear();
    g_listNetCameraName.clear();
    g_listDiscoveryIndex.clear();
    for (int i = 0; i < count; ++i) {
        // QHostAddress prints the highest byte first while the SDK keeps the first octet in the
        // lowest byte; reversing puts the first octet first.
        const QString ip = reverseIpOctets(QHostAddress(addresses[i]).toString());
        // Preset, so a camera whose type the SDK does not write counts as type 8.
        int type = 8;
        WF_BroadcastResultType(i, &type);
        const NetModel* model = netModelOfType(type);
        if (!model) {
            qWarning() << "[NetCamera] camera" << ip << "reports the unknown type" << type << "and is not listed";
            continue;
        }
        g_listNetCameraIp << ip;
        g_listNetCameraName << QString::fromLatin1(model->listName);
        // Stores the discovery index rather than the list position: if index 1 is skipped, list
        // position 1 maps to discovery index 2.
        g_listDiscoveryIndex << i;
    }

    // With nothing listed, the SDK's resources are not prepared and discovery still succeeds.
    if (g_listNetCameraName.isEmpty())
        return true;
    if (WF_InitRes(1, 3) == 0)
        return true;
    showBox("内存申请失败！", "Memory request failed!", "內存申請失敗！");
    return false;
}

int netCameraDiscoveryIndex(int index)
{
    // -1 for any position out of range, including every position before discovery has run.
    return index >= 0 && index < g_listDiscoveryIndex.size() ? g_listDiscoveryIndex.at(index) : -1;
}

NetCamera* createNetCamera(int index, QObject* parent)
{
    const int discoveryIndex = netCameraDiscoveryIndex(index);
    // The second test keeps the address lookup inside its list even if the lists differ in length.
    if (discoveryIndex < 0 || index >= g_listNetCameraIp.size()) {
        qWarning() << "[NetCamera] no network camera at list position" << index;
        return nullptr;
    }
    const QString ip = g_listNetCameraIp.at(index);
    // Back to the SDK's order: reversing gives QHostAddress's text order, whose IPv4 value has the
    // first octet in the lowest byte.
    const std::uint32_t address = QHostAddress(reverseIpOctets(ip)).toIPv4Address();
    // Opened under camera number 0, the number every later per-camera call uses.
    const int result = WF_InitCameraSingle(0, discoveryIndex, address, WF_CAMERA_PORT);
    qCDebug(lcZeltora) << "______初始化相机" << address << WF_CAMERA_PORT;
    if (result != 0) {
        showBox("初始化相机失败！", "Camera initialization failed!", "初始化相機失敗！");
        return nullptr;
    }

    int type = 8;
    // Type asked again by discovery index, with the same preset of 8 if it is left unwritten.
    WF_BroadcastResultType(discoveryIndex, &type);
    qCDebug(lcZeltora) << "_____相机类型：" << type;
    const NetModel* model = netModelOfType(type);
    if (!model)
        return nullptr;
    NetCamera* camera = model->create(parent);
    // Only the Uhd feature picks 3840 x 2160; every other model opens at 1920 x 1080, always at
    // resolution index 0.
    const bool uhd = model->has(NetModel::Uhd);
    camera->m_nWidth = uhd ? 3840 : 1920;
    camera->m_nHeight = uhd ? 2160 : 1080;
    camera->m_nResolution = 0;
    camera->m_strIp = ip;
    // The camera is already streaming when it is returned.
    camera->startCapture(0);
    return camera;
}
