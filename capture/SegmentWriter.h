#pragma once

#include <QString>
#include <QtGlobal>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// One recording file: MPEG-4 Part 2 video (tagged 'mp4v') in a fragmented MP4,
// YUV 4:2:0 pictures of a fixed size. Each picture is stamped with the period
// of the file's clock in which it was taken, and lasts until the next one; the
// last one lasts until the period given to close. A fragment is written at
// every key frame, so a file cut short by a crash still plays up to its last
// whole fragment; one the disk refused is cut there when it is closed.
class SegmentWriter
{
public:
    SegmentWriter() = default;
    SegmentWriter(const SegmentWriter&) = delete;
    SegmentWriter& operator=(const SegmentWriter&) = delete;
    // Closes a file still open at the end of its last period written.
    ~SegmentWriter();

    // Creates file (replacing one of that name) for pictures of width x height,
    // periodsPerSecond periods to the second. False, with error(), when the
    // encoder or the file cannot be opened; nothing is left on disk then.
    bool open(const QString& file, int width, int height, int periodsPerSecond);
    bool isOpen() const { return m_pFormat != nullptr; }
    // Encodes picture (YUV 4:2:0 of the open size) at period, which must come
    // after the last one written. The encoder may keep a reference to it: make
    // it writable (av_frame_make_writable) before filling it again. False, with
    // error(), when the file could not take it.
    bool write(AVFrame* picture, qint64 period);
    // The last picture lasts until endPeriod (at least one period); the file
    // is finished and closed. A file given no picture is removed (pictures()
    // says so). False, with error(), when it could not be written or
    // finished: the file then ends at its last whole fragment, so that every
    // picture in it decodes, and one without any is removed.
    bool close(qint64 endPeriod);
    // The system's or the encoder's reason for the last failure.
    QString error() const { return m_strError; }

    // Pictures written since the file was opened.
    int pictures() const { return m_nPictures; }

private:
    bool fail(const char* what, int code);
    // Hands the encoder's packets to the file; the newest one is held back
    // until the next one (or the end) tells how long it lasts.
    bool drainPackets();
    bool writeHeld(qint64 nextPts);
    // Pushes what the muxer gave the file since the last call to disk; its
    // end is then where the file may be cut.
    bool keepWhole();
    void cutToWhole();
    void release();

    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pCodec = nullptr;
    AVStream* m_pStream = nullptr;
    AVPacket* m_pPacket = nullptr;
    AVPacket* m_pHeld = nullptr;
    bool m_bHeld = false;
    qint64 m_nLastPeriod = -1;
    // Bytes of the file on disk: the header's, and the header's and every
    // fragment's written whole.
    qint64 m_nHeaderEnd = 0;
    qint64 m_nWholeEnd = 0;
    int m_nPictures = 0;
    QString m_strFile;
    QString m_strError;
};
