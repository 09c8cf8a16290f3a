#pragma once

#include "V4l2CaptureDevice.h"

#include <QMap>

#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include <linux/videodev2.h>

// Stands in for the kernel's V4L2 driver of one camera: formats, mmap
// buffers (room for a YUYV frame of the current size), a queue of frames the test supplies, controls with the driver's
// clamping, and unplugging.
class FakeV4l2Driver : public V4l2Io
{
public:
    struct Frame
    {
        std::vector<std::uint8_t> bytes;
        bool error = false;
    };
    struct Control
    {
        std::int32_t minimum = 0;
        std::int32_t maximum = 255;
        std::int32_t value = 0;
    };

    // Formats the camera offers: fourcc and sizes.
    void offer(std::uint32_t fourcc, int width, int height);
    void pushFrame(Frame frame);
    void addControl(std::uint32_t cid, std::int32_t minimum, std::int32_t maximum);
    void unplug();

    // What the backend did.
    int heldByUser() const;
    int mapped() const;
    bool streaming() const;
    int openDescriptors() const;
    int setFormatCalls() const;
    // Polls for a frame so far, and the longest wait one of them asked for.
    int polls() const;
    int longestPollTimeoutMs() const;
    v4l2_pix_format format() const;
    QList<QPair<std::uint32_t, std::int32_t>> controlWrites() const;
    std::int32_t controlValue(std::uint32_t cid) const;

    int open(const char* path, int flags) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void* arg) override;
    int poll(pollfd* fds, nfds_t count, int timeoutMs) override;
    void* mmap(std::size_t length, int fd, off_t offset) override;
    int munmap(void* start, std::size_t length) override;

    static constexpr int kFd = 42;

private:
    int fail(int e);
    bool frameReady() const;

    mutable std::mutex m_mutex;
    std::vector<std::pair<std::uint32_t, QPair<int, int>>> m_offers;
    v4l2_pix_format m_format{};
    std::deque<Frame> m_frames;
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::deque<unsigned> m_queued;
    std::set<unsigned> m_held;
    std::set<const void*> m_mapped;
    QMap<std::uint32_t, Control> m_controls;
    QList<QPair<std::uint32_t, std::int32_t>> m_controlWrites;
    bool m_bStreaming = false;
    bool m_bGone = false;
    int m_nOpen = 0;
    int m_nSetFormat = 0;
    int m_nPolls = 0;
    int m_nLongestPollMs = 0;
};
