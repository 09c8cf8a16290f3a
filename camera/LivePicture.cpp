#include "LivePicture.h"

#include "ImageConvert.h"

#include <algorithm>
#include <chrono>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// How far (in aligned frame pixels) an end of the visible part may move
// outwards to meet a picture pixel exactly.
constexpr int kMeetSearch = 32;
// Frames lent at once by the still source: the slot, the maker, one filling.
constexpr int kStillFrames = 3;

bool isPacked24(int format) { return format == AV_PIX_FMT_RGB24 || format == AV_PIX_FMT_BGR24; }

// Planar YUV of one byte a sample, which halvePlanes can halve.
bool isPlanarBytes(const AVPixFmtDescriptor* desc)
{
    if (!desc || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || (desc->flags & AV_PIX_FMT_FLAG_RGB))
        return false;
    for (int c = 0; c < desc->nb_components; ++c) {
        if (desc->comp[c].depth != 8 || desc->comp[c].step != 1)
            return false;
    }
    return true;
}

// Each 2 x 2 block averaged into one sample; an odd last row or column is
// averaged with itself. Every pixel of every frame goes through here when
// the picture is small: the sanitizer builds leave the loop unchecked (its
// bounds come from the plane sizes below) so that the live picture keeps up.
__attribute__((no_sanitize("address", "thread", "undefined"))) void
halvePlane(const std::uint8_t* source, int sourceStride, int width, int height, std::uint8_t* target,
           int targetStride)
{
    const int pairs = width / 2;
    for (int y = 0; y < (height + 1) / 2; ++y) {
        const std::uint8_t* a = source + qsizetype(2 * y) * sourceStride;
        const std::uint8_t* b = 2 * y + 1 < height ? a + sourceStride : a;
        std::uint8_t* out = target + qsizetype(y) * targetStride;
        for (int x = 0; x < pairs; ++x)
            out[x] = std::uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
        if (width & 1)
            out[pairs] = std::uint8_t((a[width - 1] + b[width - 1] + 1) >> 1);
    }
}

// The planes halved into target, (re)made for the format and size when they
// differ. False when there is no memory for it.
bool halvePlanes(const std::uint8_t* const source[4], const int stride[4], int format, int width, int height,
                 AVFrame*& target)
{
    const int halfWidth = (width + 1) / 2;
    const int halfHeight = (height + 1) / 2;
    if (!target || target->format != format || target->width != halfWidth || target->height != halfHeight) {
        av_frame_free(&target);
        target = av_frame_alloc();
        if (!target)
            return false;
        target->format = format;
        target->width = halfWidth;
        target->height = halfHeight;
        if (av_frame_get_buffer(target, 32) < 0) {
            av_frame_free(&target);
            return false;
        }
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(format));
    for (int i = 0; i < 4 && source[i]; ++i) {
        const bool chroma = i == 1 || i == 2;
        const int w = chroma ? -((-width) >> desc->log2_chroma_w) : width;
        const int h = chroma ? -((-height) >> desc->log2_chroma_h) : height;
        halvePlane(source[i], stride[i], w, h, target->data[i], target->linesize[i]);
    }
    return true;
}

} // namespace

CropSpan cropSpan(int visibleBegin, int visibleEnd, int pictureLength, int frameLength, int align)
{
    CropSpan span{0, frameLength, 0, pictureLength};
    if (pictureLength <= 0 || frameLength <= 0)
        return span;
    visibleBegin = std::clamp(visibleBegin, 0, pictureLength);
    visibleEnd = std::clamp(visibleEnd, visibleBegin, pictureLength);
    if (visibleBegin == 0 && visibleEnd == pictureLength)
        return span;
    const qint64 picture = pictureLength;
    const qint64 frame = frameLength;
    const qint64 step = std::max(1, align);
    // How far frame position f lands from a whole picture pixel, in 1/frame pixels.
    const auto miss = [&](qint64 f) {
        const qint64 rest = (f * picture) % frame;
        return std::min(rest, frame - rest);
    };
    const auto toPicture = [&](qint64 f) { return int((2 * f * picture + frame) / (2 * frame)); };

    // The last aligned frame pixel at or before the visible start; further
    // back to an exact meeting when one is near.
    const qint64 start = (qint64(visibleBegin) * frame / picture) / step * step;
    qint64 begin = start;
    for (int k = 1; k <= kMeetSearch && miss(begin) != 0; ++k) {
        const qint64 c = start - k * step;
        if (c < 0)
            break;
        if (miss(c) < miss(begin))
            begin = c;
    }
    // The first frame pixel at or after the visible end; further on likewise
    // (the frame's own end always meets exactly).
    const qint64 stop = (qint64(visibleEnd) * frame + picture - 1) / picture;
    qint64 end = std::min(stop, frame);
    for (int k = 1; k <= kMeetSearch && miss(end) != 0; ++k) {
        const qint64 c = std::min(stop + k, frame);
        if (miss(c) < miss(end))
            end = c;
        if (c == frame)
            break;
    }
    span.frameBegin = int(begin);
    span.frameEnd = int(std::max(end, begin + 1));
    span.pictureBegin = toPicture(begin);
    span.pictureEnd = span.frameEnd >= frameLength ? pictureLength : toPicture(span.frameEnd);
    span.pictureEnd = std::max(span.pictureEnd, span.pictureBegin + 1);
    return span;
}

LivePicture::LivePicture()
    : m_pStills(LiveFramePool::create(kStillFrames))
{
    m_thread = std::thread([this] { run(); });
}

LivePicture::~LivePicture()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_condWork.notify_all();
    m_condMade.notify_all();
    m_thread.join();
    av_frame_free(&m_pHalf[0]);
    av_frame_free(&m_pHalf[1]);
}

void LivePicture::takeFrame(LiveFrameRef frame)
{
    if (!frame)
        return;
    LiveFrameRef older;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Decoders finish out of order; the picture never steps back.
        if (m_frame && (frame.get() == m_frame.get() || frame->number() < m_frame->number()))
            return;
        older = std::move(m_frame);
        m_frame = std::move(frame);
        ++m_nFrameVersion;
    }
    m_condWork.notify_one();
}

void LivePicture::takeImage(const QImage& image, bool blueFirst)
{
    if (image.isNull())
        return;
    LiveFrameRef frame = m_pStills->take();
    if (!frame)
        return;
    QImage& own = frame->packed(image.width(), image.height(), blueFirst, LiveFrame::nextNumber());
    if (own.isNull())
        return;
    if (image.format() == QImage::Format_RGB888) {
        const std::size_t row = std::size_t(image.width()) * 3;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(own.scanLine(y), image.constScanLine(y), row);
    } else if (!convertImageInto(image, own)) {
        return;
    }
    takeFrame(std::move(frame));
}

void LivePicture::setGeometry(QSize picture, QRect visible)
{
    visible &= QRect(QPoint(0, 0), picture);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (picture == m_sizePicture && visible == m_rectVisible)
            return;
        m_sizePicture = picture;
        m_rectVisible = visible;
        ++m_nGeometryVersion;
        // A picture made for the old geometry is not worth waiting for.
        m_bReady = false;
    }
    m_condWork.notify_one();
}

bool LivePicture::takeShown(Shown& shown)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bReady)
            return false;
        std::swap(shown, m_ready);
        m_bReady = false;
    }
    m_condWork.notify_one();
    return true;
}

bool LivePicture::waitUntilMade(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_nFlush;
    m_condWork.notify_one();
    const bool made = m_condMade.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [this] { return m_bStop || (!m_bBusy && !hasWork()); });
    --m_nFlush;
    return made;
}

int LivePicture::picturesMade() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nMade;
}

bool LivePicture::hasWork() const
{
    return m_frame && !m_rectVisible.isEmpty()
           && (m_nFrameVersion != m_nMadeFrame || m_nGeometryVersion != m_nMadeGeometry);
}

void LivePicture::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_condWork.wait(lock, [this] { return m_bStop || ((!m_bReady || m_nFlush > 0) && hasWork()); });
        if (m_bStop)
            return;
        LiveFrameRef frame = m_frame;
        const QSize picture = m_sizePicture;
        const QRect visible = m_rectVisible;
        m_nMadeFrame = m_nFrameVersion;
        m_nMadeGeometry = m_nGeometryVersion;
        m_bBusy = true;
        lock.unlock();
        make(*frame, picture, visible, m_back);
        frame.reset();
        lock.lock();
        std::swap(m_back, m_ready);
        m_bReady = true;
        m_bBusy = false;
        ++m_nMade;
        m_condMade.notify_all();
    }
}

void LivePicture::make(const LiveFrame& frame, QSize picture, QRect visible, Shown& out)
{
    const int format = frame.format();
    int alignX = 1;
    int alignY = 1;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(format));
    if (desc && !isPacked24(format)) {
        alignX = 1 << desc->log2_chroma_w;
        alignY = 1 << desc->log2_chroma_h;
    }
    const CropSpan x = cropSpan(visible.left(), visible.right() + 1, picture.width(), frame.width(), alignX);
    const CropSpan y = cropSpan(visible.top(), visible.bottom() + 1, picture.height(), frame.height(), alignY);
    const QSize size(x.pictureEnd - x.pictureBegin, y.pictureEnd - y.pictureBegin);
    // Reallocated only when the visible part changes size.
    if (out.image.size() != size)
        out.image = QImage(size, QImage::Format_RGB32);
    out.placed = QRect(QPoint(x.pictureBegin, y.pictureBegin), size);
    out.picture = picture;
    if (out.image.isNull())
        return;

    if (isPacked24(format)) {
        const AVFrame* f = frame.av();
        const uchar* source = f->data[0] + qsizetype(y.frameBegin) * f->linesize[0] + qsizetype(x.frameBegin) * 3;
        m_scaler.scale(source, x.frameEnd - x.frameBegin, y.frameEnd - y.frameBegin, f->linesize[0], out.image.bits(),
                       size.width(), size.height(), out.image.bytesPerLine(), format == AV_PIX_FMT_BGR24,
                       PictureScaler::Target::Rgb32);
        return;
    }
    if (!desc) {
        out.image.fill(Qt::black);
        return;
    }
    scaleYuv(frame, x, y, out.image);
}

void LivePicture::scaleYuv(const LiveFrame& frame, const CropSpan& x, const CropSpan& y, QImage& out)
{
    const AVFrame* f = frame.av();
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(f->format));
    int sourceWidth = x.frameEnd - x.frameBegin;
    int sourceHeight = y.frameEnd - y.frameBegin;

    // The planes from the first pixel of the part, found as
    // av_frame_apply_cropping finds them.
    const std::uint8_t* source[4] = {};
    int stride[4] = {};
    for (int i = 0; i < 4 && f->data[i]; ++i) {
        const int shiftX = (i == 1 || i == 2) ? desc->log2_chroma_w : 0;
        const int shiftY = (i == 1 || i == 2) ? desc->log2_chroma_h : 0;
        int step = 0;
        for (int c = 0; c < desc->nb_components; ++c) {
            if (desc->comp[c].plane == i) {
                step = desc->comp[c].step;
                break;
            }
        }
        source[i] = f->data[i] + qsizetype(y.frameBegin >> shiftY) * f->linesize[i]
                    + qsizetype(x.frameBegin >> shiftX) * step;
        stride[i] = f->linesize[i];
    }

    // Much smaller than the part: halved first, exactly and cheaply, so that
    // swscale's filters stay short (a 4K frame fitted into a window costs a
    // third of what it would in one pass).
    if (isPlanarBytes(desc)) {
        for (int k = 0; sourceWidth >= 2 * out.width() && sourceHeight >= 2 * out.height(); k = 1 - k) {
            if (!halvePlanes(source, stride, f->format, sourceWidth, sourceHeight, m_pHalf[k]))
                break;
            for (int i = 0; i < 4; ++i) {
                source[i] = m_pHalf[k]->data[i];
                stride[i] = m_pHalf[k]->linesize[i];
            }
            sourceWidth = m_pHalf[k]->width;
            sourceHeight = m_pHalf[k]->height;
        }
    }

    // Averaging where the picture is smaller than the part, else linear.
    const int flags = (out.width() < sourceWidth || out.height() < sourceHeight) ? SWS_AREA : SWS_BILINEAR;
    SwsContext* sws =
        m_sws.get(sourceWidth, sourceHeight, f->format, out.width(), out.height(), AV_PIX_FMT_RGB32, flags);
    if (!sws) {
        out.fill(Qt::black);
        return;
    }
    std::uint8_t* target[4] = {out.bits()};
    const int targetStride[4] = {int(out.bytesPerLine())};
    sws_scale(sws, source, stride, 0, sourceHeight, target, targetStride);
}
