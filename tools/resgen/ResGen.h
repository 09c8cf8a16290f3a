#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

#include <functional>

// One picture of ":/res/". A picture per size index is drawn once for each of
// 10, 12, ... 20 and named with "%1" replaced by the index.
struct ResPicture
{
    QString name;                                 // relative to "res/", e.g. "btnBG_%1.png"
    bool perSizeIndex = false;
    std::function<QImage(int sizeIndex)> draw;    // sizeIndex is 10 for single pictures
};

class ResGen
{
public:
    static const QList<int>& sizeIndexes();

    // Canvas helpers shared by the drawing files.
    static QImage canvas(int w, int h, QColor fill = Qt::transparent);
    static int scaled(int base, int sizeIndex) { return (base * sizeIndex + 5) / 10; }
    static void begin(QPainter& p, QImage& img);
};

// Each drawing file adds its pictures here; main() calls every one of them.
void addShellPictures(QList<ResPicture>& out);
void addAppPictures(QList<ResPicture>& out);
void addMeasurePictures(QList<ResPicture>& out);
void addPanelPictures(QList<ResPicture>& out);
void addCameraPictures(QList<ResPicture>& out);
void addLinePictures(QList<ResPicture>& out);
void addCapturePictures(QList<ResPicture>& out);
void addStitchPictures(QList<ResPicture>& out);
