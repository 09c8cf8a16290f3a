#pragma once

#include <QList>
#include <QStringList>

class NetCamera;
class QObject;

// Network cameras found at start-up, by list position: the dotted address
// (first octet first) and the display name ("N41(Net)"). Both lists hold the
// same cameras in the same order; a camera of an unknown type is in neither.
extern QStringList g_listNetCameraIp;
extern QStringList g_listNetCameraName;

// Runs the SDK's search and fills the lists (at most the first 12 cameras).
// Prepares the SDK's resources when a camera was listed; false, after the
// "Memory request failed!" box, only when that failed.
bool discoverNetCameras();

// Opens the camera at that list position and returns it streaming, with
// parent (the picture area) as its parent; null after the "Camera
// initialization failed!" box when the SDK cannot open it, or without a box
// when its type is unknown.
NetCamera* createNetCamera(int index, QObject* parent);

// The SDK's discovery index of a list position; -1 when there is none.
int netCameraDiscoveryIndex(int index);

// "a.b.c.d" -> "d.c.b.a": between the SDK's address value (first octet in
// the lowest byte) and QHostAddress's text (highest byte first).
QString reverseIpOctets(const QString& dotted);
