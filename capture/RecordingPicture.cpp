#include "RecordingPicture.h"

#include <libyuv/convert.h>
#include <libyuv/scale.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

int half(int n) { return (n + 1) / 2; }

bool fullRange(const AVFrame* frame)
{
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
        return true;
    default:
        return frame->color_range == AVCOL_RANGE_JPEG;
    }
}

// Full range (0..255) to the encoder's limited range (16..235, 16..240), in
// 16-bit steps the compiler can vectorise; at most one level from exact.
void compressRange(std::uint8_t* plane, int stride, int width, int height, bool chroma)
{
    const unsigned scale = chroma ? 225 : 220;
    const unsigned offset = chroma ? 4096 : 16 * 256 + 128;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = plane + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x)
            row[x] = std::uint8_t((std::uint16_t(row[x] * scale + offset)) >> 8);
    }
}

} // namespace

RecordingPicture::Planes RecordingPicture::fullSize(int width, int height, const AVFrame* target)
{
    // A frame of the target's size goes straight into the target.
    if (width == target->width && height == target->height)
        return {target->data[0], target->data[1], target->data[2], target->linesize[0], target->linesize[1]};
    const int yStride = (width + 63) & ~63;
    const int cStride = (half(width) + 63) & ~63;
    const std::size_t ySize = std::size_t(yStride) * std::size_t(height);
    const std::size_t cSize = std::size_t(cStride) * std::size_t(half(height));
    // Grows with the largest frame; kept for the frames that follow.
    if (m_full.size() < ySize + 2 * cSize)
        m_full.resize(ySize + 2 * cSize);
    std::uint8_t* base = m_full.data();
    return {base, base + ySize, base + ySize + cSize, yStride, cStride};
}

void RecordingPicture::reduce(const Planes& from, int width, int height, AVFrame* target)
{
    // Nothing to do when fullSize handed out the target itself.
    if (from.y == target->data[0])
        return;
    // The box filter averages the area each target pixel covers: an exact
    // 2 x 2 average where the frame is twice the target's size.
    libyuv::ScalePlane(from.y, from.yStride, width, height, target->data[0], target->linesize[0], target->width,
                       target->height, libyuv::kFilterBox);
    libyuv::ScalePlane(from.u, from.cStride, half(width), half(height), target->data[1], target->linesize[1],
                       half(target->width), half(target->height), libyuv::kFilterBox);
    libyuv::ScalePlane(from.v, from.cStride, half(width), half(height), target->data[2], target->linesize[2],
                       half(target->width), half(target->height), libyuv::kFilterBox);
}

bool RecordingPicture::make(const AVFrame* source, AVFrame* target)
{
    const int width = source->width;
    const int height = source->height;
    if (width <= 0 || height <= 0 || !source->data[0])
        return false;
    const std::uint8_t* const* p = source->data;
    const int* s = source->linesize;
    switch (source->format) {
    case AV_PIX_FMT_YUYV422: {
        const Planes full = fullSize(width, height, target);
        libyuv::YUY2ToI420(p[0], s[0], full.y, full.yStride, full.u, full.cStride, full.v, full.cStride, width,
                           height);
        reduce(full, width, height, target);
        return true;
    }
    case AV_PIX_FMT_NV12: {
        const Planes full = fullSize(width, height, target);
        libyuv::NV12ToI420(p[0], s[0], p[1], s[1], full.y, full.yStride, full.u, full.cStride, full.v, full.cStride,
                           width, height);
        reduce(full, width, height, target);
        return true;
    }
    case AV_PIX_FMT_RGB24:
    case AV_PIX_FMT_BGR24:
        return make(p[0], s[0], width, height, source->format == AV_PIX_FMT_BGR24, target);
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P: {
        // Planar already: each plane is reduced straight into the target's.
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(source->format));
        const int chromaWidth = -((-width) >> desc->log2_chroma_w);
        const int chromaHeight = -((-height) >> desc->log2_chroma_h);
        libyuv::ScalePlane(p[0], s[0], width, height, target->data[0], target->linesize[0], target->width,
                           target->height, libyuv::kFilterBox);
        for (int plane = 1; plane < 3; ++plane) {
            libyuv::ScalePlane(p[plane], s[plane], chromaWidth, chromaHeight, target->data[plane],
                               target->linesize[plane], half(target->width), half(target->height),
                               libyuv::kFilterBox);
        }
        if (fullRange(source)) {
            compressRange(target->data[0], target->linesize[0], target->width, target->height, false);
            for (int plane = 1; plane < 3; ++plane) {
                compressRange(target->data[plane], target->linesize[plane], half(target->width),
                              half(target->height), true);
            }
        }
        return true;
    }
    default:
        return fallback(source, target);
    }
}

bool RecordingPicture::make(const std::uint8_t* pixels, int stride, int width, int height, bool bgr, AVFrame* target)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    const Planes full = fullSize(width, height, target);
    // libyuv names packed formats by their order in a little-endian word:
    // its "RGB24" is B first in memory, its "RAW" R first.
    if (bgr)
        libyuv::RGB24ToI420(pixels, stride, full.y, full.yStride, full.u, full.cStride, full.v, full.cStride, width,
                            height);
    else
        libyuv::RAWToI420(pixels, stride, full.y, full.yStride, full.u, full.cStride, full.v, full.cStride, width,
                          height);
    reduce(full, width, height, target);
    return true;
}

bool RecordingPicture::fallback(const AVFrame* source, AVFrame* target)
{
    // A form no camera of ours sends: swscale, area-averaged, in one pass.
    SwsContext* context = m_sws.get(source->width, source->height, source->format, target->width, target->height,
                                    AV_PIX_FMT_YUV420P, SWS_AREA);
    return context && sws_scale(context, source->data, source->linesize, 0, source->height, target->data,
                                target->linesize) > 0;
}
