#pragma once

#include "LiveFrame.h"
#include "ScaleContext.h"

#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

struct AVBufferRef;
class DecodeBuffers;
class UVCCamera;

// What a decoder is set up to expect from a camera of this type.
struct DecoderInput
{
    AVCodecID codec = AV_CODEC_ID_MJPEG;
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUVJ420P;
    QSize size;  // declared coded size
};

// The undecoded stream a camera type sends at the requested output size.
DecoderInput decoderInputFor(const QString& typeName, int width, int height, int windowsVersion);

// One decoder of the pool: a thread of its own that decodes one undecoded
// frame at a time from its buffer and hands it to the camera's frame handler
// as decoded (a DecodedFrame); packed RGB24 of the requested size is made
// only when the handler asks for it. It waits for work between frames, so
// nothing is created per frame. Free while idle; the loop writes the buffer
// only then, and decode() hands it over.
class ThreadAVPacket : public QThread
{
public:
    // Room for the frame plus the zeroed tail FFmpeg's parsers may read.
    static constexpr std::size_t kBufferBytes = 24883200;

    ThreadAVPacket(UVCCamera* camera, QObject* parent = nullptr);
    // Stops the thread, waits for a frame in progress, frees everything.
    ~ThreadAVPacket() override;

    // Sets the decoder up for the requested output size and the camera type;
    // starts the thread. Failures are logged and leave a decoder that yields
    // no frames. Returns whether it is ready.
    bool initDecoder(int width, int height, const QString& typeName);

    std::uint8_t* buffer() { return m_pBuffer; }
    bool isBusy() const { return m_bBusy.load(std::memory_order_acquire); }
    // Decodes the first length bytes of the buffer on the decoder's thread.
    // Called in the order the frames were read, which numbers them.
    void decode(int length);
    // The camera's frames, which decoded frames are shared in and raw ones
    // unpacked into, and the buffers its decoders decode into; before initDecoder.
    void shareWith(std::shared_ptr<LiveFramePool> frames, std::shared_ptr<DecodeBuffers> buffers);
    // Called on the decoder's thread each time it becomes free again.
    void setFreedNotifier(std::function<void()> notifier) { m_fnFreed = std::move(notifier); }
    // Receiver of the RGB24 frames in place of the camera (benchmarks).
    void setFrameReceiver(std::function<void(const std::uint8_t*, int, int)> receiver) { m_fnReceiver = std::move(receiver); }

    QSize outputSize() const { return QSize(m_nOutWidth, m_nOutHeight); }
    DecoderInput input() const { return m_input; }

protected:
    void run() override;

private:
    class Frame;

    void decodeOne();
    void decodeRaw();
    void decodeCompressed();
    void deliver(Frame& frame);
    // The requested size's packed RGB24 picture in m_pFrameRGB.
    bool toRgb(const AVFrame* decoded);
    // Packed YUYV into planar 4:2:2 of the same size.
    bool unpackYuyv(const std::uint8_t* const src[], const int srcStride[], int width, int height,
                    std::uint8_t* const dst[], const int dstStride[]);

    UVCCamera* m_pCamera = nullptr;
    AVBufferRef* m_pBufferRef = nullptr;  // owns m_pBuffer, so packets can reference it without a copy
    std::uint8_t* m_pBuffer = nullptr;
    int m_nLength = 0;
    AVPacket* m_pPacket = nullptr;
    AVCodecParameters* m_pCodecPar = nullptr;
    AVCodecContext* m_pCodecCtx = nullptr;
    AVFrame* m_pFrame = nullptr;
    // The undecoded buffer seen as a frame, for the raw formats.
    AVFrame* m_pFrameRaw = nullptr;
    ScaleContext m_swsRgb;
    AVFrame* m_pFrameRGB = nullptr;
    ScaleContext m_swsPlanar;
    // Where YUYV is unpacked when the camera's pool has no frame free.
    AVFrame* m_pFramePlanar = nullptr;
    std::shared_ptr<LiveFramePool> m_pPool;
    std::shared_ptr<DecodeBuffers> m_pBuffers;
    quint64 m_nNumber = 0;
    DecoderInput m_input;
    int m_nOutWidth = 0;
    int m_nOutHeight = 0;
    bool m_bReady = false;

    std::function<void()> m_fnFreed;
    std::function<void(const std::uint8_t*, int, int)> m_fnReceiver;
    std::mutex m_mutexWork;
    std::condition_variable m_condWork;
    bool m_bPending = false;
    bool m_bStop = false;
    std::atomic<bool> m_bBusy{false};
};
