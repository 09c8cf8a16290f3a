#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class ThreadAVPacket;
class UVCCamera;

// The decode loop of one USB camera: reads each undecoded frame from the
// camera's capture device into a free decoder of the current frame width and
// hands it over. One decoder per width to start with; another (up to four) only
// while decoding keeps falling behind the frames; all reused for the loop's life.
class ThreaFFmpeg : public QThread
{
public:
    static constexpr int kMaxDecodersPerWidth = 4;

    ThreaFFmpeg(UVCCamera* camera, QObject* parent = nullptr);
    // Stops the loop, then stops and deletes every decoder (each finishes the
    // frame it is on first).
    ~ThreaFFmpeg() override;

    // Sets the frame size for the next pass and (re)starts the loop. GUI thread.
    void startGrab(int width, int height);
    // The loop ends after its current pass; the pool stays. GUI thread.
    void stopGrab();
    bool isGrabbing() const { return m_bRun.load(); }
    // Fewer decoders per width than the four (1..4); for measuring the pool.
    void setDecoderLimit(int limit);

    // Decoders set up for this width so far.
    int decoderCount(int width) const;
    // Undecoded frames handed to a decoder so far.
    int framesRead() const { return m_nFramesRead.load(); }

protected:
    void run() override;

private:
    // A free decoder of this width; a new one when none is free and mayGrow, or none exists yet.
    ThreadAVPacket* chooseDecoder(int width, int height, bool mayGrow);
    void waitForFreeDecoder(int width, int ms);

    UVCCamera* m_pCamera = nullptr;
    // Taken by the camera on the GUI thread, before the loop first runs.
    QString m_strTypeName;
    // Changed by the loop thread only; the lock lets decoderCount() read it.
    QMap<int, QList<ThreadAVPacket*>> m_mapDecoders;
    mutable std::mutex m_mutexPool;
    std::atomic<bool> m_bRun{true};
    // Width and height as one pair, so a pass never mixes a new width with an old height.
    std::atomic<std::uint64_t> m_nSize{(std::uint64_t(3840) << 32) | 2160};
    std::atomic<int> m_nFramesRead{0};
    std::atomic<int> m_nDecoderLimit{kMaxDecodersPerWidth};
    // Loop thread only: frames in a row read late, after waiting for a decoder.
    int m_nBehind = 0;
    std::mutex m_mutexFreed;
    std::condition_variable m_condFreed;
    // Set by the loop as its last act: what it did is visible after wait().
    std::atomic<bool> m_bExited{false};
};
