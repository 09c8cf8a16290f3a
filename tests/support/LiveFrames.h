#pragma once

#include "LiveFrame.h"

#include <opencv2/core.hpp>

// A frame of the pool holding a B, G, R picture in the given FFmpeg pixel
// format (packed blue-first when the format is AV_PIX_FMT_BGR24), as a
// decoder or a camera would have filled it; null when the pool has none free.
LiveFrameRef liveFrameOf(LiveFramePool& pool, const cv::Mat& bgr, int format);
