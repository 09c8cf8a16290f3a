#pragma once

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QSize>
#include <QString>

// Answers what an image file is without decoding it: its format from the
// signature bytes, its size in bytes, its pixel dimensions from the format's
// header, its modification date and its title. Files are named by file URLs;
// every method also works through QMetaObject::invokeMethod. Each step writes
// short debug lines; the signature bytes are printed on the standard output.
class ImageInfo : public QObject
{
    Q_OBJECT

public:
    explicit ImageInfo(QObject* parent = nullptr);

    // "BMP", "JPG", "GIF", "PNG" or "NA".
    Q_INVOKABLE QString getImageFormat(QString imageUrl);
    // Bytes as decimal text; "0" when the file cannot be read.
    Q_INVOKABLE QString getImageSize(QString imageUrl);
    // From the header; (-1, -1) for no file or another format, (0, 0) when the
    // reader cannot open it. Only a baseline JPEG frame header gives JPEG sizes.
    Q_INVOKABLE QSize getImageDimension(QString imageUrl);
    Q_INVOKABLE QDate getImageDate(QString imageUrl);
    // The file name up to its first dot.
    Q_INVOKABLE QString getImageTitle(QString imageUrl);

    enum Format { Bmp = 0, Jpeg = 1, Gif = 2, Png = 3, Unknown = 4 };

private:
    int detectFormat(const QByteArray& path);
    QSize bmpDimension(const QByteArray& path);
    QSize jpegDimension(const QByteArray& path);
    QSize pngDimension(const QByteArray& path);
    QSize gifDimension(const QByteArray& path);
};
