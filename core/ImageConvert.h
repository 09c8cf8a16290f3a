#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Every conversion and smooth scaling of a picture goes through here, never
// through QImage::convertToFormat, convertTo or scaled(..., Qt::SmoothTransformation)
// (nor a writer or QPixmap::fromImage left to convert). Qt 5.15 cuts those of
// any picture past 64 KiB into slices for its global thread pool and waits for
// them on a QSemaphore on the caller's stack. In Debian 12's Qt 5.15.8
// QSemaphore::release adds the token before it clears the waiter bit of the
// same word: a pool thread preempted between the two clears a bit of a stack
// frame that has meanwhile been reused ("*** stack smashing detected ***").
// So nothing here hands work to Qt's pool: Qt converts bands of at most
// 64 KiB on the calling thread, and OpenCV scales.

// The picture in format, with Qt's own pixel conversion; the picture itself
// when it has the format. Not for palette or one-bit targets (Qt builds those
// from the whole picture, on the calling thread).
QImage convertedImage(const QImage& picture, QImage::Format format);
// The same into target, which already has the picture's size and the format
// wanted: nothing allocated but a band at a time. False when it does not fit.
bool convertImageInto(const QImage& picture, QImage& target);

// The picture at size: averaged over the pixels each one covers when it
// shrinks, interpolated linearly when it grows. Grey, RGB888, BGR888 and
// opaque or premultiplied four-byte pictures keep their format; others come as
// RGB32, or ARGB32 premultiplied when they have alpha (as QImage::scaled
// gives them).
QImage smoothScaledImage(const QImage& picture, QSize size);
// The same to width, the height in proportion (as QImage::scaledToWidth).
QImage smoothScaledToWidth(const QImage& picture, int width);

// The picture as QPixmap keeps it on a 24- or 32-bit screen: RGB32, or ARGB32
// premultiplied when it has alpha. QPixmap::fromImage has nothing to convert.
QImage pixmapReady(const QImage& picture);

// The picture in a format that Qt's writer of fileFormat ("bmp", "tiff", ...)
// takes without converting it (the file is the same); the picture itself
// when the writer takes it as it is.
QImage writableImage(const QImage& picture, const QByteArray& fileFormat);
