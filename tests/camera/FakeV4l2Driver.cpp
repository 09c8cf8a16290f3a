/*
 * Stands in for a V4L2 device at the level of open, close, ioctl, poll and mmap. The test sets it
 * up with offer, pushFrame, addControl and unplug, then reads counters and state back. One mutex
 * guards all state. Buffers follow the V4L2 cycle: REQBUFS allocates them and QUERYBUF gives each
 * an offset that mmap turns back into that buffer's memory. QBUF queues a buffer, and DQBUF copies
 * the next pushed frame into the oldest queued buffer, which stays held until it is queued again.
 * After unplug, open, ioctl and poll all fail.
 */
#include "FakeV4l2Driver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include <sys/mman.h>

void FakeV4l2Driver::offer(std::uint32_t fourcc, int width, int height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first offer also becomes the current format, so G_FMT reports it before any S_FMT.
    m_offers.push_back({fourcc, {width, height}});
    if (m_offers.size() == 1) {
        m_format.pixelformat = fourcc;
        m_format.width = std::uint32_t(width);
        m_format.height = std::uint32_t(height);
    }
}

void FakeV4l2Driver::pushFrame(Frame frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.push_back(std::move(frame));
}

void FakeV4l2Driver::addControl(std::uint32_t cid, std::int32_t minimum, std::int32_t maximum)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A control starts at its minimum. Adding a cid again resets it.
    m_controls[cid] = {minimum, maximum, minimum};
}

void FakeV4l2Driver::unplug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bGone = true;
}

int FakeV4l2Driver::heldByUser() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_held.size());
}

int FakeV4l2Driver::mapped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_mapped.size());
}

bool FakeV4l2Driver::streaming() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStreaming;
}

int FakeV4l2Driver::openDescriptors() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nOpen;
}

int FakeV4l2Driver::setFormatCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nSetFormat;
}

int FakeV4l2Driver::polls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nPolls;
}

int FakeV4l2Driver::longestPollTimeoutMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLongestPollMs;
}

v4l2_pix_format FakeV4l2Driver::format() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_format;
}

QList<QPair<std::uint32_t, std::int32_t>> FakeV4l2Driver::controlWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_controlWrites;
}

std::int32_t FakeV4l2Driver::controlValue(std::uint32_t cid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_controls.value(cid).value;
}

int FakeV4l2Driver::fail(int e)
{
    // Follows the system-call convention of returning -1 with errno set, so callers check it as
    // they would a real device.
    errno = e;
    return -1;
}

int FakeV4l2Driver::open(const char*, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bGone)
        return fail(ENOENT);
    ++m_nOpen;
    return kFd;
}

int FakeV4l2Driver::close(int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Closing drops streaming, the queue, held buffers and the buffers themselves, so a reopen
    // starts with none. Addresses recorded by mmap stay counted until munmap.
    --m_nOpen;
    m_bStreaming = false;
    m_queued.clear();
    m_held.clear();
    m_buffers.clear();
    return 0;
}

int FakeV4l2Driver::ioctl(int, unsigned long request, void* arg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bGone)
        return fail(ENODEV);
    switch (request) {
    case VIDIOC_G_FMT:
        static_cast<v4l2_format*>(arg)->fmt.pix = m_format;
        return 0;
    case VIDIOC_S_FMT: {
        ++m_nSetFormat;
        // Counted even when refused. To change the format, a caller must stop streaming and free
        // the buffers with a zero-count REQBUFS first.
        if (m_bStreaming || !m_buffers.empty())
            return fail(EBUSY);
        v4l2_pix_format& want = static_cast<v4l2_format*>(arg)->fmt.pix;
        // Like a driver: the nearest thing offered, never an error.
        auto chosen = m_offers.front();
        // Picks the last offer with the wanted fourcc, unless one also matches the size exactly.
        // If none matches the fourcc, the first offer is used. With offers YUYV 640x480, MJPG
        // 1280x720 and MJPG 640x480, MJPG 1920x1080 gets MJPG 640x480, and NV12 gets YUYV 640x480.
        for (const auto& o : m_offers) {
            if (o.first == want.pixelformat) {
                chosen = o;
                if (o.second.first == int(want.width) && o.second.second == int(want.height))
                    break;
            }
        }
        m_format.pixelformat = chosen.first;
        m_format.width = std::uint32_t(chosen.second.first);
        m_format.height = std::uint32_t(chosen.second.second);
        // Written back into the caller's struct, as a driver reports what it chose.
        want = m_format;
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto* req = static_cast<v4l2_requestbuffers*>(arg);
        if (m_bStreaming)
            return fail(EBUSY);
        m_queued.clear();
        m_held.clear();
        // Each buffer holds width*height*2 bytes from the current format (614400 at 640x480), so
        // S_FMT must come before REQBUFS. Longer frames are cut in DQBUF.
        m_buffers.assign(req->count, std::vector<std::uint8_t>(std::size_t(m_format.width) * m_format.height * 2));
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto* buf = static_cast<v4l2_buffer*>(arg);
        if (buf->index >= m_buffers.size())
            return fail(EINVAL);
        buf->length = std::uint32_t(m_buffers[buf->index].size());
        // Offset = index*4096, and mmap divides by 4096 to find the buffer: index 2 gives 8192.
        buf->m.offset = buf->index * 4096;
        return 0;
    }
    case VIDIOC_QBUF: {
        auto* buf = static_cast<v4l2_buffer*>(arg);
        if (buf->index >= m_buffers.size())
            return fail(EINVAL);
        m_held.erase(buf->index);
        m_queued.push_back(buf->index);
        return 0;
    }
    case VIDIOC_DQBUF: {
        // Like a non-blocking dequeue: EAGAIN unless streaming, with both a pushed frame and a
        // queued buffer waiting.
        if (!frameReady())
            return fail(EAGAIN);
        auto* buf = static_cast<v4l2_buffer*>(arg);
        const unsigned index = m_queued.front();
        m_queued.pop_front();
        Frame frame = std::move(m_frames.front());
        m_frames.pop_front();
        const std::size_t n = std::min(frame.bytes.size(), m_buffers[index].size());
        std::memcpy(m_buffers[index].data(), frame.bytes.data(), n);
        buf->index = index;
        buf->bytesused = std::uint32_t(n);
        // An error frame is still delivered with its bytes, only flagged.
        buf->flags = frame.error ? V4L2_BUF_FLAG_ERROR : 0;
        m_held.insert(index);
        return 0;
    }
    case VIDIOC_STREAMON:
        m_bStreaming = true;
        return 0;
    case VIDIOC_STREAMOFF:
        m_bStreaming = false;
        // Held buffers return to the queue. Pushed frames are kept for the next STREAMON.
        for (unsigned i : m_held)
            m_queued.push_back(i);
        m_held.clear();
        return 0;
    case VIDIOC_QUERYCTRL: {
        auto* q = static_cast<v4l2_queryctrl*>(arg);
        if (!m_controls.contains(q->id))
            return fail(EINVAL);
        q->minimum = m_controls[q->id].minimum;
        q->maximum = m_controls[q->id].maximum;
        return 0;
    }
    case VIDIOC_S_CTRL: {
        auto* c = static_cast<v4l2_control*>(arg);
        if (!m_controls.contains(c->id))
            return fail(EINVAL);
        Control& ctrl = m_controls[c->id];
        // The value is clamped into range and the clamped value is logged: with range 0 to 100,
        // writing 150 stores and logs 100.
        ctrl.value = std::max(ctrl.minimum, std::min(ctrl.maximum, c->value));
        m_controlWrites.append({c->id, ctrl.value});
        return 0;
    }
    case VIDIOC_G_CTRL: {
        auto* c = static_cast<v4l2_control*>(arg);
        if (!m_controls.contains(c->id))
            return fail(EINVAL);
        c->value = m_controls[c->id].value;
        return 0;
    }
    default:
        return fail(ENOTTY);
    }
}

bool FakeV4l2Driver::frameReady() const { return m_bStreaming && !m_frames.empty() && !m_queued.empty(); }

int FakeV4l2Driver::poll(pollfd* fds, nfds_t, int timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nPolls;
        // A negative timeout waits for ever.
        m_nLongestPollMs = std::max(m_nLongestPollMs, timeoutMs < 0 ? INT_MAX : timeoutMs);
        // Unplug shows up as an error event, so a poll loop sees it at once.
        if (m_bGone) {
            fds->revents = POLLERR;
            return 1;
        }
        if (frameReady()) {
            fds->revents = POLLIN;
            return 1;
        }
    }
    // Sleeps the whole timeout with the lock released and is not woken by pushFrame. A frame
    // pushed meanwhile is seen on the next poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    fds->revents = 0;
    return 0;
}

void* FakeV4l2Driver::mmap(std::size_t length, int, off_t offset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::size_t index = std::size_t(offset) / 4096;
    if (index >= m_buffers.size() || length > m_buffers[index].size()) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    // Returns the buffer's own memory, so DQBUF's copy is visible through the mapping. The address
    // is recorded for mapped().
    m_mapped.insert(m_buffers[index].data());
    return m_buffers[index].data();
}

int FakeV4l2Driver::munmap(void* start, std::size_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An address that was never mapped is ignored, and 0 is returned either way.
    m_mapped.erase(start);
    return 0;
}
