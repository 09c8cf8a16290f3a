#include "ThreadJingShenHigh.h"
#include "BatchThread.h"
#include "DebugLog.h"

#include "MessagePassing.h"
#include "UVCCamera.h"

#include <QDebug>
#include <QElapsedTimer>

#include <opencv2/imgproc.hpp>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

namespace {

// Start radius of the guided filter (a whole frame to weigh) and the radius per fused frame.
constexpr int kStartRadius = 10;
constexpr int kFrameRadius = 3;
// Rows per band of the parallel blend.
constexpr int kBandRows = 64;
// Room in the queue and the spare list beyond the pool, for frames of another
// size met while the pool changes.
constexpr int kListRoom = 2 * ThreadJingShenHigh::kPoolFrames + 2;

} // namespace

ThreadJingShenHigh::TileHistory::TileHistory(int capacity)
    : m_ring(std::size_t(capacity))
{
    for (std::vector<double>& s : m_ring)
        s.reserve(std::size_t(livefusion::kTileCount));
}

void ThreadJingShenHigh::TileHistory::append(const std::vector<double>& values)
{
    if (m_nCount == int(m_ring.size())) {
        std::vector<std::vector<double>> grown(m_ring.size() * 2);
        for (int i = 0; i < m_nCount; ++i)
            grown[std::size_t(i)].swap(m_ring[slot(i)]);
        m_ring.swap(grown);
        m_nFirst = 0;
    }
    std::vector<double>& target = m_ring[slot(m_nCount)];
    target.assign(values.begin(), values.end());
    ++m_nCount;
}

void ThreadJingShenHigh::TileHistory::removeFirst()
{
    if (m_nCount == 0)
        return;
    m_nFirst = int(slot(1));
    --m_nCount;
}

void ThreadJingShenHigh::TileHistory::removeLast()
{
    if (m_nCount > 0)
        --m_nCount;
}

void ThreadJingShenHigh::TileHistory::clear()
{
    m_nFirst = 0;
    m_nCount = 0;
}

ThreadJingShenHigh::ThreadJingShenHigh(QObject* parent)
    : QThread(parent)
    , m_tileHistory(kPoolFrames + 2)
{
    m_listFrames.reserve(std::size_t(kListRoom));
    m_listSpare.reserve(std::size_t(kListRoom));
}

ThreadJingShenHigh::~ThreadJingShenHigh()
{
    detachAndClear();
    qCDebug(lcZeltora) << "ThreadJingShenHigh::~ThreadJingShenHigh";
}

livefusion::Gains ThreadJingShenHigh::gains() const
{
    livefusion::Gains g;
    g.contrast = m_fContrast.load();
    g.sharpen = m_fSharpen.load();
    g.saturation = m_fSaturation.load();
    return g;
}

// --- decoder side ---------------------------------------------------------

void ThreadJingShenHigh::feedFrame(const uchar* rgb888, int width, int height, const LiveFrameRef& shared)
{
    if (!rgb888 || width <= 0 || height <= 0)
        return;
    // The camera never waits for the fusion: a busy worker loses the frame.
    if (!m_mutex.try_lock())
        return;
    bool begun = false;
    bool queued = false;
    // A shared frame superseded in the queue is let go after the unlock.
    LiveFrameRef dropped;
    const QSize size(width, height);
    const int state = m_nState.load();
    if (state == 0) {
        if (m_listFrames.empty()) {
            m_sizeFrame = size;
            cv::Mat* start = takeBuffer(width, height);
            std::memcpy(start->data, rgb888, std::size_t(width) * std::size_t(height) * 3);
            m_listFrames.push_back({start, LiveFrameRef()});
            ++m_nDisplayVersion;
            begun = true;
        } else if (size == m_sizeFrame) {
            // The starting frame is the latest one until the fusion starts.
            std::memcpy(m_listFrames.front().buffer->data, rgb888, std::size_t(width) * std::size_t(height) * 3);
            ++m_nDisplayVersion;
        }
    } else if (state == 1 && size == m_sizeFrame) {
        // Measured in place; an accepted frame is kept by reference when the
        // camera shares it, copied only when not.
        const cv::Mat frame(height, width, CV_8UC3, const_cast<uchar*>(rgb888));
        const bool room = !m_listSpare.empty();
        const std::size_t before = m_listFrames.size();
        LiveFrameRef last = before > 0 ? m_listFrames.back().shared : LiveFrameRef();
        if (sharpnessMap(frame, false, int(before), room)) {
            // Superseding the last queued frame took it out.
            if (m_listFrames.size() < before)
                dropped = std::move(last);
            if (shared)
                enqueue(shared, width, height);
            else
                enqueue(frame);
            queued = true;
        }
        last.reset();
    }
    m_mutex.unlock();
    dropped.reset();
    // Woken after the unlock, the worker does not wake only to wait for the mutex.
    if (queued)
        m_condFrame.notify_one();
    if (begun)
        MessagePassing::instance()->emitSnapJingShenBegin();
}

cv::Mat* ThreadJingShenHigh::takeBuffer(int width, int height)
{
    for (std::size_t i = m_listSpare.size(); i-- > 0;) {
        cv::Mat* m = m_listSpare[i];
        if (m->cols == width && m->rows == height) {
            m_listSpare.erase(m_listSpare.begin() + std::ptrdiff_t(i));
            return m;
        }
    }
    // Only when no buffer was made for this size: the starting frame of a
    // stream of another size than the camera's, or a test filling the queue.
    ++m_nBuffersMade;
    return new cv::Mat(height, width, CV_8UC3);
}

void ThreadJingShenHigh::prepareFrames(QSize size, int count)
{
    if (size.isEmpty())
        return;
    int missing = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        missing = count;
        for (const Queued& q : m_listFrames)
            missing -= q.buffer->cols == size.width() && q.buffer->rows == size.height() ? 1 : 0;
        for (const cv::Mat* m : m_listSpare)
            missing -= m->cols == size.width() && m->rows == size.height() ? 1 : 0;
    }
    // Made and written outside the lock: the decoders keep offering frames meanwhile.
    std::vector<cv::Mat*> made;
    for (int i = 0; i < missing; ++i)
        made.push_back(new cv::Mat(size.height(), size.width(), CV_8UC3, cv::Scalar::all(0)));
    m_nBuffersMade += int(made.size());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (std::size_t i = m_listSpare.size(); i-- > 0;) {
        cv::Mat* m = m_listSpare[i];
        if (m->cols != size.width() || m->rows != size.height()) {
            delete m;
            m_listSpare.erase(m_listSpare.begin() + std::ptrdiff_t(i));
        }
    }
    m_listSpare.insert(m_listSpare.end(), made.begin(), made.end());
}

void ThreadJingShenHigh::enqueue(const cv::Mat& frame)
{
    cv::Mat* copy = takeBuffer(frame.cols, frame.rows);
    frame.copyTo(*copy);
    m_listFrames.push_back({copy, LiveFrameRef()});
}

void ThreadJingShenHigh::enqueue(const LiveFrameRef& shared, int width, int height)
{
    m_listFrames.push_back({takeBuffer(width, height), shared});
}

const cv::Mat* ThreadJingShenHigh::queuedFrame(int i) const
{
    return i >= 0 && i < int(m_listFrames.size()) ? m_listFrames[std::size_t(i)].buffer : nullptr;
}

const LiveFrame* ThreadJingShenHigh::queuedShared(int i) const
{
    return i >= 0 && i < int(m_listFrames.size()) ? m_listFrames[std::size_t(i)].shared.get() : nullptr;
}

QList<std::vector<double>> ThreadJingShenHigh::tileHistory() const
{
    QList<std::vector<double>> list;
    for (int i = 0; i < m_tileHistory.size(); ++i)
        list.append(m_tileHistory.at(i));
    return list;
}

bool ThreadJingShenHigh::sharpnessMap(const cv::Mat& picture, bool start, int waiting, bool room)
{
    livefusion::tileSharpness(picture, m_vecCurrent, m_tileScratch);
    if (start) {
        setTileReference(m_vecCurrent);
        return false;
    }
    return tileDecision(m_vecCurrent, waiting, room);
}

void ThreadJingShenHigh::setTileReference(const std::vector<double>& reference)
{
    m_vecTileRef = reference;
    m_vecTileFlags.assign(reference.size(), false);
    m_tileHistory.clear();
    m_tileHistory.append(reference);
}

bool ThreadJingShenHigh::tileDecision(const std::vector<double>& current, int waiting, bool room)
{
    // No tiles (a small picture), or no reference yet while the worker starts.
    if (current.empty() || current.size() != m_vecTileRef.size())
        return false;
    const std::size_t n = current.size();
    m_vecImproved.assign(n, false);
    int improved = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (current[i] > livefusion::kImprovement * m_vecTileRef[i]) {
            m_vecImproved[i] = true;
            ++improved;
        }
    }
    if (improved == 0)
        return false;
    if (waiting < 2 && !room) {
        ++m_nRefused;
        return false;
    }

    if (waiting >= 2) {
        // Does the new frame bring more on the tiles the last queued frame
        // improved than that frame did? Then it takes that frame's place.
        const std::vector<double>* last = m_tileHistory.isEmpty() ? nullptr : &m_tileHistory.last();
        double gain = 0.0;
        double loss = 0.0;
        if (last && last->size() == n && m_vecTileFlags.size() == n) {
            for (std::size_t i = 0; i < n; ++i) {
                if (!m_vecTileFlags[i] || !m_vecImproved[i])
                    continue;
                gain += std::max(0.0, current[i] - m_vecTileRef[i]);
                loss += std::max(0.0, (*last)[i] - m_vecTileRef[i]);
            }
        }
        if (gain > loss) {
            if (!m_listFrames.empty()) {
                m_listSpare.push_back(m_listFrames.back().buffer);
                m_listFrames.pop_back();
            }
            m_tileHistory.removeLast();
        } else if (improved <= waiting) {
            return false;
        } else if (!room) {
            ++m_nRefused;
            return false;
        }
    }
    m_vecTileFlags = m_vecImproved;
    m_tileHistory.append(current);
    return true;
}

// --- owner's thread -------------------------------------------------------

void ThreadJingShenHigh::attachTo(UVCCamera* camera)
{
    if (!camera)
        return;
    if (m_pSinkCamera && m_pSinkCamera != camera)
        m_pSinkCamera->clearFusionSink();
    m_pSinkCamera = camera;
    // The starting frame's buffer, for frames of the size the camera was
    // opened with; the worker makes the rest before it accepts a frame.
    prepareFrames(QSize(camera->m_nWidth, camera->m_nHeight), 1);
    camera->m_pJingShenHigh.store(this);
}

void ThreadJingShenHigh::detachSink()
{
    if (m_pSinkCamera)
        m_pSinkCamera->clearFusionSink();
    m_pSinkCamera = nullptr;
    auto* current = qobject_cast<UVCCamera*>(MessagePassing::instance()->camera());
    if (current && current->m_pJingShenHigh.load() == static_cast<FusionSink*>(this))
        current->clearFusionSink();
}

void ThreadJingShenHigh::wakeWorker()
{
    m_condFrame.notify_all();
}

void ThreadJingShenHigh::detachAndClear()
{
    // On return no decoder thread is inside feedFrame: the sink is cleared
    // under the frame lock.
    detachSink();
    if (isRunning() && QThread::currentThread() != this) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_nState.store(2);
            wakeWorker();
        }
        wait();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    clearLocked();
    m_nState.store(0);
}

void ThreadJingShenHigh::clearLocked()
{
    for (Queued& q : m_listFrames)
        delete q.buffer;
    m_listFrames.clear();
    for (cv::Mat* m : m_listSpare)
        delete m;
    m_listSpare.clear();
    m_acc.release();
    m_matResult.release();
    m_matBack.release();
    m_matStart.release();
    m_bStartPending = false;
    m_tileHistory.clear();
    m_vecTileRef.clear();
    m_vecTileFlags.clear();
    ++m_nDisplayVersion;
}

bool ThreadJingShenHigh::fuseStack()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_nState.load() != 0 || m_listFrames.empty())
            return false;
        // The starting frame is always a copy.
        cv::Mat* start = m_listFrames.front().buffer;
        m_listFrames.erase(m_listFrames.begin());
        m_matStart = *start;
        m_matResult = *start;
        delete start;
        // Frames offered until the worker has measured the start are refused.
        m_vecTileRef.clear();
        m_vecTileFlags.clear();
        m_tileHistory.clear();
        m_bStartPending = true;
        m_nState.store(1);
        ++m_nDisplayVersion;
    }
    // A loop that ended on a reset may still be leaving run().
    wait();
    start();
    return true;
}

bool ThreadJingShenHigh::startFusion()
{
    if (isRunning()) {
        if (m_nState.load() == 1)
            return true;
        wait();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_acc.outY.empty())
        return false;
    m_nState.store(1);
    lock.unlock();
    start();
    return true;
}

void ThreadJingShenHigh::stopFusion()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_nState.store(2);
    wakeWorker();
}

void ThreadJingShenHigh::requestReset()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_nState.store(3);
    wakeWorker();
}

QSize ThreadJingShenHigh::frameSize() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_sizeFrame;
}

cv::Mat ThreadJingShenHigh::displayImage() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_nState.load() == 0 && !m_listFrames.empty())
        return m_listFrames.front().buffer->clone();
    return m_matResult.clone();
}

// --- worker ---------------------------------------------------------------

void ThreadJingShenHigh::run()
{
    // The camera never waits for the fusion: woken by a decoder thread, the
    // worker does not take that thread's processor before it has returned.
    makeBatchThread();
    if (m_bStartPending) {
        try {
            startPlanes();
        } catch (const cv::Exception& e) {
            qWarning() << "[Fusion] start failed:" << e.what();
            std::unique_lock<std::mutex> lock(m_mutex);
            m_nState.store(2);
        }
    }
    for (;;) {
        Queued queued;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (m_nState.load() == 1 && m_listFrames.empty())
                m_condFrame.wait(lock);
            if (m_nState.load() != 1)
                break;
            queued = m_listFrames.front();
            // The frame fused last (or the start) now counts as seen.
            if (!m_tileHistory.isEmpty() && m_tileHistory.first().size() == m_vecTileRef.size()) {
                const std::vector<double>& seen = m_tileHistory.first();
                for (std::size_t i = 0; i < seen.size(); ++i)
                    m_vecTileRef[i] = std::max(m_vecTileRef[i], seen[i]);
            }
        }
        try {
            QElapsedTimer timer;
            timer.start();
            cv::Mat header;
            if (const cv::Mat* frame = framePicture(queued, header))
                fuseFrame(*frame, timer);
            else
                qWarning() << "[Fusion] frame dropped: no picture made from it";
        } catch (const cv::Exception& e) {
            qWarning() << "[Fusion] frame dropped:" << e.what();
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The decoder only ever replaces the last of two or more queued
            // frames, so the first is still the one fused.
            m_listFrames.erase(m_listFrames.begin());
            if (int(m_listSpare.size()) < kPoolFrames)
                m_listSpare.push_back(queued.buffer);
            else
                delete queued.buffer;
            m_tileHistory.removeFirst();
        }
        // The shared frame goes back to its camera's pool outside the lock.
        queued.shared.reset();
    }
    // The last look at the state is made under the lock: an owner that
    // waited for the thread and then takes the lock has seen the loop end.
    bool reset = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_nState.load() == 3) {
            clearLocked();
            m_nState.store(0);
            reset = true;
        }
    }
    // The camera pointer belongs to the owner's thread.
    if (reset)
        QMetaObject::invokeMethod(this, [this] { detachSink(); }, Qt::QueuedConnection);
}

void ThreadJingShenHigh::startPlanes()
{
    m_bStartPending = false;
    cv::cvtColor(m_matStart, m_matYCrCb, cv::COLOR_RGB2YCrCb);
    cv::split(m_matYCrCb, m_matPlanes);
    m_matStart.release();

    // The pool is complete before the reference lets the decoders accept a frame.
    prepareFrames(QSize(m_matPlanes[0].cols, m_matPlanes[0].rows), kPoolFrames);
    livefusion::TileScratch scratch;
    std::vector<double> reference;
    livefusion::tileSharpness(m_matPlanes[0], reference, scratch);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        setTileReference(reference);
    }
    livefusion::focusWeightMap(m_matPlanes[0], kStartRadius, m_matBlur, m_matWeight, m_weightScratch);
    livefusion::startAccumulators(m_acc, m_matPlanes[0], m_matPlanes[1], m_matPlanes[2], m_matBlur, m_matWeight);
    publish(m_acc);
}

const cv::Mat* ThreadJingShenHigh::framePicture(const Queued& queued, cv::Mat& header)
{
    cv::Mat* buffer = queued.buffer;
    const LiveFrame* shared = queued.shared.get();
    if (!shared)
        return buffer;
    const AVFrame* av = shared->av();
    if (shared->format() == AV_PIX_FMT_RGB24 && shared->width() == buffer->cols && shared->height() == buffer->rows) {
        header = cv::Mat(buffer->rows, buffer->cols, CV_8UC3, av->data[0], std::size_t(av->linesize[0]));
        return &header;
    }
    // Made here, on the worker, as the decoder made the picture the gate measured.
    if (!shared->toRgb(m_swsFrame, buffer->data, int(buffer->step[0]), buffer->cols, buffer->rows))
        return nullptr;
    return buffer;
}

void ThreadJingShenHigh::fuseFrame(const cv::Mat& frame, const QElapsedTimer& timer)
{
    if (frame.size() != m_acc.outY.size())
        return;
    cv::cvtColor(frame, m_matYCrCb, cv::COLOR_RGB2YCrCb);
    cv::split(m_matYCrCb, m_matPlanes);
    livefusion::focusWeightMap(m_matPlanes[0], kFrameRadius, m_matBlur, m_matWeight, m_weightScratch);
    const float meanY = float(cv::mean(m_weightScratch.reducedY)[0]);
    const livefusion::Gains g = gains();
    const int rows = frame.rows;
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& band) {
        livefusion::blendRows(m_acc, m_matPlanes[0], m_matPlanes[1], m_matPlanes[2], m_matBlur, m_matWeight, meanY,
                              g, band);
    }, double(rows) / kBandRows);
    publish(m_acc);
    m_nFusionNs += timer.nsecsElapsed();
    ++m_nFused;
}

void ThreadJingShenHigh::publish(const livefusion::Accumulators& acc)
{
    const cv::Mat planes[3] = {acc.outY, acc.outCr, acc.outCb};
    cv::merge(planes, 3, m_matYCrCb);
    cv::cvtColor(m_matYCrCb, m_matBack, cv::COLOR_YCrCb2RGB);
    std::unique_lock<std::mutex> lock(m_mutex);
    std::swap(m_matResult, m_matBack);
    ++m_nDisplayVersion;
}

#include "moc_ThreadJingShenHigh.cpp"
