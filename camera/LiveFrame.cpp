/*
 * Implements the pooled, reference-counted camera frame and its pool. A producer calls take, which
 * hands out a free frame or makes a new one up to the capacity, with a count of one and a shared
 * pointer back to the pool; it fills the frame once through adopt, allocate or packed, and copies
 * of LiveFrameRef share it. The release that drops the count to zero clears the decoder buffers
 * and puts the frame on the free list. Because each frame that is out holds the pool, the pool's
 * destructor runs only when every frame is back, and it deletes them all.
 */
#include "LiveFrame.h"

#include "ScaleContext.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {
// Rows aligned for the vector loops of swscale.
constexpr int kRowAlign = 32;
} // namespace

LiveFrame::LiveFrame()
    : m_pFrame(av_frame_alloc())
{
}

LiveFrame::~LiveFrame()
{
    av_frame_free(&m_pFrame);
    av_free(m_pPlanes);
}

int LiveFrame::width() const { return m_pFrame ? m_pFrame->width : 0; }
int LiveFrame::height() const { return m_pFrame ? m_pFrame->height : 0; }
int LiveFrame::format() const { return m_pFrame ? m_pFrame->format : AV_PIX_FMT_NONE; }

quint64 LiveFrame::nextNumber()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void LiveFrame::adopt(AVFrame* decoded, quint64 number)
{
    av_frame_unref(m_pFrame);
    av_frame_move_ref(m_pFrame, decoded);
    m_bPacked = false;
    m_nNumber = number;
}

bool LiveFrame::allocate(int format, int width, int height, quint64 number)
{
    av_frame_unref(m_pFrame);
    m_bPacked = false;
    const int bytes = av_image_get_buffer_size(AVPixelFormat(format), width, height, kRowAlign);
    if (bytes <= 0)
        return false;
    // The plane buffer only grows, so a stream of one size allocates once; a failed allocation
    // below leaves the size at zero, so no freed buffer is counted as capacity.
    if (std::size_t(bytes) > m_nPlaneBytes) {
        av_free(m_pPlanes);
        m_nPlaneBytes = 0;
        m_pPlanes = static_cast<std::uint8_t*>(av_malloc(std::size_t(bytes)));
        if (!m_pPlanes)
            return false;
        m_nPlaneBytes = std::size_t(bytes);
    }
    if (av_image_fill_arrays(m_pFrame->data, m_pFrame->linesize, m_pPlanes, AVPixelFormat(format), width, height,
                             kRowAlign) < 0)
        return false;
    m_pFrame->format = format;
    m_pFrame->width = width;
    m_pFrame->height = height;
    m_nNumber = number;
    return true;
}

QImage& LiveFrame::packed(int width, int height, bool blueFirst, quint64 number)
{
    // The image's bits are pointed to without a buffer reference, so a later unref only clears the
    // frame's pointers and never frees the QImage.
    av_frame_unref(m_pFrame);
    if (m_image.width() != width || m_image.height() != height)
        m_image = QImage(width, height, QImage::Format_RGB888);
    // When the QImage could not be made, the frame stays empty and image() returns null.
    m_bPacked = !m_image.isNull();
    if (m_bPacked) {
        m_pFrame->data[0] = m_image.bits();
        m_pFrame->linesize[0] = int(m_image.bytesPerLine());
        m_pFrame->format = blueFirst ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_RGB24;
        m_pFrame->width = width;
        m_pFrame->height = height;
    }
    m_nNumber = number;
    return m_image;
}

bool LiveFrame::toRgb(ScaleContext& sws, uchar* target, int stride, int width, int height, bool blueFirst) const
{
    SwsContext* context = sws.get(this->width(), this->height(), format(), width, height,
                                  blueFirst ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_RGB24, SWS_BICUBIC);
    std::uint8_t* planes[4] = {target};
    const int strides[4] = {stride};
    // Succeeds only when sws_scale reports rows written for the whole source height.
    return context && target && sws_scale(context, m_pFrame->data, m_pFrame->linesize, 0, m_pFrame->height, planes,
                                          strides) > 0;
}

void LiveFrame::release()
{
    // fetch_sub returns the old count, so only the holder that takes it from 1 to 0 reclaims the
    // frame.
    if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Decoded buffers go back to their decoder's pool now; own planes stay.
    av_frame_unref(m_pFrame);
    m_bPacked = false;
    // The pool reference is moved out first: if it was the last one, the pool and this frame are
    // destroyed when the local goes out of scope.
    std::shared_ptr<LiveFramePool> pool = std::move(m_pPool);
    pool->giveBack(this);
    // The pool, and this frame with it, may be gone once `pool` is.
}

std::shared_ptr<LiveFramePool> LiveFramePool::create(int capacity)
{
    return std::shared_ptr<LiveFramePool>(new LiveFramePool(capacity));
}

LiveFramePool::LiveFramePool(int capacity)
    : m_nCapacity(capacity)
{
    m_listAll.reserve(std::size_t(capacity));
    m_listFree.reserve(std::size_t(capacity));
}

LiveFramePool::~LiveFramePool()
{
    // Every frame is back: each one out keeps the pool alive.
    for (LiveFrame* frame : m_listAll)
        delete frame;
}

LiveFrameRef LiveFramePool::take()
{
    LiveFrameRef ref;
    LiveFrame* frame = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_listFree.empty()) {
            frame = m_listFree.back();
            m_listFree.pop_back();
        } else if (int(m_listAll.size()) < m_nCapacity) {
            frame = new LiveFrame;
            m_listAll.push_back(frame);
        } else {
            return ref;
        }
    }
    // This is done outside the lock, because a frame taken off the free list is reachable only
    // through the reference returned here.
    frame->m_pPool = shared_from_this();
    frame->m_nRefs.store(1, std::memory_order_relaxed);
    ref.m_p = frame;
    return ref;
}

int LiveFramePool::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_listAll.size());
}

void LiveFramePool::giveBack(LiveFrame* frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listFree.push_back(frame);
}
