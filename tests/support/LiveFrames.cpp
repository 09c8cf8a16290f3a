/*
 * Fills a free frame from the pool with a B, G, R picture. For packed BGR24 it copies rows
 * straight into the frame's own image. For any other format it allocates the frame's planes and
 * converts into them through a swscale context made for this one call.
 */
#include "LiveFrames.h"

#include "ScaleContext.h"

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

LiveFrameRef liveFrameOf(LiveFramePool& pool, const cv::Mat& bgr, int format)
{
    LiveFrameRef frame = pool.take();
    if (!frame)
        return frame;
    if (format == AV_PIX_FMT_BGR24) {
        QImage& own = frame->packed(bgr.cols, bgr.rows, true, LiveFrame::nextNumber());
        // The copy goes row by row because the Mat's step and the image's scan line can be padded
        // differently, and each row carries cols times three bytes.
        for (int y = 0; y < bgr.rows; ++y)
            std::memcpy(own.scanLine(y), bgr.ptr(y), std::size_t(bgr.cols) * 3);
        return frame;
    }
    if (!frame->allocate(format, bgr.cols, bgr.rows, LiveFrame::nextNumber()))
        return LiveFrameRef();
    ScaleContext sws;
    SwsContext* context =
        sws.get(bgr.cols, bgr.rows, AV_PIX_FMT_BGR24, bgr.cols, bgr.rows, format, SWS_BICUBIC | SWS_ACCURATE_RND);
    const std::uint8_t* source[4] = {bgr.data};
    const int stride[4] = {int(bgr.step)};
    if (!context)
        return LiveFrameRef();
    sws_scale(context, source, stride, 0, bgr.rows, frame->filling()->data, frame->filling()->linesize);
    return frame;
}
