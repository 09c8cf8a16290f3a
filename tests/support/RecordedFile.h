#pragma once

#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

// A recording read back through libavformat and libavcodec, every picture
// decoded: what a player would find in it.
struct RecordedFile
{
    bool opened = false;
    QString codecTag; // e.g. "mp4v"
    int width = 0;
    int height = 0;
    // The stream's nominal rate.
    double fps = 0;
    // Each picture's timestamp, in periods of the file's time base (1/30 s).
    QVector<qint64> periods;
    // The length the container reports (what ffprobe shows), in seconds and
    // in periods: where the last picture ends.
    double seconds = 0;
    qint64 endPeriod = 0;
    // Pictures the decoder made, and packets it refused (an error found in
    // one is a refusal, not hidden).
    int decoded = 0;
    int refused = 0;
    // Whether the file was read to its end without an error (a file cut
    // inside a fragment ends in a partial one), and the packets it holds only
    // in part and pictures decoded with an error.
    bool readToEnd = false;
    int damaged = 0;
    // The first picture, B, G, R.
    cv::Mat first;
};

RecordedFile readRecordedFile(const QString& file);

struct AVFrame;
// A YUV 4:2:0 picture as B, G, R; empty for another format.
cv::Mat pictureToBgr(const AVFrame* picture);
