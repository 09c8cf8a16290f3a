#pragma once

#include "CaptureDevice.h"
#include "CaptureModes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <poll.h>
#include <sys/types.h>

// The system calls the V4L2 backend makes, swappable so that a test can stand
// in for the driver. Failures return -1 (MAP_FAILED for mmap) and set errno.
class V4l2Io
{
public:
    virtual ~V4l2Io() = default;
    virtual int open(const char* path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual int poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;
    virtual void* mmap(std::size_t length, int fd, off_t offset) = 0;
    virtual int munmap(void* start, std::size_t length) = 0;

    static std::shared_ptr<V4l2Io> system();
};

// A real UVC camera through V4L2: the model's format forced, mmap streaming
// started on the first read (and restarted there after a size change), the
// property ids mapped onto V4L2 controls.
//
// The register models' mailbox (properties 11, 12, 32, 33) must reach the
// firmware unchanged. uvcvideo answers raw queries (UVCIOC_CTRL_QUERY) for
// extension units only, and these are processing-unit and camera-terminal
// controls, so they go through the V4L2 controls; a command outside the range
// the camera advertises is refused rather than left to the driver's clamping,
// which would turn it into a write to another register.
class V4l2CaptureDevice : public CaptureDevice
{
public:
    explicit V4l2CaptureDevice(std::shared_ptr<V4l2Io> io = V4l2Io::system());
    ~V4l2CaptureDevice() override;

    // Opens the V4L2 entry at this position of the device listing.
    bool open(int index) override;
    bool openNode(const QString& node, const QString& designation);
    bool isOpened() const override;
    bool set(int property, double value) override;
    double get(int property) override;
    bool readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length) override;
    void release() override;

    // Whether a node is a streaming video capture device.
    static bool isCaptureNode(const QString& node);

    // How a property id reaches the device.
    struct ControlRoute
    {
        enum class Kind { Unsupported, Format, Control };
        Kind kind = Kind::Unsupported;
        std::uint32_t cid = 0;
        // Register mailbox of the register models: passed exactly or refused.
        bool exact = false;
    };
    static ControlRoute controlRoute(const QString& designation, int property);
    // Property value to control value and back (21, 55, 57, 58 and 33 differ
    // from a plain integer).
    static bool toControlValue(int property, double value, std::int32_t& controlValue);
    static double fromControlValue(int property, std::int32_t controlValue);
    // Checks a dequeued frame: false when it is truncated, corrupt or larger
    // than capacity; else the number of bytes to copy.
    static bool acceptFrame(RawFormat format, int width, int height, const std::uint8_t* data, std::size_t bytesUsed,
                            std::size_t capacity, std::size_t& copyBytes);

    // Windows hands the pan control degrees, UVC carries arc seconds.
    static constexpr int kPanArcSecondsPerUnit = 3600;
    static constexpr int kReadTimeoutMs = 100;

private:
    struct Buffer
    {
        void* start = nullptr;
        std::size_t length = 0;
    };

    bool startStream();
    void stopStream();
    void closeDevice(); // with both locks held
    void deviceGone(const char* op);
    bool setControl(const ControlRoute& route, int property, std::int32_t value);
    int xioctl(unsigned long request, void* arg);

    // m_streamMutex: stream state, buffers (reader thread, release, format);
    // m_fdMutex: the descriptor's life against control ioctls. Order: stream, fd.
    std::shared_ptr<V4l2Io> m_pIo;
    std::mutex m_streamMutex;
    mutable std::mutex m_fdMutex;
    std::atomic<bool> m_bReleasing{false};
    std::atomic<bool> m_bRestart{false};
    int m_nFd = -1;
    QString m_strDesignation;
    std::vector<Buffer> m_vecBuffers;
    bool m_bStreaming = false;
    bool m_bStartFailed = false;
    // Last mailbox command, to notice a driver answering reads from its cache.
    std::int32_t m_nLastMarker = -1;
    bool m_bWarnedCachedReads = false;
    // Requested format, applied when the stream (re)starts.
    std::atomic<int> m_nWidth{0};
    std::atomic<int> m_nHeight{0};
    RawFormat m_format = RawFormat::Mjpeg;
    // Format the running stream delivers.
    int m_nStreamWidth = 0;
    int m_nStreamHeight = 0;
};
