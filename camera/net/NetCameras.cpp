#include "NetCameras.h"

#include "MessagePassing.h"
#include "NetCamera.h"
#include "NetCamera_N21.h"
#include "NetCamera_N25.h"
#include "NetCamera_N27.h"
#include "NetCamera_N41.h"
#include "NetCamera_N61.h"
#include "NetCamera_N63.h"
#include "NetCamera_N67.h"
#include "NetCamera_Q71.h"
#include "NetCamera_Q73.h"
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

constexpr int kTypeCount = 9;

const char* const kNames[kTypeCount] = {"N41(Net)", "N21(Net)", "N67(Net)", "N61(Net)", "N63(Net)",
                                        "N27(Net)", "N25(Net)", "Q73(Net)", "Q71(Net)"};

NetCamera* createModel(int type, QObject* parent)
{
    switch (type) {
    case 0:
        return new NetCamera_N41(parent);
    case 1:
        return new NetCamera_N21(parent);
    case 2:
        return new NetCamera_N67(parent);
    case 3:
        return new NetCamera_N61(parent);
    case 4:
        return new NetCamera_N63(parent);
    case 5:
        return new NetCamera_N27(parent);
    case 6:
        return new NetCamera_N25(parent);
    case 7:
        return new NetCamera_Q73(parent);
    case 8:
        return new NetCamera_Q71(parent);
    default:
        return nullptr;
    }
}

void showBox(const char* zh, const char* en, const char* tw)
{
    const int language = MessagePassing::instance()->language();
    const char* text = language == 1 ? en : language == 2 ? tw : zh;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), QString::fromUtf8(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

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
    WF_BroadcastResult(&count, addresses);
    qDebug() << "[NetCamera] discovered" << count;
    // The SDK reports every camera that answered but has room for 12.
    if (count > WF_MAX_BROADCAST) {
        qWarning() << "[NetCamera]" << count << "cameras answered; the first" << WF_MAX_BROADCAST << "are listed";
        count = WF_MAX_BROADCAST;
    }

    g_listNetCameraIp.clear();
    g_listNetCameraName.clear();
    g_listDiscoveryIndex.clear();
    for (int i = 0; i < count; ++i) {
        const QString ip = reverseIpOctets(QHostAddress(addresses[i]).toString());
        int type = 8;
        WF_BroadcastResultType(i, &type);
        if (type < 0 || type >= kTypeCount) {
            qWarning() << "[NetCamera] camera" << ip << "reports the unknown type" << type << "and is not listed";
            continue;
        }
        g_listNetCameraIp << ip;
        g_listNetCameraName << QString::fromLatin1(kNames[type]);
        g_listDiscoveryIndex << i;
    }

    if (g_listNetCameraName.isEmpty())
        return true;
    if (WF_InitRes(1, 3) == 0)
        return true;
    showBox("内存申请失败！", "Memory request failed!", "內存申請失敗！");
    return false;
}

int netCameraDiscoveryIndex(int index)
{
    return index >= 0 && index < g_listDiscoveryIndex.size() ? g_listDiscoveryIndex.at(index) : -1;
}

NetCamera* createNetCamera(int index, QObject* parent)
{
    const int discoveryIndex = netCameraDiscoveryIndex(index);
    if (discoveryIndex < 0 || index >= g_listNetCameraIp.size()) {
        qWarning() << "[NetCamera] no network camera at list position" << index;
        return nullptr;
    }
    const QString ip = g_listNetCameraIp.at(index);
    const std::uint32_t address = QHostAddress(reverseIpOctets(ip)).toIPv4Address();
    const int result = WF_InitCameraSingle(0, discoveryIndex, address, WF_CAMERA_PORT);
    qDebug() << "______初始化相机" << address << WF_CAMERA_PORT;
    if (result != 0) {
        showBox("初始化相机失败！", "Camera initialization failed!", "初始化相機失敗！");
        return nullptr;
    }

    int type = 8;
    WF_BroadcastResultType(discoveryIndex, &type);
    qDebug() << "_____相机类型：" << type;
    NetCamera* camera = createModel(type, parent);
    if (!camera)
        return nullptr;
    const bool uhd = type == 8;
    camera->m_nWidth = uhd ? 3840 : 1920;
    camera->m_nHeight = uhd ? 2160 : 1080;
    camera->m_nResolution = 0;
    camera->m_strIp = ip;
    camera->startCapture(0);
    return camera;
}
