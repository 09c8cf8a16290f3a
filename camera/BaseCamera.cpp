#include "BaseCamera.h"

#include "MessagePassing.h"

BaseCamera::BaseCamera(QObject* parent)
    : QObject(parent)
{
}

// Cameras die with the picture area that owns them, while panels and timers
// of a later window still ask the hub for the current one. Cameras are set
// and destroyed on the GUI thread only, so the test and the clearing cannot
// be split by another setter.
BaseCamera::~BaseCamera()
{
    MessagePassing* hub = MessagePassing::instance();
    if (hub->camera() == this)
        hub->setCamera(nullptr);
}

QString BaseCamera::typeName() { return QStringLiteral("BaseCamera"); }
bool BaseCamera::isNetCamera() { return false; }
float BaseCamera::getFps() { return 0.0f; }
void BaseCamera::setResolution(int) {}
QSize BaseCamera::getFrameSize() { return QSize(1920, 1080); }
QSize BaseCamera::getBlendSize() { return QSize(800, 500); }
void BaseCamera::initZoomList() {}
int BaseCamera::getZoomIndex() { return 0; }
void BaseCamera::play() {}
void BaseCamera::pause() {}
void BaseCamera::doAWB() {}
void BaseCamera::setAutoExposure(bool) {}
float BaseCamera::zoomTo(int, QPoint) { return 1.0f; }
void BaseCamera::fitToScreen() {}
void BaseCamera::snap(const QString&, int, bool, bool, const QColor&, int, int) {}
void BaseCamera::setMirr(int) {}
void BaseCamera::setFilp(int) {}
void BaseCamera::setBwMode(int) {}
void BaseCamera::set3DNR(int) {}
void BaseCamera::setRmPurple(int) {}
void BaseCamera::setExposureType(int) {}
void BaseCamera::setCamMode(int) {}
void BaseCamera::setLongExposureSliderRange(QSlider*, bool) {}
QList<int> BaseCamera::getParamList(int) { return {}; }
void BaseCamera::readAllParams() {}
void BaseCamera::setParam(int, int) {}
QString BaseCamera::exposureToText(int, bool, bool) { return QString(); }
int BaseCamera::exposureToIndex(int, bool) { return 0; }
bool BaseCamera::startReceiveFile(QString) { return false; }
void BaseCamera::stopReceiveFile() {}
bool BaseCamera::startRecord(QString) { return true; }
QString BaseCamera::recordRefusal() { return QString(); }
BaseCamera::RecordRefusal BaseCamera::recordRefusalKind() { return RecordRefusal::NoRoom; }
void BaseCamera::stopRecord() {}
bool BaseCamera::resetEffect() { return true; }
void BaseCamera::findEdgePoint(int&, int&) {}
void BaseCamera::syncRGBGain() {}
void BaseCamera::syncExposure() {}
bool BaseCamera::isAutoExposure() { return false; }
bool BaseCamera::hasShortExposure() { return false; }

#include "moc_BaseCamera.cpp"
