/*
 * Captures frames from a V4L2 node by memory-mapped streaming, sending every system call through a
 * V4l2Io object that tests can replace. open and openNode take the descriptor and the first size
 * the model lists. set and get route each property either to the stored format or to a V4L2
 * control; a changed width or height only raises a restart flag. readRawFrame, on the capture
 * thread, starts the stream lazily, polls, dequeues one buffer, checks and copies its frame, then
 * queues the buffer back. m_streamMutex serialises streaming and opening, m_fdMutex guards the
 * descriptor for controls; when both are held, the stream lock is always taken first.
 */
#include "V4l2CaptureDevice.h"

#include "CaptureDevices.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The driver may grant a different number of buffers; startStream maps whatever req.count comes
// back as.
constexpr unsigned kBufferCount = 4;

// The real system calls; mmap maps the buffers read-write and shared, as V4L2 streaming buffers
// need.
class SystemV4l2Io : public V4l2Io
{
public:
    int open(const char* path, int flags) override { return ::open(path, flags); }
    int close(int fd) override { return ::close(fd); }
    int ioctl(int fd, unsigned long request, void* arg) override { return ::ioctl(fd, request, arg); }
    int poll(pollfd* fds, nfds_t count, int timeoutMs) override { return ::poll(fds, count, timeoutMs); }
    void* mmap(std::size_t length, int fd, off_t offset) override
    {
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }
    int munmap(void* start, std::size_t length) override { return ::munmap(start, length); }
};

// Only EINTR is retried; any other failure is returned with errno left for the caller to read.
int retryIoctl(V4l2Io& io, int fd, unsigned long request, void* arg)
{
    int r;
    do {
        r = io.ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

void warnErrno(const char* op, int e)
{
    qWarning() << "[Camera]" << op << std::strerror(e);
}

void idleBriefly()
{
    // A caller looping on a closed device must not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

std::shared_ptr<V4l2Io> V4l2Io::system()
{
    // One instance is shared by the whole process, created on first use.
    static const std::shared_ptr<V4l2Io> io = std::make_shared<SystemV4l2Io>();
    return io;
}

V4l2CaptureDevice::V4l2CaptureDevice(std::shared_ptr<V4l2Io> io)
    : m_pIo(std::move(io))
{
}

// m_nFd changes only while both locks are held, so callers holding either lock see a steady
// descriptor.
int V4l2CaptureDevice::xioctl(unsigned long request, void* arg) { return retryIoctl(*m_pIo, m_nFd, request, arg); }

V4l2CaptureDevice::~V4l2CaptureDevice() { release(); }

bool V4l2CaptureDevice::open(int index)
{
    CaptureDeviceInfo info;
    // When the listing has no V4L2 entry for the index, this returns false and leaves an already
    // open node untouched.
    return CaptureDevices().entry(index, CaptureDeviceInfo::Backend::V4l2, info) && openNode(info.node, info.designation);
}

bool V4l2CaptureDevice::openNode(const QString& node, const QString& designation)
{
    // The previous node is released first, so a failed open leaves the object closed.
    release();
    // Non-blocking mode makes DQBUF return EAGAIN instead of blocking; readRawFrame does its
    // waiting in poll.
    const int fd = m_pIo->open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        qWarning() << "[Camera] open" << node << std::strerror(e);
        return false;
    }
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // G_FMT checks that the node answers the format API, and its size is used when the designation
    // lists no modes.
    if (retryIoctl(*m_pIo, fd, VIDIOC_G_FMT, &fmt) < 0) {
        const int e = errno;
        qWarning() << "[Camera] VIDIOC_G_FMT" << node << std::strerror(e);
        m_pIo->close(fd);
        return false;
    }
    // The locks are taken only after the node has checked out, in the same stream-then-fd order
    // that release uses.
    std::lock_guard<std::mutex> streamLock(m_streamMutex);
    std::lock_guard<std::mutex> fdLock(m_fdMutex);
    m_nFd = fd;
    m_strDesignation = designation;
    m_format = rawFormatFor(designation);
    const QList<CaptureMode> modes = captureModesFor(designation);
    // A designation whose first mode is 3840 x 2160 opens at that size whatever the driver
    // currently holds.
    m_nWidth = modes.isEmpty() ? int(fmt.fmt.pix.width) : modes.first().width;
    m_nHeight = modes.isEmpty() ? int(fmt.fmt.pix.height) : modes.first().height;
    // A fresh node clears the restart and refused flags, so the first read tries to start
    // streaming.
    m_bRestart = false;
    m_bStartFailed = false;
    return true;
}

bool V4l2CaptureDevice::isOpened() const
{
    std::lock_guard<std::mutex> lock(m_fdMutex);
    return m_nFd >= 0;
}

// Width, height and FourCC are format values; the listed properties map to V4L2 controls, and all
// others are unsupported. "exact" marks Contrast, Saturation, Backlight and Pan on register
// models: these carry register commands, so set checks them against the control's range and
// remembers each value as a marker.
V4l2CaptureDevice::ControlRoute V4l2CaptureDevice::controlRoute(const QString& designation, int property)
{
    ControlRoute route;
    route.kind = ControlRoute::Kind::Control;
    switch (property) {
    case FrameWidth:
    case FrameHeight:
    case FourCC:
        route.kind = ControlRoute::Kind::Format;
        return route;
    case Brightness:
        route.cid = V4L2_CID_BRIGHTNESS;
        break;
    case Contrast:
        route.cid = V4L2_CID_CONTRAST;
        break;
    case Saturation:
        route.cid = V4L2_CID_SATURATION;
        break;
    case Gain:
        route.cid = V4L2_CID_GAIN;
        break;
    case WhiteBalanceBlueU:
        route.cid = V4L2_CID_BLUE_BALANCE;
        break;
    case Sharpness:
        route.cid = V4L2_CID_SHARPNESS;
        break;
    case AutoExposure:
    case AutoExposureOn:
    case AutoExposureOff:
        route.cid = V4L2_CID_EXPOSURE_AUTO;
        break;
    case Gamma:
        route.cid = V4L2_CID_GAMMA;
        break;
    case Backlight:
        route.cid = V4L2_CID_BACKLIGHT_COMPENSATION;
        break;
    case Pan:
        route.cid = V4L2_CID_PAN_ABSOLUTE;
        break;
    case OnePushWhiteBalance:
        route.cid = V4L2_CID_DO_WHITE_BALANCE;
        break;
    default:
        route.kind = ControlRoute::Kind::Unsupported;
        return route;
    }
    route.exact = isRegisterModel(designation)
                  && (property == Contrast || property == Saturation || property == Backlight || property == Pan);
    return route;
}

// Fails on NaN, infinity or anything outside int32; otherwise the cast truncates toward zero, so
// 2.9 becomes 2. Pan is first scaled by kPanArcSecondsPerUnit.
bool V4l2CaptureDevice::toControlValue(int property, double value, std::int32_t& controlValue)
{
    if (!std::isfinite(value))
        return false;
    switch (property) {
    case AutoExposure:
        // OpenCV's convention: 0.25 manual, 0.75 automatic.
        controlValue = value <= 0.5 ? V4L2_EXPOSURE_MANUAL : V4L2_EXPOSURE_APERTURE_PRIORITY;
        return true;
    case AutoExposureOn:
        controlValue = V4L2_EXPOSURE_APERTURE_PRIORITY;
        return true;
    case AutoExposureOff:
        controlValue = V4L2_EXPOSURE_MANUAL;
        return true;
    case OnePushWhiteBalance:
        controlValue = 1;
        return true;
    case Pan:
        value *= kPanArcSecondsPerUnit;
        break;
    default:
        break;
    }
    // The range is checked before the cast because converting an out-of-range double to int32 is
    // undefined.
    if (value < double(INT32_MIN) || value > double(INT32_MAX))
        return false;
    controlValue = std::int32_t(value);
    return true;
}

double V4l2CaptureDevice::fromControlValue(int property, std::int32_t controlValue)
{
    switch (property) {
    case AutoExposure:
        // Any mode other than manual reads back as 0.75, so every automatic mode looks the same to
        // callers.
        return controlValue == V4L2_EXPOSURE_MANUAL ? 0.25 : 0.75;
    case Pan:
        return double(controlValue) / kPanArcSecondsPerUnit;
    default:
        return double(controlValue);
    }
}

bool V4l2CaptureDevice::setControl(const ControlRoute& route, int property, std::int32_t value)
{
    if (m_nFd < 0)
        return false;
    // An exact command that the control cannot report a range for, or that falls outside its
    // minimum..maximum, is logged and never sent.
    if (route.exact) {
        v4l2_queryctrl query{};
        query.id = route.cid;
        if (xioctl(VIDIOC_QUERYCTRL, &query) < 0 || value < query.minimum || value > query.maximum) {
            qWarning() << "[Camera] register command" << value << "outside the range of control" << property;
            return false;
        }
    }
    v4l2_control control{};
    control.id = route.cid;
    control.value = value;
    if (xioctl(VIDIOC_S_CTRL, &control) == 0)
        return true;
    const int e = errno;
    if (property == OnePushWhiteBalance && e == EINVAL) {
        // uvcvideo offers no one-push control: let the camera balance by itself.
        control.id = V4L2_CID_AUTO_WHITE_BALANCE;
        control.value = 1;
        return xioctl(VIDIOC_S_CTRL, &control) == 0;
    }
    warnErrno("VIDIOC_S_CTRL", e);
    return false;
}

// Format properties accept only values in 1..65535. FourCC cannot change: it succeeds only when it
// equals the designation's own format.
bool V4l2CaptureDevice::set(int property, double value)
{
    const ControlRoute route = controlRoute(m_strDesignation, property);
    switch (route.kind) {
    case ControlRoute::Kind::Unsupported:
        return false;
    case ControlRoute::Kind::Format: {
        if (!std::isfinite(value) || value <= 0 || value > 65535)
            return false;
        if (property == FourCC)
            return std::uint32_t(value) == fourccOf(m_format);
        // Only a real change raises m_bRestart, so setting the same width twice does not restart
        // the stream. The fields are atomic because this path holds no lock.
        std::atomic<int>& field = property == FrameWidth ? m_nWidth : m_nHeight;
        if (field.exchange(int(value)) != int(value))
            m_bRestart = true;
        return true;
    }
    case ControlRoute::Kind::Control:
        break;
    }
    std::int32_t controlValue = 0;
    if (!toControlValue(property, value, controlValue))
        return false;
    std::lock_guard<std::mutex> lock(m_fdMutex);
    // The marker lets get detect a driver that echoes commands. For example, reading register 3
    // through Contrast sends 3 * 256 + 255 = 0x3FF.
    if (route.exact)
        m_nLastMarker = controlValue;
    return setControl(route, property, controlValue);
}

// Returns 0.0 for a closed device, for unsupported properties and for the write-only ones. Width
// and height give the requested size, not the size that is streaming.
double V4l2CaptureDevice::get(int property)
{
    const ControlRoute route = controlRoute(m_strDesignation, property);
    std::lock_guard<std::mutex> lock(m_fdMutex);
    if (m_nFd < 0)
        return 0.0;
    switch (property) {
    case FrameWidth:
        return m_nWidth;
    case FrameHeight:
        return m_nHeight;
    case FourCC:
        return fourccOf(m_format);
    default:
        break;
    }
    if (route.kind != ControlRoute::Kind::Control || property == OnePushWhiteBalance || property == AutoExposureOn
        || property == AutoExposureOff)
        return 0.0;
    v4l2_control control{};
    control.id = route.cid;
    if (xioctl(VIDIOC_G_CTRL, &control) < 0) {
        warnErrno("VIDIOC_G_CTRL", errno);
        return 0.0;
    }
    // A read marker coming back unchanged: the driver answered from its own
    // copy instead of asking the camera.
    const std::int32_t marker = property == Contrast ? 0xFF : (property == Backlight ? 0xFFF : 0);
    // The warning is logged at most once per object, because m_bWarnedCachedReads is never reset.
    if (route.exact && marker && control.value == m_nLastMarker && (control.value & marker) == marker
        && !m_bWarnedCachedReads) {
        m_bWarnedCachedReads = true;
        qWarning() << "[Camera] register reads return the command sent: the driver does not ask the camera";
    }
    return fromControlValue(property, control.value);
}

// S_FMT may adjust the request. The pixel format must come back unchanged, and a raw format needs
// exactly the requested size; MJPEG accepts another size because each frame carries its own. Once
// buffers exist, each failure unwinds through stopStream.
bool V4l2CaptureDevice::startStream()
{
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = std::uint32_t(m_nWidth.load());
    fmt.fmt.pix.height = std::uint32_t(m_nHeight.load());
    fmt.fmt.pix.pixelformat = fourccOf(m_format);
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(VIDIOC_S_FMT, &fmt) < 0) {
        warnErrno("VIDIOC_S_FMT", errno);
        return false;
    }
    // The decoder is set up for this format: anything else would be misread.
    if (fmt.fmt.pix.pixelformat != fourccOf(m_format)) {
        qWarning() << "[Camera] the camera does not offer" << formatName(m_format);
        return false;
    }
    m_nStreamWidth = int(fmt.fmt.pix.width);
    m_nStreamHeight = int(fmt.fmt.pix.height);
    // A raw frame of another size would be decoded as garbage; a JPEG says its size.
    if (m_format != RawFormat::Mjpeg && (m_nStreamWidth != m_nWidth || m_nStreamHeight != m_nHeight)) {
        qWarning() << "[Camera] the camera does not offer" << m_nWidth.load() << "x" << m_nHeight.load()
                   << formatName(m_format);
        return false;
    }

    v4l2_requestbuffers req{};
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(VIDIOC_REQBUFS, &req) < 0 || req.count == 0) {
        warnErrno("VIDIOC_REQBUFS", errno);
        return false;
    }
    // Entries start empty, so stopStream unmaps only the buffers that were actually mapped.
    m_vecBuffers.assign(req.count, Buffer());
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(VIDIOC_QUERYBUF, &buf) < 0) {
            warnErrno("VIDIOC_QUERYBUF", errno);
            stopStream();
            return false;
        }
        void* start = m_pIo->mmap(buf.length, m_nFd, off_t(buf.m.offset));
        if (start == MAP_FAILED) {
            warnErrno("mmap", errno);
            stopStream();
            return false;
        }
        m_vecBuffers[i] = {start, buf.length};
        if (xioctl(VIDIOC_QBUF, &buf) < 0) {
            warnErrno("VIDIOC_QBUF", errno);
            stopStream();
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(VIDIOC_STREAMON, &type) < 0) {
        warnErrno("VIDIOC_STREAMON", errno);
        stopStream();
        return false;
    }
    m_bStreaming = true;
    return true;
}

// STREAMOFF is sent only while streaming. REQBUFS with count 0 frees the driver's buffers, which
// V4L2 requires before a later S_FMT can succeed.
void V4l2CaptureDevice::stopStream()
{
    if (m_nFd >= 0 && m_bStreaming) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(VIDIOC_STREAMOFF, &type);
    }
    m_bStreaming = false;
    for (const Buffer& b : m_vecBuffers) {
        if (b.start)
            m_pIo->munmap(b.start, b.length);
    }
    m_vecBuffers.clear();
    if (m_nFd >= 0) {
        v4l2_requestbuffers req{};
        req.count = 0;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        xioctl(VIDIOC_REQBUFS, &req);
    }
}

// Callers hold the locks. Afterwards m_nFd is -1, which isOpened and readRawFrame treat as closed.
void V4l2CaptureDevice::closeDevice()
{
    stopStream();
    if (m_nFd >= 0)
        m_pIo->close(m_nFd);
    m_nFd = -1;
}

// The caller already holds the stream lock, so taking the fd lock here keeps the usual order.
// Later reads then idle instead of failing against a vanished device.
void V4l2CaptureDevice::deviceGone(const char* op)
{
    warnErrno(op, ENODEV);
    std::lock_guard<std::mutex> lock(m_fdMutex);
    closeDevice();
}

// MJPEG must begin with FF D8 and, once trailing zeros are trimmed, end with FF D9; the whole
// payload, padding included, is copied. Raw frames need at least rawFrameBytes, and only that many
// bytes are copied. Anything beyond capacity or int range is refused, because the length is
// returned as an int.
bool V4l2CaptureDevice::acceptFrame(RawFormat format, int width, int height, const std::uint8_t* data,
                                    std::size_t bytesUsed, std::size_t capacity, std::size_t& copyBytes)
{
    copyBytes = 0;
    if (!data || bytesUsed == 0)
        return false;
    if (format == RawFormat::Mjpeg) {
        if (bytesUsed < 4 || data[0] != 0xFF || data[1] != 0xD8)
            return false;
        // Some cameras pad the payload with zeros after the end marker.
        std::size_t end = bytesUsed;
        // For example, "... FF D9 00 00" trims back two bytes; end > 2 keeps the trim inside the
        // start marker.
        while (end > 2 && data[end - 1] == 0)
            --end;
        if (end < 4 || data[end - 2] != 0xFF || data[end - 1] != 0xD9)
            return false;
        copyBytes = bytesUsed;
    } else {
        const std::size_t expected = rawFrameBytes(format, width, height);
        if (expected == 0 || bytesUsed < expected)
            return false;
        copyBytes = expected;
    }
    if (copyBytes > capacity || copyBytes > std::size_t(INT32_MAX)) {
        copyBytes = 0;
        return false;
    }
    return true;
}

bool V4l2CaptureDevice::readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length)
{
    length = 0;
    // While release is under way the reader sleeps instead of queueing on the stream lock that
    // release needs.
    if (m_bReleasing) {
        idleBriefly();
        return false;
    }
    std::unique_lock<std::mutex> lock(m_streamMutex);
    if (m_nFd < 0) {
        lock.unlock();
        idleBriefly();
        return false;
    }
    // A pending size change stops the stream and clears the refused flag, so the new size is tried
    // once.
    if (m_bRestart.exchange(false)) {
        stopStream();
        m_bStartFailed = false;
    }
    // A format the camera refused is not asked for again until it changes.
    if (!m_bStreaming && (m_bStartFailed || !startStream())) {
        m_bStartFailed = true;
        lock.unlock();
        idleBriefly();
        return false;
    }

    pollfd pfd{m_nFd, POLLIN, 0};
    // A timeout or EINTR returns false quietly so the caller loops. Because the stream lock is
    // held here, release may wait up to kReadTimeoutMs.
    const int ready = m_pIo->poll(&pfd, 1, kReadTimeoutMs);
    if (ready <= 0) {
        if (ready < 0 && errno != EINTR)
            warnErrno("poll", errno);
        return false;
    }
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (xioctl(VIDIOC_DQBUF, &buf) < 0) {
        const int e = errno;
        // On EAGAIN no buffer was ready after all, which is not worth a log line; ENODEV means the
        // camera was unplugged.
        if (e == ENODEV)
            deviceGone("VIDIOC_DQBUF");
        else if (e != EAGAIN)
            warnErrno("VIDIOC_DQBUF", e);
        return false;
    }
    bool ok = false;
    // A buffer with an unknown index or the error flag yields no frame. bytesused is clamped to
    // the mapped length so the copy never reads past the mapping.
    if (buf.index < m_vecBuffers.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR)) {
        const Buffer& b = m_vecBuffers[buf.index];
        const auto* data = static_cast<const std::uint8_t*>(b.start);
        std::size_t bytes = 0;
        if (acceptFrame(m_format, m_nStreamWidth, m_nStreamHeight, data, std::min<std::size_t>(buf.bytesused, b.length),
                        capacity, bytes)) {
            std::memcpy(buffer, data, bytes);
            length = int(bytes);
            ok = true;
        }
    }
    // Every dequeued buffer goes back, whatever became of its frame.
    if (xioctl(VIDIOC_QBUF, &buf) < 0) {
        const int e = errno;
        if (e == ENODEV)
            deviceGone("VIDIOC_QBUF");
        else
            warnErrno("VIDIOC_QBUF", e);
    }
    return ok;
}

void V4l2CaptureDevice::release()
{
    // The flag is raised before the locks so the reader backs off and release gets both locks
    // sooner.
    m_bReleasing = true;
    {
        std::lock_guard<std::mutex> streamLock(m_streamMutex);
        std::lock_guard<std::mutex> fdLock(m_fdMutex);
        closeDevice();
    }
    m_bReleasing = false;
}

bool V4l2CaptureDevice::isCaptureNode(const QString& node)
{
    V4l2Io& io = *V4l2Io::system();
    const int fd = io.open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability cap{};
    const bool queried = retryIoctl(io, fd, VIDIOC_QUERYCAP, &cap) == 0;
    io.close(fd);
    if (!queried)
        return false;
    // device_caps describes this node alone when the driver reports it. Both capture and streaming
    // are required, so metadata nodes of the same camera fail.
    const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}
