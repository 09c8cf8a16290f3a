#include "SegmentWriter.h"
#include "DebugLog.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace {

// The quantiser of every picture: the quality the recordings have always had.
constexpr int kQuantiser = 3;
// A key frame, and with it a fragment, every this many pictures.
constexpr int kPicturesPerKeyFrame = 12;

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

} // namespace

SegmentWriter::~SegmentWriter()
{
    if (isOpen())
        close(m_nLastPeriod + 1);
    release();
}

bool SegmentWriter::fail(const char* what, int code)
{
    // The recorder reports it, once, with the file's name.
    m_strError = errorText(code);
    qCDebug(lcZeltora) << "[Video]" << what << m_strFile << m_strError;
    return false;
}

bool SegmentWriter::open(const QString& file, int width, int height, int periodsPerSecond)
{
    release();
    m_strFile = file;
    m_strError.clear();
    m_nLastPeriod = -1;
    m_nPictures = 0;
    m_nHeaderEnd = 0;
    m_nWholeEnd = 0;
    const QByteArray name = file.toUtf8();
    int code = avformat_alloc_output_context2(&m_pFormat, nullptr, "mp4", name.constData());
    if (code < 0 || !m_pFormat) {
        m_pFormat = nullptr;
        return fail("cannot make a muxer for", code < 0 ? code : AVERROR(ENOMEM));
    }
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    m_pCodec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    m_pPacket = av_packet_alloc();
    m_pHeld = av_packet_alloc();
    if (!m_pCodec || !m_pPacket || !m_pHeld) {
        release();
        return fail("no MPEG-4 encoder for", AVERROR_ENCODER_NOT_FOUND);
    }
    m_pCodec->width = width;
    m_pCodec->height = height;
    m_pCodec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_pCodec->time_base = AVRational{1, periodsPerSecond};
    m_pCodec->framerate = AVRational{periodsPerSecond, 1};
    m_pCodec->gop_size = kPicturesPerKeyFrame;
    m_pCodec->max_b_frames = 0;
    m_pCodec->codec_tag = MKTAG('m', 'p', '4', 'v');
    m_pCodec->flags |= AV_CODEC_FLAG_QSCALE;
    m_pCodec->global_quality = FF_QP2LAMBDA * kQuantiser;
    // One thread: the recorder runs beside the live picture, and a picture
    // takes a fraction of a period on one core.
    m_pCodec->thread_count = 1;
    if (m_pFormat->oformat->flags & AVFMT_GLOBALHEADER)
        m_pCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    code = avcodec_open2(m_pCodec, encoder, nullptr);
    if (code < 0) {
        release();
        return fail("cannot open the encoder for", code);
    }
    m_pStream = avformat_new_stream(m_pFormat, nullptr);
    if (!m_pStream) {
        release();
        return fail("cannot add a stream to", AVERROR(ENOMEM));
    }
    m_pStream->time_base = m_pCodec->time_base;
    code = avcodec_parameters_from_context(m_pStream->codecpar, m_pCodec);
    if (code < 0) {
        release();
        return fail("cannot describe the stream of", code);
    }
    m_pStream->codecpar->codec_tag = MKTAG('m', 'p', '4', 'v');
    code = avio_open(&m_pFormat->pb, name.constData(), AVIO_FLAG_WRITE);
    if (code < 0) {
        release();
        return fail("cannot open", code);
    }
    // Fragments from the start: what was written stays readable when the
    // file is never finished.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    code = avformat_write_header(m_pFormat, &options);
    av_dict_free(&options);
    if (code < 0) {
        release();
        QFile::remove(file);
        return fail("cannot start", code);
    }
    if (!keepWhole()) {
        release();
        QFile::remove(file);
        return false;
    }
    m_nHeaderEnd = m_nWholeEnd;
    return true;
}

bool SegmentWriter::write(AVFrame* picture, qint64 period)
{
    if (!isOpen() || !picture || period <= m_nLastPeriod)
        return false;
    picture->pts = period;
    picture->pict_type = AV_PICTURE_TYPE_NONE;
    const int code = avcodec_send_frame(m_pCodec, picture);
    if (code < 0)
        return fail("cannot encode a picture of", code);
    m_nLastPeriod = period;
    ++m_nPictures;
    return drainPackets();
}

bool SegmentWriter::drainPackets()
{
    for (;;) {
        const int code = avcodec_receive_packet(m_pCodec, m_pPacket);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0)
            return fail("cannot encode a picture of", code);
        if (m_bHeld && !writeHeld(m_pPacket->pts)) {
            av_packet_unref(m_pPacket);
            return false;
        }
        std::swap(m_pPacket, m_pHeld);
        m_bHeld = true;
    }
}

bool SegmentWriter::writeHeld(qint64 nextPts)
{
    m_bHeld = false;
    m_pHeld->duration = qMax<qint64>(1, nextPts - m_pHeld->pts);
    m_pHeld->stream_index = m_pStream->index;
    av_packet_rescale_ts(m_pHeld, m_pCodec->time_base, m_pStream->time_base);
    const int code = av_write_frame(m_pFormat, m_pHeld);
    av_packet_unref(m_pHeld);
    if (code < 0)
        return fail("cannot write to", code);
    return keepWhole();
}

bool SegmentWriter::keepWhole()
{
    // The muxer hands the file a fragment at once, as the key frame after it
    // comes: anything new here is a whole fragment (or the header).
    AVIOContext* file = m_pFormat->pb;
    if (avio_tell(file) == m_nWholeEnd)
        return true;
    avio_flush(file);
    if (file->error < 0)
        return fail("cannot write to", file->error);
    m_nWholeEnd = avio_tell(file);
    return true;
}

void SegmentWriter::cutToWhole()
{
    // What the disk took of a fragment after the last whole one would not
    // decode. A file without a whole fragment holds no picture at all.
    if (m_nWholeEnd <= m_nHeaderEnd) {
        QFile::remove(m_strFile);
        return;
    }
    if (QFileInfo(m_strFile).size() > m_nWholeEnd && !QFile::resize(m_strFile, m_nWholeEnd))
        qWarning() << "[Video] cannot cut" << m_strFile << "at its last whole fragment";
}

bool SegmentWriter::close(qint64 endPeriod)
{
    if (!isOpen())
        return false;
    bool ok = m_strError.isEmpty();
    if (ok) {
        // The encoder's last packets, then the last picture's length.
        const int code = avcodec_send_frame(m_pCodec, nullptr);
        ok = code >= 0 ? drainPackets() : fail("cannot finish the pictures of", code);
    }
    if (ok && m_bHeld)
        ok = writeHeld(qMax(endPeriod, m_nLastPeriod + 1));
    // The last fragment on its own, before the index after it.
    if (ok) {
        const int code = av_write_frame(m_pFormat, nullptr);
        ok = code >= 0 ? keepWhole() : fail("cannot write to", code);
    }
    if (ok) {
        const int code = av_write_trailer(m_pFormat);
        if (code < 0)
            ok = fail("cannot finish", code);
    }
    if (m_pFormat->pb) {
        // What the file system says last: a full disk can show only here.
        avio_flush(m_pFormat->pb);
        const int pending = m_pFormat->pb->error;
        const int code = avio_closep(&m_pFormat->pb);
        if (ok && (pending < 0 || code < 0))
            ok = fail("cannot write to", pending < 0 ? pending : code);
    }
    release();
    if (m_nPictures == 0)
        // A header alone plays as nothing: no file rather than one that looks
        // like a recording.
        QFile::remove(m_strFile);
    else if (!ok)
        cutToWhole();
    return ok;
}

void SegmentWriter::release()
{
    if (m_pFormat) {
        if (m_pFormat->pb)
            avio_closep(&m_pFormat->pb);
        avformat_free_context(m_pFormat);
        m_pFormat = nullptr;
    }
    m_pStream = nullptr;
    avcodec_free_context(&m_pCodec);
    av_packet_free(&m_pPacket);
    av_packet_free(&m_pHeld);
    m_bHeld = false;
}
