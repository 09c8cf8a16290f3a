/*
 * Keeps one swscale context and rebuilds it only when one of the seven conversion parameters
 * changes. Full-range source formats are passed to swscale under their plain names, and the source
 * range is then set to full on the context.
 */
#include "ScaleContext.h"

#include <QDebug>

#include <algorithm>
#include <iterator>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Maps each full-range J format to its plain counterpart and sets fullRange; any other format
// comes back unchanged with fullRange false.
AVPixelFormat plainFormat(AVPixelFormat format, bool& fullRange)
{
    fullRange = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: fullRange = false; return format;
    }
}

} // namespace

ScaleContext::~ScaleContext() { sws_freeContext(m_pSws); }

SwsContext* ScaleContext::get(int sourceWidth, int sourceHeight, int sourceFormat, int targetWidth, int targetHeight,
                              int targetFormat, int flags)
{
    const int key[7] = {sourceWidth, sourceHeight, sourceFormat, targetWidth, targetHeight, targetFormat, flags};
    // The key holds the caller's own format, so a YUVJ420P source still matches on later calls
    // even though the context was built for YUV420P.
    if (m_pSws && std::equal(std::begin(key), std::end(key), std::begin(m_nKey)))
        return m_pSws;
    // Cleared before rebuilding and written back only on success, so the key never describes a
    // context that failed to build.
    std::fill(std::begin(m_nKey), std::end(m_nKey), 0);
    bool fullRange = false;
    const AVPixelFormat source = plainFormat(AVPixelFormat(sourceFormat), fullRange);
    m_pSws = sws_getCachedContext(m_pSws, sourceWidth, sourceHeight, source, targetWidth, targetHeight,
                                  AVPixelFormat(targetFormat), flags, nullptr, nullptr, nullptr);
    if (!m_pSws) {
        qWarning() << "[Decoder] no conversion from" << sourceWidth << sourceHeight << sourceFormat << "to"
                   << targetWidth << targetHeight << targetFormat;
        return nullptr;
    }
    if (fullRange) {
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
        sws_getColorspaceDetails(m_pSws, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                 &saturation);
        // Only the source range is forced to 1 (full); the tables, target range and picture
        // adjustments read back above pass through unchanged.
        sws_setColorspaceDetails(m_pSws, inverse, 1, table, targetRange, brightness, contrast, saturation);
    }
    std::copy(std::begin(key), std::end(key), std::begin(m_nKey));
    return m_pSws;
}
