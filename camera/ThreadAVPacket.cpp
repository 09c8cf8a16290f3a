#include "ThreadAVPacket.h"
#include "DebugLog.h"

#include "DecodeBuffers.h"
#include "DecodedFrame.h"
#include "Globals.h"
#include "UVCCamera.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <exception>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

bool isRawCamera(const QString& typeName, AVPixelFormat& format)
{
    if (typeName == QLatin1String("UVCCamera_Q71") || typeName == QLatin1String("UVCCamera_Q75")
        || typeName == QLatin1String("UVCCamera_Q71LZ")) {
        format = AV_PIX_FMT_YUYV422;
        return true;
    }
    if (typeName == QLatin1String("UVCCamera_Q57")) {
        format = AV_PIX_FMT_NV12;
        return true;
    }
    return false;
}

// Our own log lines say what was dropped; FFmpeg's warnings (deprecated
// full-range formats, "EOI missing") would repeat for every frame.
void quietFFmpegOnce()
{
    static const bool once = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    Q_UNUSED(once);
}

} // namespace

DecoderInput decoderInputFor(const QString& typeName, int width, int height, int windowsVersion)
{
    DecoderInput in;
    in.size = QSize(3840, 2160);
    AVPixelFormat raw = AV_PIX_FMT_NONE;
    if (isRawCamera(typeName, raw)) {
        in.codec = AV_CODEC_ID_RAWVIDEO;
        in.pixelFormat = raw;
        in.size = QSize(width, height);
    } else if (typeName == QLatin1String("UVCCamera_Q73")) {
        in.size = windowsVersion > 7 ? QSize(3840, 2160) : QSize(1920, 1080);
        if (width < in.size.width())
            in.size = QSize(width, height);
    } else if (typeName == QLatin1String("UVCCamera_Q31")) {
        in.size = QSize(1920, 1080);
    }
    return in;
}

// The frame the camera handles: converted to the requested size only when
// asked, shared by taking the decoder's buffers over (or by one copy of a
// frame read in place).
class ThreadAVPacket::Frame final : public DecodedFrame
{
public:
    // decoded: the codec's frame whose buffers may be taken over; shared: a
    // frame of the pool already holding the planes.
    Frame(ThreadAVPacket& decoder, const AVFrame* planes, AVFrame* decoded, LiveFrameRef shared)
        : DecodedFrame(decoder.m_nOutWidth, decoder.m_nOutHeight)
        , m_decoder(decoder)
        , m_pPlanes(planes)
        , m_pDecoded(decoded)
        , m_shared(std::move(shared))
    {
    }

    const uchar* rgb() override
    {
        if (!m_bConverted) {
            m_bConverted = true;
            m_bRgb = m_decoder.toRgb(m_pPlanes);
        }
        return m_bRgb ? m_decoder.m_pFrameRGB->data[0] : nullptr;
    }

    LiveFrameRef share() override
    {
        if (m_shared || !m_decoder.m_pPool)
            return m_shared;
        LiveFrameRef frame = m_decoder.m_pPool->take();
        if (!frame)
            return m_shared;
        if (m_pDecoded && m_pDecoded->buf[0]) {
            frame->adopt(m_pDecoded, m_decoder.m_nNumber);
        } else {
            const int w = m_pPlanes->width;
            const int h = m_pPlanes->height;
            if (!frame->allocate(m_pPlanes->format, w, h, m_decoder.m_nNumber))
                return m_shared;
            const std::uint8_t* source[4] = {m_pPlanes->data[0], m_pPlanes->data[1], m_pPlanes->data[2],
                                             m_pPlanes->data[3]};
            av_image_copy(frame->filling()->data, frame->filling()->linesize, source, m_pPlanes->linesize,
                          AVPixelFormat(m_pPlanes->format), w, h);
        }
        // The decoder's frame is empty now: the planes are read from here on.
        m_pPlanes = frame->av();
        m_shared = std::move(frame);
        return m_shared;
    }

private:
    ThreadAVPacket& m_decoder;
    const AVFrame* m_pPlanes;
    AVFrame* m_pDecoded;
    LiveFrameRef m_shared;
    bool m_bConverted = false;
    bool m_bRgb = false;
};

ThreadAVPacket::ThreadAVPacket(UVCCamera* camera, QObject* parent)
    : QThread(parent)
    , m_pCamera(camera)
{
    quietFFmpegOnce();
    m_pBufferRef = av_buffer_alloc(kBufferBytes + AV_INPUT_BUFFER_PADDING_SIZE);
    if (m_pBufferRef)
        m_pBuffer = m_pBufferRef->data;
    else
        qCDebug(lcZeltora) << "[Decoder] no memory for the frame buffer";
}

ThreadAVPacket::~ThreadAVPacket()
{
    {
        std::lock_guard<std::mutex> lock(m_mutexWork);
        m_bStop = true;
    }
    m_condWork.notify_all();
    wait();
    // The thread released the lock last: everything it did is ours now.
    { std::lock_guard<std::mutex> lock(m_mutexWork); }

    m_pCamera = nullptr;
    av_packet_free(&m_pPacket);
    avcodec_free_context(&m_pCodecCtx);
    avcodec_parameters_free(&m_pCodecPar);
    av_frame_free(&m_pFrame);
    av_frame_free(&m_pFrameRaw);
    av_frame_free(&m_pFrameRGB);
    av_frame_free(&m_pFramePlanar);
    m_pBuffer = nullptr;
    av_buffer_unref(&m_pBufferRef);
    qCDebug(lcZeltora) << "________________________~ThreadAVPacket";
}

void ThreadAVPacket::shareWith(std::shared_ptr<LiveFramePool> frames, std::shared_ptr<DecodeBuffers> buffers)
{
    m_pPool = std::move(frames);
    m_pBuffers = std::move(buffers);
}

bool ThreadAVPacket::initDecoder(int width, int height, const QString& typeName)
{
    m_nOutWidth = width;
    m_nOutHeight = height;
    m_input = decoderInputFor(typeName, width, height, g_nWindowsVersion);
    bool ok = m_pBuffer != nullptr && width > 0 && height > 0;

    m_pPacket = av_packet_alloc();
    if (!m_pPacket) {
        qCDebug(lcZeltora) << "error mm_pkt";
        ok = false;
    }

    m_pCodecPar = avcodec_parameters_alloc();
    if (m_pCodecPar) {
        m_pCodecPar->codec_type = AVMEDIA_TYPE_VIDEO;
        m_pCodecPar->codec_id = m_input.codec;
        m_pCodecPar->format = m_input.pixelFormat;
        m_pCodecPar->width = m_input.size.width();
        m_pCodecPar->height = m_input.size.height();
    }

    // Raw frames need no decoder: the buffer is converted in place, which
    // spares the copy the raw-video codec would make of every frame.
    if (m_input.codec != AV_CODEC_ID_RAWVIDEO) {
        const AVCodec* codec = avcodec_find_decoder(m_input.codec);
        if (!codec)
            qCDebug(lcZeltora) << "codec not found";
        m_pCodecCtx = avcodec_alloc_context3(codec);
        bool opened = false;
        if (codec && m_pCodecCtx && m_pCodecPar && avcodec_parameters_to_context(m_pCodecCtx, m_pCodecPar) >= 0) {
            // Up to four decoders run side by side: one thread each. A corrupt
            // header claiming a huge picture is refused, not allocated.
            m_pCodecCtx->thread_count = 1;
            m_pCodecCtx->max_pixels = std::max<qint64>(qint64(width) * height,
                                                       qint64(m_input.size.width()) * m_input.size.height());
            m_pCodecCtx->err_recognition |= AV_EF_EXPLODE;
            // The size comes from each picture. A declared size the pictures
            // do not have makes the decoder take them for interlaced fields.
            m_pCodecCtx->width = m_pCodecCtx->coded_width = 0;
            m_pCodecCtx->height = m_pCodecCtx->coded_height = 0;
            // Frames kept by the picture area then hold a buffer of the
            // camera's one pool, not one more of this decoder's own.
            if (m_pBuffers)
                m_pBuffers->attach(m_pCodecCtx);
            opened = avcodec_open2(m_pCodecCtx, codec, nullptr) >= 0;
        }
        if (!opened) {
            qCDebug(lcZeltora) << "could not open codec";
            ok = false;
        }
        m_pFrame = av_frame_alloc();
        if (!m_pFrame) {
            qCDebug(lcZeltora) << "error frame_yuyv422";
            ok = false;
        }
    } else {
        m_pFrameRaw = av_frame_alloc();
        if (!m_pFrameRaw)
            ok = false;
    }

    // Its pages are touched only by the frames someone asks the full picture of.
    m_pFrameRGB = av_frame_alloc();
    if (m_pFrameRGB && width > 0 && height > 0) {
        m_pFrameRGB->format = AV_PIX_FMT_RGB24;
        m_pFrameRGB->width = width;
        m_pFrameRGB->height = height;
        // Alignment 1: rows follow each other without a gap, as onFrame expects.
        if (av_frame_get_buffer(m_pFrameRGB, 1) < 0)
            av_frame_free(&m_pFrameRGB);
    }
    if (!m_pFrameRGB) {
        qCDebug(lcZeltora) << "[Decoder] no RGB frame" << width << height;
        ok = false;
    }

    // The conversion context follows each decoded frame's real size and format
    // (see toRgb()); the declared input only prepares the first one.
    const AVPixelFormat first = m_input.codec == AV_CODEC_ID_RAWVIDEO ? m_input.pixelFormat : AV_PIX_FMT_YUVJ422P;
    if (ok && !m_swsRgb.get(m_input.size.width(), m_input.size.height(),
                            first == AV_PIX_FMT_YUYV422 ? AV_PIX_FMT_YUV422P : first, width, height, AV_PIX_FMT_RGB24,
                            SWS_BICUBIC))
        ok = false;

    m_bReady = ok;
    start(QThread::InheritPriority);
    return ok;
}

void ThreadAVPacket::decode(int length)
{
    m_nLength = length;
    m_nNumber = LiveFrame::nextNumber();
    m_bBusy.store(true, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_mutexWork);
        m_bPending = true;
    }
    m_condWork.notify_one();
}

void ThreadAVPacket::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutexWork);
            m_condWork.wait(lock, [this] { return m_bPending || m_bStop; });
            if (m_bStop)
                return;
            m_bPending = false;
        }
        try {
            decodeOne();
        } catch (const std::exception& e) {
            qCDebug(lcZeltora) << "ThreadAVPacket____error_1_" << e.what();
        } catch (...) {
            qCDebug(lcZeltora) << "ThreadAVPacket____error_2_";
        }
        m_bBusy.store(false, std::memory_order_release);
        if (m_fnFreed)
            m_fnFreed();
    }
}

void ThreadAVPacket::decodeOne()
{
    if (!m_bReady)
        return;
    if (m_nLength <= 0 || std::size_t(m_nLength) > kBufferBytes) {
        qCDebug(lcZeltora) << "[Decoder] frame of" << m_nLength << "bytes dropped";
        return;
    }
    if (m_input.codec == AV_CODEC_ID_RAWVIDEO)
        decodeRaw();
    else
        decodeCompressed();
}

void ThreadAVPacket::decodeRaw()
{
    const int w = m_input.size.width();
    const int h = m_input.size.height();
    const int expected = av_image_get_buffer_size(m_input.pixelFormat, w, h, 1);
    if (m_nLength != expected) {
        qCDebug(lcZeltora) << "[Decoder] raw frame of" << m_nLength << "bytes, expected" << expected << ": dropped";
        return;
    }
    std::uint8_t* planes[4] = {};
    int strides[4] = {};
    if (av_image_fill_arrays(planes, strides, m_pBuffer, m_input.pixelFormat, w, h, 1) < 0)
        return;
    if (m_input.pixelFormat != AV_PIX_FMT_YUYV422) {
        // Read in place; copied into a shared frame only if the camera shares it.
        for (int i = 0; i < 4; ++i) {
            m_pFrameRaw->data[i] = planes[i];
            m_pFrameRaw->linesize[i] = strides[i];
        }
        m_pFrameRaw->format = m_input.pixelFormat;
        m_pFrameRaw->width = w;
        m_pFrameRaw->height = h;
        Frame frame(*this, m_pFrameRaw, nullptr, LiveFrameRef());
        deliver(frame);
        return;
    }

    // Packed 4:2:2 is unpacked to planar 4:2:2 once, straight into a frame of
    // the camera's pool: swscale has fast paths from there to RGB at any
    // size, and the buffer is free for the next read at once.
    LiveFrameRef unpacked = m_pPool ? m_pPool->take() : LiveFrameRef();
    if (unpacked && unpacked->allocate(AV_PIX_FMT_YUV422P, w, h, m_nNumber)) {
        AVFrame* target = unpacked->filling();
        if (!unpackYuyv(planes, strides, w, h, target->data, target->linesize))
            return;
        Frame frame(*this, target, nullptr, unpacked);
        deliver(frame);
        return;
    }
    if (!m_pFramePlanar || m_pFramePlanar->width != w || m_pFramePlanar->height != h) {
        av_frame_free(&m_pFramePlanar);
        m_pFramePlanar = av_frame_alloc();
        if (!m_pFramePlanar)
            return;
        m_pFramePlanar->format = AV_PIX_FMT_YUV422P;
        m_pFramePlanar->width = w;
        m_pFramePlanar->height = h;
        if (av_frame_get_buffer(m_pFramePlanar, 0) < 0) {
            av_frame_free(&m_pFramePlanar);
            return;
        }
    }
    if (!unpackYuyv(planes, strides, w, h, m_pFramePlanar->data, m_pFramePlanar->linesize))
        return;
    Frame frame(*this, m_pFramePlanar, nullptr, LiveFrameRef());
    deliver(frame);
}

void ThreadAVPacket::decodeCompressed()
{
    // The packet references the buffer instead of owning a copy of it.
    std::memset(m_pBuffer + m_nLength, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    m_pPacket->buf = av_buffer_ref(m_pBufferRef);
    if (!m_pPacket->buf)
        return;
    m_pPacket->data = m_pBuffer;
    m_pPacket->size = m_nLength;

    if (avcodec_send_packet(m_pCodecCtx, m_pPacket) != 0) {
        qCDebug(lcZeltora) << "avcodec_send_packet____fail";
    } else {
        for (;;) {
            const int ret = avcodec_receive_frame(m_pCodecCtx, m_pFrame);
            if (ret != 0) {
                if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
                    qCDebug(lcZeltora) << "[Decoder] corrupt frame of" << m_nLength << "bytes dropped";
                av_frame_unref(m_pFrame);
                break;
            }
            if (m_pFrame->decode_error_flags != 0 || (m_pFrame->flags & AV_FRAME_FLAG_CORRUPT)) {
                qCDebug(lcZeltora) << "[Decoder] corrupt frame of" << m_nLength << "bytes dropped";
            } else {
                Frame frame(*this, m_pFrame, m_pFrame, LiveFrameRef());
                deliver(frame);
            }
            av_frame_unref(m_pFrame);
        }
    }
    av_packet_unref(m_pPacket);
}

void ThreadAVPacket::deliver(Frame& frame)
{
    if (m_fnReceiver) {
        if (const uchar* rgb = frame.rgb())
            m_fnReceiver(rgb, m_nOutWidth, m_nOutHeight);
    } else if (m_pCamera) {
        m_pCamera->onFrame(frame);
    }
}

bool ThreadAVPacket::toRgb(const AVFrame* decoded)
{
    // Rebuilt only when a frame's real size or format changes.
    SwsContext* sws = m_swsRgb.get(decoded->width, decoded->height, decoded->format, m_nOutWidth, m_nOutHeight,
                                   AV_PIX_FMT_RGB24, SWS_BICUBIC);
    if (!sws)
        return false;
    if (sws_scale(sws, decoded->data, decoded->linesize, 0, decoded->height, m_pFrameRGB->data,
                  m_pFrameRGB->linesize) <= 0) {
        qCDebug(lcZeltora) << "error sws_scale";
        return false;
    }
    return true;
}

bool ThreadAVPacket::unpackYuyv(const std::uint8_t* const src[], const int srcStride[], int width, int height,
                                std::uint8_t* const dst[], const int dstStride[])
{
    SwsContext* sws = m_swsPlanar.get(width, height, AV_PIX_FMT_YUYV422, width, height, AV_PIX_FMT_YUV422P, SWS_POINT);
    return sws && sws_scale(sws, src, srcStride, 0, height, dst, dstStride) > 0;
}
