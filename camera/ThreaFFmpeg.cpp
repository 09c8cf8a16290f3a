#include "ThreaFFmpeg.h"
#include "DebugLog.h"

#include "ThreadAVPacket.h"
#include "UVCCamera.h"

#include <QDebug>

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// Pauses of the loop: while the camera is paused or has no device, and after a
// failed read (the device's own read timeout already paces it).
constexpr unsigned long kIdleMs = 5;
constexpr unsigned long kRetryMs = 2;
// A read that returns sooner than this, besides the time it takes to copy
// the frame, found its frame already waiting.
constexpr qint64 kWaitingFrameNs = 2000000;
// The copy counted at 1 GB/s: a busy machine takes milliseconds to copy a raw
// frame of several megabytes even when it was waiting, and a fixed limit then
// never saw the loop fall behind.
constexpr qint64 kCopyNsPerByte = 1;
// Frames in a row the loop must fall behind before it adds a decoder: more than
// the few a driver queues, so a restart's backlog never grows the pool.
constexpr int kBehindFramesToGrow = 8;

} // namespace

ThreaFFmpeg::ThreaFFmpeg(UVCCamera* camera, QObject* parent)
    : QThread(parent)
    , m_pCamera(camera)
    , m_strTypeName(camera ? camera->typeName() : QString())
{
}

ThreaFFmpeg::~ThreaFFmpeg()
{
    stopGrab();
    wait();
    m_bExited.load(std::memory_order_acquire);
    std::lock_guard<std::mutex> lock(m_mutexPool);
    for (const QList<ThreadAVPacket*>& list : qAsConst(m_mapDecoders))
        qDeleteAll(list);
    m_mapDecoders.clear();
}

void ThreaFFmpeg::startGrab(int width, int height)
{
    m_nSize.store((std::uint64_t(std::uint32_t(width)) << 32) | std::uint32_t(height));
    // A loop told to stop may still be finishing its pass: let it end first,
    // so the restart is never lost.
    if (!m_bRun.load()) {
        wait();
        // Qt's wait is invisible to the thread checker: this read pairs with the
        // old loop's last store, so its writes come before the new loop's.
        m_bExited.load(std::memory_order_acquire);
    }
    m_bRun.store(true);
    start(QThread::InheritPriority);
}

void ThreaFFmpeg::stopGrab()
{
    m_bRun.store(false);
    std::lock_guard<std::mutex> lock(m_mutexFreed);
    m_condFreed.notify_all();
}

void ThreaFFmpeg::setDecoderLimit(int limit) { m_nDecoderLimit.store(std::clamp(limit, 1, kMaxDecodersPerWidth)); }

int ThreaFFmpeg::decoderCount(int width) const
{
    std::lock_guard<std::mutex> lock(m_mutexPool);
    return m_mapDecoders.value(width).size();
}

void ThreaFFmpeg::run()
{
    m_bExited.store(false);
    QElapsedTimer clock;
    clock.start();
    bool waited = false;
    bool frozen = false;
    m_nBehind = 0;
    while (m_bRun.load()) {
        const std::uint64_t size = m_nSize.load();
        const int width = int(size >> 32);
        const int height = int(size & 0xffffffffu);
        CaptureDevice* capture = m_pCamera ? m_pCamera->capture() : nullptr;
        if (!capture || !m_pCamera->isPlaying()) {
            // Once per pause, here rather than on the GUI thread: the frozen
            // frame becomes a whole picture for the snapshots taken meanwhile.
            if (capture && !frozen)
                m_pCamera->freezePicture(width);
            frozen = capture != nullptr;
            msleep(kIdleMs);
            continue;
        }
        frozen = false;

        // Another decoder (and its buffers) only when the loop keeps falling
        // behind: it had to wait for a busy decoder and then found a frame already
        // waiting, frame after frame. A burst after a restart does not count.
        ThreadAVPacket* decoder = chooseDecoder(width, height, m_nBehind >= kBehindFramesToGrow);
        if (!decoder) {
            waitForFreeDecoder(width, kIdleMs);
            waited = true;
            continue;
        }

        int length = 0;
        bool ok = false;
        const qint64 readStart = clock.nsecsElapsed();
        try {
            ok = decoder->buffer() && capture->readRawFrame(decoder->buffer(), ThreadAVPacket::kBufferBytes, length);
        } catch (const cv::Exception& e) {
            qCDebug(lcZeltora) << "opencv____error_0_" << e.what();
        } catch (const std::exception& e) {
            qCDebug(lcZeltora) << "opencv____error_1_" << e.what();
        } catch (...) {
            qCDebug(lcZeltora) << "opencv____error_2_";
        }
        if (ok && length > 0) {
            const bool frameWasWaiting =
                clock.nsecsElapsed() - readStart < kWaitingFrameNs + qint64(length) * kCopyNsPerByte;
            m_nBehind = (waited && frameWasWaiting) ? m_nBehind + 1 : 0;
            waited = false;
            ++m_nFramesRead;
            decoder->decode(length);
        } else {
            msleep(kRetryMs);
        }
    }
    m_bExited.store(true, std::memory_order_release);
}

ThreadAVPacket* ThreaFFmpeg::chooseDecoder(int width, int height, bool mayGrow)
{
    std::lock_guard<std::mutex> lock(m_mutexPool);
    QList<ThreadAVPacket*>& list = m_mapDecoders[width];
    const int limit = m_nDecoderLimit.load();
    ThreadAVPacket* chosen = nullptr;
    for (int i = 0; i < list.size() && i < limit; ++i) {
        if (!list.at(i)->isBusy()) {
            chosen = list.at(i);
            break;
        }
    }
    if (chosen || (!mayGrow && !list.isEmpty()) || list.size() >= limit)
        return chosen;

    chosen = new ThreadAVPacket(m_pCamera);
    // Owned and deleted by this object's thread, not by the loop's.
    chosen->moveToThread(thread());
    if (m_pCamera)
        chosen->shareWith(m_pCamera->framePool(), m_pCamera->decodeBuffers());
    chosen->setFreedNotifier([this] {
        std::lock_guard<std::mutex> lock(m_mutexFreed);
        m_condFreed.notify_all();
    });
    chosen->initDecoder(width, height, m_strTypeName);
    list.append(chosen);
    m_nBehind = 0;
    qCDebug(lcZeltora) << "threadsize__________" << list.size() << width << height;
    return chosen;
}

void ThreaFFmpeg::waitForFreeDecoder(int width, int ms)
{
    auto freeOrStopped = [this, width] {
        if (!m_bRun.load())
            return true;
        std::lock_guard<std::mutex> pool(m_mutexPool);
        const QList<ThreadAVPacket*>& list = m_mapDecoders[width];
        return std::any_of(list.begin(), list.end(), [](const ThreadAVPacket* d) { return !d->isBusy(); });
    };
    std::unique_lock<std::mutex> lock(m_mutexFreed);
    m_condFreed.wait_for(lock, std::chrono::milliseconds(ms), freeOrStopped);
}
