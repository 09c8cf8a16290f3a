/*
 * Discovery empties both lists and reports success; createNetCamera always returns null.
 */
#include "NetCameras.h"

QStringList g_listNetCameraName;
QStringList g_listNetCameraIP;

bool discoverNetCameras()
{
    g_listNetCameraName.clear();
    g_listNetCameraIP.clear();
    return true;
}

BaseCamera* createNetCamera(int /*index*/, QObject* /*parent*/)
{
    return nullptr;
}

void releaseNetSdk() {}
