#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;

// The picture buffers all decoders of one camera decode into: one pool for
// them all. A decoded frame that the picture area or the frame cache keeps
// holds one buffer, whichever decoder made it, instead of each decoder
// keeping as many as it ever had out at once. Buffers are reused, so a
// running stream allocates none.
class DecodeBuffers
{
public:
    DecodeBuffers() = default;
    DecodeBuffers(const DecodeBuffers&) = delete;
    DecodeBuffers& operator=(const DecodeBuffers&) = delete;
    // Buffers still out free themselves when they come back.
    ~DecodeBuffers();

    // Makes a codec context decode into these buffers; before avcodec_open2.
    // The buffers must outlive the context.
    void attach(AVCodecContext* context);
    // Buffers made so far for the current size.
    int count() const;

private:
    // The codec's get_buffer2: one buffer of the pool holds all planes.
    static int getBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    AVBufferRef* take(std::size_t bytes);

    mutable std::mutex m_mutex;
    AVBufferPool* m_pPool = nullptr;
    std::size_t m_nBytes = 0;
    int m_nMade = 0;
};
