#pragma once

#include "BaseCamera.h"
#include "LiveFrame.h"
#include "RecorderSlot.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class LiveView;
class VideoRecorder;

// The camera behind every network camera: the camera interface on top of the
// network SDK (NetSdk.h). Frames arrive on the SDK's thread through
// frameCallback, are copied into a frame of the camera's pool (the frame
// image), fed to a running recorder and shared with the picture area (its
// parent), which shows them with red and blue swapped. The models
// (NetModels.h) add only their tables: type name, parameter table, exposure
// scale and switches. Every operation but the frame
// path runs on the GUI thread.
class NetCamera : public BaseCamera
{
    Q_OBJECT

public:
    using RecorderFactory = RecorderSlot::Factory;
    // Set once at start-up; without it recordings are refused with a log line.
    static void setRecorderFactory(RecorderFactory factory);

    explicit NetCamera(QObject* parent = nullptr);
    // Stops the stream when this camera holds its camera number (waiting for
    // a callback in progress), then finishes a recording, then frees the rest.
    ~NetCamera() override;

    // Called by the factory once frame size, address and resolution are set:
    // registers the callback on the first start and starts the stream.
    void startCapture(int cameraNo);

    QString typeName() override;
    bool isNetCamera() override;
    // Asks the SDK; also called on the SDK's thread, once per frame.
    float getFps() override;
    // 0 and 1: 1920 x 1080, 2: 3840 x 2160; anything else changes nothing.
    void setResolution(int index) override;
    QSize getFrameSize() override;
    void initZoomList() override;
    int getZoomIndex() override;
    void play() override;
    void pause() override;
    void doAWB() override;
    void setAutoExposure(bool on) override;
    float zoomTo(int index, QPoint point) override;
    void fitToScreen() override;
    // Types 2, 5, 8 and 9 have the SDK write a private file that the hub's
    // post-processing reads on this thread; type 1 is taken on the camera;
    // the others go through a network snapshot writer.
    void snap(const QString& path, int type, bool autoName, bool timeSign, const QColor& colour, int timePos,
              int imgSize) override;
    void setMirr(int on) override;
    void setFilp(int on) override;
    void setExposureType(int type) override;
    QList<int> getParamList(int key) override;
    void readAllParams() override;
    void setParam(int key, int value) override;
    bool startReceiveFile(QString folder) override;
    void stopReceiveFile() override;
    bool startRecord(QString path) override;
    QString recordRefusal() override;
    RecordRefusal recordRefusalKind() override;
    void stopRecord() override;
    bool resetEffect() override;
    void findEdgePoint(int& x, int& y) override;

    // The SDK's frame rate; what getFps answers, without a virtual call.
    float frameRate();
    // The frame path, on the SDK's thread: frames whose length is not that of
    // the current size (sent before a resolution change) are dropped.
    void onFrame(const unsigned char* frame, int length);

    // The frame image, a deep copy (blue first); black until a frame of the
    // current size came, null before the first start.
    QImage frameImage();
    // Whether a recorder is attached (armed, recording or finished).
    bool hasRecorder();
    // Frames handed to the picture area so far.
    int framesShown() const { return m_nFramesShown.load(); }

protected:
    // Writes the current value (keys 0..9) or state (keys 10..14) of a key the
    // model has; a missing key stays missing.
    void setCurrentValue(int key, int value);
    // Where a key's value stands in the SDK's parameter record.
    struct RecordField
    {
        int field;
        int key;
    };
    // Asks the SDK for its parameter record and copies those fields into their keys.
    void readRecord(const RecordField* begin, const RecordField* end);

private:
    LiveView* frameForm() const { return m_pFrameForm; }
    // Sets the size frames must have (m_nWidth x m_nHeight) and forgets the
    // frame image of another size.
    void replaceFrameImage();
    void feedRecorder(const LiveFrameRef& shared, const QImage& frame);

public:
    QString m_strIp;
    int m_nResolution = 0;
    // Also read by the SDK's frame thread, which a later start finds running.
    std::atomic<int> m_nCameraNo{0};
    // Frame size; written on the GUI thread only (the frame path reads the
    // frame image's own size).
    int m_nWidth = 100;
    int m_nHeight = 100;
    int m_nZoomIndex = 0;
    QList<float> m_listZoom;
    QMap<int, QList<int>> m_mapParams;

private:
    LiveView* m_pFrameForm = nullptr;
    // The frame lock: guards the frame size, the frame image and the
    // recorder pointer between the SDK's thread and the GUI thread. The frame
    // path only tries it: a frame that finds it taken is dropped.
    std::mutex m_mutexFrame;
    // The size frames must have; empty before the first start.
    QSize m_sizeFrame;
    // The newest frame as the SDK delivered it (blue first), of m_sizeFrame.
    LiveFrameRef m_frame;
    // Frames to copy the SDK's into: the frame image, the picture area's
    // newest and the one it makes its picture from, the next, and while
    // recording the recorder's newest and the one it converts. Made only as
    // they are needed.
    std::shared_ptr<LiveFramePool> m_pFrames = LiveFramePool::create(7);
    RecorderSlot m_recorder;
    std::atomic<int> m_nFramesShown{0};
};

// Registered with the SDK; context is the camera. Passes a frame on only
// while the SDK reports more than 3 frames per second.
void frameCallback(const unsigned char* frame, int length, void* context, int reserved);

// Releases the SDK's resources; called when the program closes with a
// network camera current.
void releaseNetCameraSdk();
