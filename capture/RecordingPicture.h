#pragma once

#include "ScaleContext.h"

#include <cstdint>
#include <vector>

struct AVFrame;

// Makes the recorder's picture, YUV 4:2:0 in limited range at the target's
// size, from a camera frame in the form it came: packed YUYV, NV12, the JPEG
// decoder's planar YUV (full range), or packed RGB or BGR. Each is converted
// in one step and reduced by averaging the area each target pixel covers (an
// exact 2 x 2 box where the frame is twice the size), never through RGB.
// Buffers are kept between frames of one size. One per thread.
class RecordingPicture
{
public:
    RecordingPicture() = default;
    RecordingPicture(const RecordingPicture&) = delete;
    RecordingPicture& operator=(const RecordingPicture&) = delete;

    // source: planes, strides, format (AVPixelFormat), width and height as a
    // decoder or a camera's pool leaves them. target: writable YUV420P.
    // False when the frame is empty or swscale refused its format.
    bool make(const AVFrame* source, AVFrame* target);
    // A packed 24-bit picture, R first, or B first when bgr.
    bool make(const std::uint8_t* pixels, int stride, int width, int height, bool bgr, AVFrame* target);

private:
    // Full-size YUV 4:2:0 planes for the forms that are converted before
    // they are reduced.
    struct Planes
    {
        std::uint8_t* y;
        std::uint8_t* u;
        std::uint8_t* v;
        int yStride;
        int cStride;
    };
    Planes fullSize(int width, int height, const AVFrame* target);
    static void reduce(const Planes& from, int width, int height, AVFrame* target);
    bool fallback(const AVFrame* source, AVFrame* target);

    std::vector<std::uint8_t> m_full;
    ScaleContext m_sws;
};
