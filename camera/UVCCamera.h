#pragma once

#include "BaseCamera.h"
#include "CaptureDevice.h"
#include "LiveFrame.h"
#include "RecorderSlot.h"
#include "ScaleContext.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class DecodeBuffers;
class DecodedFrame;
class LiveView;
class FusionSink;
class ThreaFFmpeg;
class VideoRecorder;

// One queued snapshot with its own parameters, kept until a frame serves it.
struct SnapRequest
{
    QString path;  // without extension; the writer adds it
    int type = 0;
    bool autoName = true;
    bool timeSign = false;
    QColor colour;
    int timePos = 0;
    int imgSize = 0;
    QString typeName;  // of the camera that took it
};

// The camera of every USB (UVC) microscope camera; each model class derives
// from it. Owns its capture device and its decode loop, keeps the frame cache
// that the decoders fill through onFrame, shares each frame with the picture
// area (its parent) and zooms it.
class UVCCamera : public BaseCamera
{
    Q_OBJECT

public:
    using CaptureFactory = std::function<std::unique_ptr<CaptureDevice>()>;
    // Starts a writer for one snapshot; the picture is valid during the call only.
    using SnapshotWriter = std::function<void(const SnapRequest& request, const uchar* rgb888, int width, int height)>;
    using RecorderFactory = RecorderSlot::Factory;

    // Injection points, set once at start-up (tests set their fakes). Without a
    // capture factory the cameras use the device listing's own; without a
    // snapshot hook each snapshot gets its own ThreaSaveImg; without a
    // recorder factory recordings are refused with a log line. The snapshot
    // writer may be replaced while decoders serve snapshots.
    static void setCaptureFactory(CaptureFactory factory);
    static void setSnapshotWriter(SnapshotWriter writer);
    static void setRecorderFactory(RecorderFactory factory);

    explicit UVCCamera(QObject* parent = nullptr);
    // Stops the decode loop and its decoders and ends a recording before the
    // capture device is released.
    ~UVCCamera() override;

    QString typeName() override;
    bool isNetCamera() override;
    float getFps() override;
    // The models set m_nWidth/m_nHeight for the index first, then call this.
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
    void snap(const QString& path, int type, bool autoName, bool timeSign, const QColor& colour, int timePos,
              int imgSize) override;
    QList<int> getParamList(int key) override;
    void readAllParams() override;
    void setParam(int key, int value) override;
    bool startRecord(QString path) override;
    QString recordRefusal() override;
    RecordRefusal recordRefusalKind() override;
    void stopRecord() override;
    bool resetEffect() override;
    bool isAutoExposure() override;
    // Moves a picture-area point onto the nearest edge of the displayed picture.
    void findEdgePoint(int& x, int& y) override;

    // Called by the camera chooser after the model's open routine.
    virtual void initAfterOpen();

    // Open routines, one per USB designation: create the capture device, open
    // the index and, when it opened, set the model's native size (Q31 records
    // 1920 x 1080 at index 1 even when it did not open). Q71, Q73 and Q75 take
    // 3840 x 2160 or 1920 x 1080 from "Resolution" of "./OtherSet.ini".
    void openQ31(int index);
    void openQ33(int index);
    void openQ41(int index);
    void openQ43(int index);
    void openQ47(int index);
    void openQ53(int index);
    void openQ57(int index);
    void openQ61(int index);
    void openQ71LZ(int index);
    void openQ71(int index);
    void openQ73(int index);
    void openQ75(int index);

    // The register channel of the register models. A command is the register
    // number already shifted (register * 256, register * 4096). Writes refuse
    // (false, nothing sent) a command or value outside its field: 8-bit values
    // 0..254, 12-bit 0..4094, the all-ones value being the read marker. Reads
    // send the marker, wait 1 ms and read the answer back; an answer that is
    // missing or not one for that register is logged and gives false (value
    // untouched), or -1 from the int forms.
    bool writeRegister8(int command, int value);
    int readRegister8(int command);
    bool readRegister8(int command, int& value);
    bool writeRegister12(int command, int value);
    int readRegister12(int command);
    bool readRegister12(int command, int& value);

private:
    // The open routines' one path: the designation's native size of this index.
    void openNative(const char* designation, int index, int resolution, bool forceMjpg);

public:

    // The clock in milliseconds that the frame rate is measured by: a steady
    // clock unless a test hands in one it drives; empty restores it. Set
    // before frames come.
    using RateClock = std::function<qint64()>;
    void setRateClock(RateClock nowMs);

    // Called once by the chooser after the open routine: frame cache picture,
    // decode loop, zoom list.
    void startCapture();
    // Ends the decode loop's run; the loop object stays for a later restart.
    void stopCapture();

    // The frame handler: any decoder thread, several at once. Only a
    // pending snapshot, the fusion stream or a recording has the full RGB
    // picture made; the frame itself is shared with the cache and the picture
    // area.
    void onFrame(DecodedFrame& frame);
    // The same for a packed RGB24 frame of width x height x 3 bytes without
    // row gaps, valid during the call only (tests, other producers).
    void onFrame(const uchar* rgb888, int width, int height);
    // The decode loop's thread, once when it finds the camera paused: makes
    // the frozen frame of this width a whole RGB picture and serves the
    // snapshots waiting for it.
    void freezePicture(int width);
    // The frames the decoders share with the cache and the picture area, and
    // the buffers they decode into.
    std::shared_ptr<LiveFramePool> framePool() const { return m_pFrames; }
    std::shared_ptr<DecodeBuffers> decodeBuffers() const { return m_pBuffers; }

    CaptureDevice* capture() const { return m_pCapture.get(); }
    bool isPlaying() const { return m_bPlaying.load(); }
    ThreaFFmpeg* decoder() const { return m_pDecoder.get(); }
    // Clears m_pJingShenHigh under the frame lock: no feed is running on return.
    void clearFusionSink();
    // A deep copy of the cached picture of this width as RGB888; null when
    // there is none. Inspection (tests, benchmarks): it converts a frame kept
    // as decoded on the calling thread.
    QImage cachedFrame(int width);
    // Whether a recorder is attached (armed, recording or finished).
    bool hasRecorder();

protected:
    // The open path every model's open routine shares: creates the capture
    // device, opens the index and, when it opened, sets the size (and MJPG when
    // asked) and records size and resolution index. Returns whether it opened.
    bool openDevice(int index, int width, int height, bool forceMjpg, int resolutionIndex);

private:
    LiveView* frameForm() const { return m_pFrameForm; }
    void serveSnapshot(const SnapRequest& request, const uchar* rgb888, int width, int height);
    void feedRecorder(const uchar* rgb888, int width, int height);

public:
    // The newest frame of one width and, once someone needed it while no
    // frame came (pause, inspection), its whole RGB picture.
    struct CachedPicture
    {
        LiveFrameRef frame;
        QSize size;  // of the whole picture
        QImage rgb;  // RGB888 of that size, reused
        bool rgbMade = false;
    };

private:
    // Under the frame lock: makes the RGB picture of an entry; false when there
    // is no frame to make it from.
    bool makeRgb(CachedPicture& cached);

public:
    int m_nResolutionIndex = 0;
    std::unique_ptr<CaptureDevice> m_pCapture;
    std::unique_ptr<ThreaFFmpeg> m_pDecoder;
    // Written by the frame handler, read by the GUI.
    std::atomic<float> m_fFps{0.0f};
    std::atomic<bool> m_bPlaying{true};
    int m_nWidth = 100;
    int m_nHeight = 100;
    // Pending snapshots, each with its own parameters, served one per frame,
    // oldest first; the type-7 fusion stream is a flag of its own.
    QList<SnapRequest> m_listSnapRequests;
    bool m_bFusionStream = false;
    int m_nZoomIndex = 0;
    QList<float> m_listZoomScale;
    QMap<int, QList<int>> m_mapParams;
    RecorderSlot m_recorder;
    std::atomic<int> m_nFrameCount{0};
    // Start of the rate's interval on m_fnRateNow; -1 until a frame or the
    // start of capture begins one.
    qint64 m_nRateStartMs = -1;
    RateClock m_fnRateNow;
    // The frame lock: guards the frame cache, the pending snapshots, the
    // recorder pointer and the rate interval. Decoder threads only try it.
    // The picture area's lock is never taken under it (frames are handed over
    // once it is let go); only frame pools' leaf locks are. A standard mutex,
    // which thread checkers see through.
    std::mutex m_mutexFrame;
    // One picture per frame width.
    std::map<int, CachedPicture> m_mapImage;
    // Sink of the type-7 stream; set and cleared by the fusion side, not owned.
    // A sink about to be destroyed clears it through clearFusionSink(), which
    // waits for a feed in progress.
    std::atomic<FusionSink*> m_pJingShenHigh{nullptr};

private:
    LiveView* m_pFrameForm = nullptr;
    // Decoded frames kept and shared: each decoder's frame in hand, one per
    // cached width, the picture area's newest and the one it makes its
    // picture from, the frames the real-time fusion keeps queued (four), and
    // the recorder's newest and the one it converts.
    std::shared_ptr<LiveFramePool> m_pFrames = LiveFramePool::create(16);
    std::shared_ptr<DecodeBuffers> m_pBuffers;
    // Converts cached frames; used under the frame lock.
    ScaleContext m_swsCache;
};
