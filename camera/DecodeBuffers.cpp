#include "DecodeBuffers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
}

namespace {

// Rows and planes start on this boundary, enough for any vector unit FFmpeg uses.
constexpr int kAlign = 64;
// Room after each plane that the decoder's vector loops may reach past its last row.
constexpr std::size_t kTail = 16 + kAlign;

std::size_t alignUp(std::size_t value) { return (value + kAlign - 1) / kAlign * kAlign; }

// The pool's allocator, counting what it makes (take() holds the lock meanwhile).
AVBufferRef* allocate(void* opaque, std::size_t bytes)
{
    ++*static_cast<int*>(opaque);
    return av_buffer_allocz(bytes);
}

} // namespace

DecodeBuffers::~DecodeBuffers() { av_buffer_pool_uninit(&m_pPool); }

void DecodeBuffers::attach(AVCodecContext* context)
{
    if (!context || !context->codec || !(context->codec->capabilities & AV_CODEC_CAP_DR1))
        return;
    context->opaque = this;
    context->get_buffer2 = &DecodeBuffers::getBuffer;
}

int DecodeBuffers::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nMade;
}

AVBufferRef* DecodeBuffers::take(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pPool || bytes != m_nBytes) {
        // Frames of the old size still out keep their pool until they come back.
        av_buffer_pool_uninit(&m_pPool);
        m_nMade = 0;
        m_pPool = av_buffer_pool_init2(bytes, &m_nMade, &allocate, nullptr);
        m_nBytes = m_pPool ? bytes : 0;
    }
    return m_pPool ? av_buffer_pool_get(m_pPool) : nullptr;
}

int DecodeBuffers::getBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    auto* self = static_cast<DecodeBuffers*>(context->opaque);
    if (!self || context->codec_type != AVMEDIA_TYPE_VIDEO)
        return avcodec_default_get_buffer2(context, frame, flags);
    const AVPixelFormat format = AVPixelFormat(frame->format);
    // The decoder writes whole blocks: the size it asks for, padded as it needs.
    int width = frame->width;
    int height = frame->height;
    int rowAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(context, &width, &height, rowAlign);
    int rows[4] = {};
    if (av_image_fill_linesizes(rows, format, width) < 0)
        return AVERROR(EINVAL);
    ptrdiff_t strides[4] = {};
    for (int i = 0; i < 4; ++i) {
        rows[i] = int(alignUp(std::size_t(rows[i])));
        strides[i] = rows[i];
    }
    std::size_t planes[4] = {};
    if (av_image_fill_plane_sizes(planes, format, height, strides) < 0)
        return AVERROR(EINVAL);
    std::size_t offsets[4] = {};
    std::size_t total = 0;
    for (int i = 0; i < 4 && planes[i]; ++i) {
        offsets[i] = total;
        total = alignUp(total + planes[i] + kTail);
    }
    AVBufferRef* buffer = self->take(total);
    if (!buffer)
        return AVERROR(ENOMEM);
    frame->buf[0] = buffer;
    for (int i = 0; i < 4; ++i) {
        frame->data[i] = planes[i] ? buffer->data + offsets[i] : nullptr;
        frame->linesize[i] = planes[i] ? rows[i] : 0;
    }
    frame->extended_data = frame->data;
    return 0;
}
