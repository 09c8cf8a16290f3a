#pragma once

#include <QStringList>

class BaseCamera;
class QObject;

// Stand-in for the network cameras until their subsystem provides them:
// discovery finds none and nothing can be opened.

// Display names and address texts of the discovered network cameras, by
// discovery index.
extern QStringList g_listNetCameraName;
extern QStringList g_listNetCameraIP;

bool discoverNetCameras();
BaseCamera* createNetCamera(int index, QObject* parent);
// Releases the SDK's resources; called while closing with a network camera current.
void releaseNetSdk();
