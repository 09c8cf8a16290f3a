#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QThread>

#include <opencv2/core.hpp>

#include <memory>

// One snapshot of a USB camera: a one-shot worker made per request that
// stamps, sizes and writes the picture with its thumbnail and history entry,
// or hands it to the overlay relay or to the composition panels. It deletes
// itself when done, so the frame path never waits for encoding or disk.
class ThreaSaveImg : public QThread
{
    Q_OBJECT

public:
    explicit ThreaSaveImg(QObject* parent = nullptr);
    ~ThreaSaveImg() override;

    // Stores the request; copies the hub's image type and gain map now, so later
    // changes of either don't reach a writer already made.
    void setSaveInfo(const QString& path, int type, bool autoName, bool timeSign, const QColor& colour, int timePos,
                     int imgSize, const QString& cameraType);
    // Copies the frame (tightly packed RGB888 rows) and starts the thread.
    void startWithFrame(const uchar* rgb888, int width, int height);

    // The pure steps, shared with the tests.
    static QRect stampRect(const QSize& frame, const QSize& text, int timePos);
    static QSize outputSize(const QString& cameraType, const QSize& frame, int imgSize);
    static void applyStitchGain(QImage& frame, const cv::Mat& gain);

protected:
    void run() override;

private:
    void stamp(QImage& image) const;
    void writeFinal(QImage& image);
    // A hand-over picture (types 2, 8, 9) that could not be made: an export's
    // goes back to it through the hub, any other shows the "Error" box.
    void snapFailed(const QString& reason);

    std::unique_ptr<QImage> m_pImage;
    QString m_strPath;
    int m_nType = 0;
    bool m_bAutoName = true;
    bool m_bTimeSign = false;
    QColor m_colorTime;
    int m_nTimePos = 0;
    int m_nImgSize = 0;
    QString m_strCameraType;
    QString m_strImgType;
};
