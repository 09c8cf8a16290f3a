#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

class QSlider;

// The one type through which the program talks to the current camera, USB or
// network. Every operation has a default, so a camera class overrides only
// what its hardware supports and a caller may call anything on any camera.
// Every operation is called on the GUI thread.
//
// Parameter keys of getParamList/setParam: 0 exposure, 1 auto-exposure target,
// 2 global gain, 3 red, 4 green, 5 blue gain, 6 saturation, 7 contrast,
// 8 sharpness, 9 HDR, each {minimum, maximum, value}; 10..16 switches
// {available, state}.
class BaseCamera : public QObject
{
    Q_OBJECT

public:
    // Why startRecord answered false.
    enum class RecordRefusal {
        NoRoom,      // too little room on the disk
        Folder,      // the folder cannot take the file: recordRefusal() says why
        Busy,        // the last recording is still there, its file not yet closed
        NoRecorder,  // this camera has no recorder
    };
    Q_ENUM(RecordRefusal)

    explicit BaseCamera(QObject* parent = nullptr);
    ~BaseCamera() override;

    // The camera class's own name ("UVCCamera_Q71", ...): callers compare it.
    virtual QString typeName();
    virtual bool isNetCamera();
    // Frames per second last measured.
    virtual float getFps();
    virtual void setResolution(int index);
    // Size of the frames delivered now.
    virtual QSize getFrameSize();
    // Semi-axes of the stitching blend ellipse.
    virtual QSize getBlendSize();
    virtual void initZoomList();
    virtual int getZoomIndex();
    virtual void play();
    virtual void pause();
    virtual void doAWB();
    virtual void setAutoExposure(bool on);
    // point in picture-area coordinates; (-10000, -10000) centres the picture.
    virtual float zoomTo(int index, QPoint point);
    virtual void fitToScreen();
    virtual void snap(const QString& path, int type, bool autoName, bool timeSign, const QColor& colour, int timePos,
                      int imgSize);
    virtual void setMirr(int on);
    virtual void setFilp(int on);
    virtual void setBwMode(int on);
    virtual void set3DNR(int on);
    virtual void setRmPurple(int on);
    virtual void setExposureType(int type);
    virtual void setCamMode(int mode);
    virtual void setLongExposureSliderRange(QSlider* slider, bool longExposure);
    virtual QList<int> getParamList(int key);
    virtual void readAllParams();
    virtual void setParam(int key, int value);
    virtual QString exposureToText(int index, bool longExposure, bool apply);
    virtual int exposureToIndex(int value, bool longExposure);
    virtual bool startReceiveFile(QString folder);
    virtual void stopReceiveFile();
    virtual bool startRecord(QString path);
    // After startRecord answered false: why the folder cannot take the file,
    // in the system's words; empty for every other refusal.
    virtual QString recordRefusal();
    // After startRecord answered false: which refusal it was.
    virtual RecordRefusal recordRefusalKind();
    virtual void stopRecord();
    virtual bool resetEffect();
    // Moves a picture-area point onto the nearest edge; unchanged when none.
    virtual void findEdgePoint(int& x, int& y);
    virtual void syncRGBGain();
    virtual void syncExposure();
    virtual bool isAutoExposure();
    virtual bool hasShortExposure();
};
