#pragma once

#include "FusionSink.h"
#include "LiveFrame.h"
#include "LiveFusion.h"
#include "ScaleContext.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QThread>

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class UVCCamera;

// The real-time fusion behind the real-time depth-of-field page. While the
// operator turns the focus, the camera's decoder threads offer every frame
// (feedFrame, the camera's type-7 sink); a tile test on the frame reduced to
// one eighth keeps only frames that bring sharper detail somewhere, and the
// worker thread folds those into one running picture in which every pixel
// keeps its sharpest state.
//
// States: 0 waiting for the starting frame, 1 running, 2 stop, 3 reset. The
// first frame offered in state 0 is queued as the starting frame and the hub's
// snapJingShenBeginSIGNAL emitted; fuseStack then starts the fusion from it.
//
// An accepted frame is queued as a reference to the camera's shared frame
// when the camera gives one (the worker makes its picture from it), as a copy
// otherwise; either way it holds one of the pre-made frame buffers, so the
// queue stays as short as the pool, and the gate allocates nothing.
//
// Threads: decoder threads call feedFrame with the camera's frame lock held
// and only try m_mutex; the owner's (GUI) thread calls everything else; the
// worker runs run(). m_mutex guards the queue, the tile vectors, the working
// size and the shown picture; the accumulators belong to the worker while it
// runs. Nobody takes a camera's frame lock while holding m_mutex; a frame
// pool's lock (a leaf) may be taken under it when a shared frame is let go.
class ThreadJingShenHigh : public QThread, public FusionSink
{
    Q_OBJECT

public:
    // Frame buffers of the working size. The queue never holds more: a frame
    // that would lengthen it when none is free is refused, so the decoder
    // threads only ever copy into memory already paged in (when they copy),
    // and the fusion keeps at most this many of a camera's shared frames.
    static constexpr int kPoolFrames = 4;

    explicit ThreadJingShenHigh(QObject* parent = nullptr);
    // Leaves no camera pointing here and no thread running.
    ~ThreadJingShenHigh() override;

    // Decoder thread: offers one packed RGB frame and, when the camera has
    // it, the same frame as decoded; never waits.
    void feedFrame(const uchar* rgb888, int width, int height, const LiveFrameRef& shared) override;

    // Makes this worker the camera's type-7 sink, with a buffer for the
    // starting frame made at the camera's frame size.
    void attachTo(UVCCamera* camera);
    // Makes frame buffers for frames of this size until count of them exist
    // (free or queued), written once so that they are paged in, and drops free
    // buffers of another size. Offered frames are copied into these, so the
    // decoder threads do not allocate. Not on a decoder thread.
    void prepareFrames(QSize size, int count);
    // Starts the fusion from the queued starting frame (state 1 and the
    // thread); false, doing nothing, when there is none.
    bool fuseStack();
    // Continues a stopped fusion; false, doing nothing, when none has begun.
    bool startFusion();
    // The worker ends after the frame in hand; queue and picture are kept.
    void stopFusion();
    // Frames are ignored; a running worker clears everything when it ends.
    void requestReset();
    // No camera feeds this worker any more (the one it was attached to and the
    // current one); queued frames and working pictures are dropped; state 0.
    // A running worker is stopped and awaited first.
    void detachAndClear();

    QSize frameSize() const;
    // A copy of the picture to show (RGB); empty when there is none.
    cv::Mat displayImage() const;
    // Changes whenever the picture displayImage gives may have changed.
    int displayVersion() const { return m_nDisplayVersion.load(); }

    int state() const { return m_nState.load(); }
    // Gains, 1.0 to 2.0; a change applies from the next fused frame.
    void setContrast(float gain) { m_fContrast.store(gain); }
    void setSharpen(float gain) { m_fSharpen.store(gain); }
    void setSaturation(float gain) { m_fSaturation.store(gain); }
    livefusion::Gains gains() const;

    // The tile test; the caller holds m_mutex. Start mode takes the picture's
    // tiles as the reference and rejects; run mode decides on a frame offered
    // while waiting frames are queued.
    bool sharpnessMap(const cv::Mat& picture, bool start, int waiting, bool room = true);
    // The run-mode decision on a frame's tile values (caller holds m_mutex).
    // A frame that supersedes the last queued one removes it and its vector.
    // Without room (no free frame buffer) a frame that would lengthen the
    // queue is refused; superseding the last one still takes its buffer.
    bool tileDecision(const std::vector<double>& current, int waiting, bool room = true);
    // The start-mode effect of a reference vector (caller holds m_mutex).
    void setTileReference(const std::vector<double>& reference);
    // Queues a copy of an accepted frame (caller holds m_mutex).
    void enqueue(const cv::Mat& frame);
    // Queues a reference to an accepted shared frame instead, with a buffer
    // the worker converts it into (caller holds m_mutex).
    void enqueue(const LiveFrameRef& shared, int width, int height);

    // For tests and the benchmark; callers of the first four hold m_mutex.
    int queuedFrames() const { return int(m_listFrames.size()); }
    // A queued frame's buffer (its picture once the worker has made it, for
    // a shared frame), and the shared frame; null past the queue.
    const cv::Mat* queuedFrame(int i) const;
    const LiveFrame* queuedShared(int i) const;
    const std::vector<double>& tileReference() const { return m_vecTileRef; }
    // The tile values of the frame fused last (or the start), then of each
    // queued frame.
    QList<std::vector<double>> tileHistory() const;
    std::mutex& mutex() { return m_mutex; }
    int fusedFrames() const { return m_nFused.load(); }
    // Frame buffers allocated so far, and frames the tile test took but that
    // found no free buffer.
    int buffersMade() const { return m_nBuffersMade.load(); }
    int refusedFrames() const { return m_nRefused.load(); }
    // Worker time spent fusing frames (not the start), in nanoseconds.
    qint64 fusionNanoseconds() const { return m_nFusionNs.load(); }

protected:
    void run() override;

private:
    struct Queued
    {
        cv::Mat* buffer = nullptr;
        LiveFrameRef shared;
    };

    // Tile vectors in a ring of slots sized once: appending copies values
    // into a slot. It grows only when the queue outgrows the pool, which
    // takes a buffer made anew anyway.
    class TileHistory
    {
    public:
        explicit TileHistory(int capacity);
        int size() const { return m_nCount; }
        bool isEmpty() const { return m_nCount == 0; }
        const std::vector<double>& at(int i) const { return m_ring[slot(i)]; }
        const std::vector<double>& first() const { return at(0); }
        const std::vector<double>& last() const { return at(m_nCount - 1); }
        void append(const std::vector<double>& values);
        void removeFirst();
        void removeLast();
        void clear();

    private:
        std::size_t slot(int i) const { return std::size_t((m_nFirst + i) % int(m_ring.size())); }
        std::vector<std::vector<double>> m_ring;
        int m_nFirst = 0;
        int m_nCount = 0;
    };

    void startPlanes();
    // The picture of a queued frame: a shared frame packed as the fusion
    // wants it is read in place, another converted into the buffer. Null when
    // swscale refused.
    const cv::Mat* framePicture(const Queued& queued, cv::Mat& header);
    // timer: started before the frame's picture was made.
    void fuseFrame(const cv::Mat& frame, const QElapsedTimer& timer);
    void publish(const livefusion::Accumulators& acc);
    // Drops queued frames, tile vectors and working pictures; caller holds m_mutex.
    void clearLocked();
    void detachSink();
    void wakeWorker();
    cv::Mat* takeBuffer(int width, int height);

    std::atomic<float> m_fContrast{1.0f};
    std::atomic<float> m_fSharpen{1.0f};
    std::atomic<float> m_fSaturation{1.0f};
    std::atomic<int> m_nState{0};
    // Reserved for the pool: queueing and giving back allocate nothing.
    std::vector<Queued> m_listFrames;
    // Free frame buffers of the pool.
    std::vector<cv::Mat*> m_listSpare;
    // The shown picture, replaced whole under m_mutex; the worker builds the
    // next one in m_matBack.
    cv::Mat m_matResult;
    cv::Mat m_matBack;
    // The starting frame that fuseStack took out of the queue; the worker
    // builds the accumulators from it before its loop.
    cv::Mat m_matStart;
    bool m_bStartPending = false;
    livefusion::Accumulators m_acc;
    QSize m_sizeFrame{-1, -1};
    TileHistory m_tileHistory;
    std::vector<double> m_vecTileRef;
    std::vector<bool> m_vecTileFlags;
    // Standard primitives, which thread checkers see through.
    mutable std::mutex m_mutex;
    std::condition_variable m_condFrame;
    std::atomic<int> m_nDisplayVersion{0};
    std::atomic<int> m_nFused{0};
    std::atomic<int> m_nBuffersMade{0};
    std::atomic<int> m_nRefused{0};
    std::atomic<qint64> m_nFusionNs{0};
    // The camera this worker was made the sink of; GUI thread only.
    QPointer<UVCCamera> m_pSinkCamera;

    // Scratch of the decoder side (under m_mutex) and of the worker.
    livefusion::TileScratch m_tileScratch;
    std::vector<double> m_vecCurrent;
    std::vector<bool> m_vecImproved;
    livefusion::WeightScratch m_weightScratch;
    cv::Mat m_matYCrCb;
    cv::Mat m_matPlanes[3];
    cv::Mat m_matBlur;
    cv::Mat m_matWeight;
    ScaleContext m_swsFrame;
};
