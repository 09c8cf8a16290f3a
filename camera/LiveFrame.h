#pragma once

#include <QImage>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct AVFrame;
class LiveFramePool;
class ScaleContext;

// One camera frame on its way to the picture area and the frame cache: the
// pixels as the decoder made them or the camera sent them, in any FFmpeg
// pixel format, shared by reference between the threads that hold it instead
// of copied. Frames belong to a pool that keeps them for reuse, so a running
// stream allocates nothing per frame; the last holder gives a frame back.
//
// The thread that takes a frame from its pool fills it once (adopt, allocate
// or packed) before it shares it; from then on every holder only reads it.
class LiveFrame
{
public:
    LiveFrame(const LiveFrame&) = delete;
    LiveFrame& operator=(const LiveFrame&) = delete;

    // Planes, pixel format and size; never null.
    const AVFrame* av() const { return m_pFrame; }
    // The same for the thread filling the frame, before it shares it.
    AVFrame* filling() { return m_pFrame; }
    int width() const;
    int height() const;
    int format() const;
    // Order in which frames were read, over all cameras: a later frame has a
    // larger number.
    quint64 number() const { return m_nNumber; }
    // The number of the next frame read; any thread.
    static quint64 nextNumber();

    // Takes the buffers of a decoded frame over (the source is left empty).
    void adopt(AVFrame* decoded, quint64 number);
    // Planes of its own for this format and size, kept from an earlier use
    // when large enough. False when there is no memory for them.
    bool allocate(int format, int width, int height, quint64 number);
    // A packed 24-bit picture of its own to fill: RGB, or blue first. Kept
    // from an earlier use of the same size.
    QImage& packed(int width, int height, bool blueFirst, quint64 number);
    // That picture, for a frame filled through packed(); null otherwise.
    const QImage* image() const { return m_bPacked ? &m_image : nullptr; }
    // The whole frame as packed RGB24 of width x height (rows of stride
    // bytes) through sws, as the decoders convert it; blue first when asked.
    // False when swscale refused. Any holder, with a context of its own.
    bool toRgb(ScaleContext& sws, uchar* target, int stride, int width, int height, bool blueFirst = false) const;

private:
    friend class LiveFrameRef;
    friend class LiveFramePool;

    LiveFrame();
    ~LiveFrame();
    void retain() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    void release();

    AVFrame* m_pFrame = nullptr;
    std::atomic<int> m_nRefs{0};
    quint64 m_nNumber = 0;
    // Own planes (allocate) and own packed picture (packed); kept while the
    // frame waits in its pool.
    std::uint8_t* m_pPlanes = nullptr;
    std::size_t m_nPlaneBytes = 0;
    QImage m_image;
    bool m_bPacked = false;
    // Set while the frame is out of its pool: the pool lives until its last
    // frame comes back.
    std::shared_ptr<LiveFramePool> m_pPool;
};

// A counted reference to a frame; copying it allocates nothing.
class LiveFrameRef
{
public:
    LiveFrameRef() = default;
    LiveFrameRef(const LiveFrameRef& other)
        : m_p(other.m_p)
    {
        if (m_p)
            m_p->retain();
    }
    LiveFrameRef(LiveFrameRef&& other) noexcept
        : m_p(other.m_p)
    {
        other.m_p = nullptr;
    }
    LiveFrameRef& operator=(LiveFrameRef other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~LiveFrameRef() { reset(); }

    void reset()
    {
        if (m_p)
            std::exchange(m_p, nullptr)->release();
    }
    LiveFrame* get() const { return m_p; }
    LiveFrame* operator->() const { return m_p; }
    LiveFrame& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    friend class LiveFramePool;
    LiveFrame* m_p = nullptr;
};

// The frames of one producer (a camera, a still source). Grows up to its
// capacity while a stream starts, then only lends and takes back. Its lock is
// taken last, under any other, and nothing is locked under it.
class LiveFramePool : public std::enable_shared_from_this<LiveFramePool>
{
public:
    static std::shared_ptr<LiveFramePool> create(int capacity);
    ~LiveFramePool();

    // A free frame, or a null reference when all are out (the caller drops
    // its frame).
    LiveFrameRef take();
    // Frames made so far (at most the capacity).
    int size() const;

private:
    friend class LiveFrame;
    explicit LiveFramePool(int capacity);
    void giveBack(LiveFrame* frame);

    mutable std::mutex m_mutex;
    const int m_nCapacity;
    std::vector<LiveFrame*> m_listAll;
    std::vector<LiveFrame*> m_listFree;
};
