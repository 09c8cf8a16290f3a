/*
 * Reads a recording back the way a player would. It opens the container, picks its best video
 * stream, decodes every packet of that stream and tallies timestamps, refusals and damage into a
 * RecordedFile. The first decoded picture becomes B, G, R through pictureToBgr, which copies the
 * three planes of a YUV 4:2:0 frame into one contiguous I420 buffer for OpenCV.
 */
#include "RecordedFile.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

// Through a plain I420 copy of its planes.
cv::Mat pictureToBgr(const AVFrame* frame)
{
    if (!frame || frame->format != AV_PIX_FMT_YUV420P)
        return cv::Mat();
    const int w = frame->width;
    const int h = frame->height;
    // I420 stacks Y (h rows of w bytes) and then U and V (h/2 rows of w/2 bytes each), so h*3/2
    // rows of w bytes hold all three; for example, 640x480 gives 720 rows.
    cv::Mat i420(h * 3 / 2, w, CV_8UC1);
    uchar* out = i420.data;
    // The copy goes row by row because a plane's linesize can be larger than its visible width.
    for (int y = 0; y < h; ++y, out += w)
        std::memcpy(out, frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], std::size_t(w));
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < h / 2; ++y, out += w / 2)
            std::memcpy(out, frame->data[plane] + std::ptrdiff_t(y) * frame->linesize[plane], std::size_t(w / 2));
    }
    cv::Mat bgr;
    cv::cvtColor(i420, bgr, cv::COLOR_YUV2BGR_I420);
    return bgr;
}

RecordedFile readRecordedFile(const QString& file)
{
    RecordedFile r;
    AVFormatContext* format = nullptr;
    const QByteArray name = file.toUtf8();
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return r;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Every exit frees everything here and returns r as filled so far, so an early failure still
    // hands back what was learned up to that point.
    const auto done = [&] {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        return r;
    };
    if (avformat_find_stream_info(format, nullptr) < 0)
        return done();
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return done();
    const AVStream* stream = format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0)
        return done();
    // A damaged picture fails, rather than showing concealed.
    codec->err_recognition |= AV_EF_EXPLODE;
    if (avcodec_open2(codec, decoder, nullptr) < 0)
        return done();
    // From here on the decoder is open, and later problems show only in the counters.
    r.opened = true;
    char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
    av_fourcc_make_string(tag, stream->codecpar->codec_tag);
    r.codecTag = QString::fromLatin1(tag);
    r.width = stream->codecpar->width;
    r.height = stream->codecpar->height;
    r.fps = av_q2d(stream->r_frame_rate);
    if (format->duration != AV_NOPTS_VALUE) {
        r.seconds = double(format->duration) / AV_TIME_BASE;
        // The length is converted to periods of 1/30 s; for example, 2.5 s gives 75.
        r.endPeriod = qRound64(r.seconds * 30);
    }
    const AVRational period{1, 30};
    // Drains every picture the decoder has ready. EAGAIN means it wants another packet and EOF
    // means it has been flushed; any other error counts as one refusal and ends the drain.
    const auto receive = [&] {
        for (;;) {
            const int code = avcodec_receive_frame(codec, frame);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return;
            if (code < 0) {
                ++r.refused;
                return;
            }
            if ((frame->flags & AV_FRAME_FLAG_CORRUPT) || frame->decode_error_flags)
                ++r.damaged;
            // Because of the post-increment, only the picture that takes decoded from 0 to 1 is
            // kept as first.
            if (r.decoded++ == 0)
                r.first = pictureToBgr(frame);
            av_frame_unref(frame);
        }
    };
    int read = 0;
    while ((read = av_read_frame(format, packet)) >= 0) {
        if (packet->stream_index == index) {
            // The timestamp is rescaled from the stream's time base to thirtieths of a second; for
            // example, pts 3000 at 1/90000 gives 1.
            const qint64 at = av_rescale_q(packet->pts, stream->time_base, period);
            r.periods << at;
            if (packet->flags & AV_PKT_FLAG_CORRUPT)
                ++r.damaged;
            if (avcodec_send_packet(codec, packet) < 0)
                ++r.refused;
            receive();
        }
        av_packet_unref(packet);
    }
    // Any negative return other than end of file means reading stopped on an error, such as a file
    // cut short.
    r.readToEnd = read == AVERROR_EOF;
    // A null packet puts the decoder into draining, so the pictures it still holds come out in the
    // final receive.
    avcodec_send_packet(codec, nullptr);
    receive();
    return done();
}
