#include "ThreaFFmpeg.h"

#include "ThreadAVPacket.h"
#include "UVCCamera.h"

#include <QDebug>

#include <opencv2/core.hpp>

#include <exception>

namespace {

// Pauses of the loop: while the camera is paused or has no device, and after a
// failed read (the device's own read timeout already paces it).
constexpr unsigned long kIdleMs = 5;
constexpr unsigned long kRetryMs = 2;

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
    QMutexLocker lock(&m_mutexPool);
    for (const QList<ThreadAVPacket*>& list : qAsConst(m_mapDecoders))
        qDeleteAll(list);
    m_mapDecoders.clear();
}

void ThreaFFmpeg::startGrab(int width, int height)
{
    m_nSize.store((std::uint64_t(std::uint32_t(width)) << 32) | std::uint32_t(height));
    // A loop told to stop may still be finishing its pass: let it end first,
    // so the restart is never lost.
    if (!m_bRun.load())
        wait();
    m_bRun.store(true);
    start(QThread::InheritPriority);
}

void ThreaFFmpeg::stopGrab()
{
    m_bRun.store(false);
    m_condFreed.wakeAll();
}

int ThreaFFmpeg::decoderCount(int width) const
{
    QMutexLocker lock(&m_mutexPool);
    return m_mapDecoders.value(width).size();
}

void ThreaFFmpeg::run()
{
    while (m_bRun.load()) {
        const std::uint64_t size = m_nSize.load();
        const int width = int(size >> 32);
        const int height = int(size & 0xffffffffu);
        CaptureDevice* capture = m_pCamera ? m_pCamera->capture() : nullptr;
        if (!capture || !m_pCamera->isPlaying()) {
            msleep(kIdleMs);
            continue;
        }

        ThreadAVPacket* decoder = chooseDecoder(width, height);
        if (!decoder) {
            waitForFreeDecoder(kIdleMs);
            continue;
        }

        int length = 0;
        bool ok = false;
        try {
            ok = decoder->buffer() && capture->readRawFrame(decoder->buffer(), ThreadAVPacket::kBufferBytes, length);
        } catch (const cv::Exception& e) {
            qDebug() << "opencv____error_0_" << e.what();
        } catch (const std::exception& e) {
            qDebug() << "opencv____error_1_" << e.what();
        } catch (...) {
            qDebug() << "opencv____error_2_";
        }
        if (ok && length > 0) {
            ++m_nFramesRead;
            decoder->decode(length);
        } else {
            msleep(kRetryMs);
        }
    }
}

ThreadAVPacket* ThreaFFmpeg::chooseDecoder(int width, int height)
{
    QMutexLocker lock(&m_mutexPool);
    QList<ThreadAVPacket*>& list = m_mapDecoders[width];
    ThreadAVPacket* chosen = nullptr;
    for (ThreadAVPacket* decoder : qAsConst(list)) {
        if (!decoder->isBusy())
            chosen = decoder;
    }
    if (chosen || list.size() >= kMaxDecodersPerWidth)
        return chosen;

    chosen = new ThreadAVPacket(m_pCamera);
    // Owned and deleted by this object's thread, not by the loop's.
    chosen->moveToThread(thread());
    chosen->setFreedNotifier([this] {
        QMutexLocker lock(&m_mutexFreed);
        m_condFreed.wakeAll();
    });
    chosen->initDecoder(width, height, m_strTypeName);
    list.append(chosen);
    qDebug() << "threadsize__________" << list.size() << width << height;
    return chosen;
}

void ThreaFFmpeg::waitForFreeDecoder(int ms)
{
    QMutexLocker lock(&m_mutexFreed);
    if (m_bRun.load())
        m_condFreed.wait(&m_mutexFreed, ms);
}
