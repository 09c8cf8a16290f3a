#include "BaseCamera.h"

BaseCamera::BaseCamera(QObject* parent)
    : QObject(parent)
{
}

BaseCamera::~BaseCamera() = default;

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
void BaseCamera::stopRecord() {}
bool BaseCamera::resetEffect() { return true; }
void BaseCamera::findEdgePoint(int&, int&) {}
void BaseCamera::syncRGBGain() {}
void BaseCamera::syncExposure() {}
bool BaseCamera::isAutoExposure() { return false; }
bool BaseCamera::hasShortExposure() { return false; }
