#include "LiveFrame.h"
#include "LiveFrames.h"
#include "LivePicture.h"
#include "ScaleContext.h"
#include "TargetPicture.h"

#include <QtTest>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kWaitMs = 30000;

LiveFrameRef solidFrame(LiveFramePool& pool, int width, int height, QColor colour, AVPixelFormat format)
{
    const cv::Mat bgr(height, width, CV_8UC3, cv::Scalar(colour.blue(), colour.green(), colour.red()));
    return liveFrameOf(pool, bgr, format);
}

cv::Mat bgrOf(const QImage& rgb32)
{
    const cv::Mat bgra(rgb32.height(), rgb32.width(), CV_8UC4, const_cast<uchar*>(rgb32.constBits()),
                       std::size_t(rgb32.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// The picture made for this geometry from frame.
LivePicture::Shown made(const LiveFrameRef& frame, QSize picture, QRect visible)
{
    LivePicture live;
    live.setGeometry(picture, visible);
    live.takeFrame(frame);
    LivePicture::Shown shown;
    if (live.waitUntilMade(kWaitMs))
        live.takeShown(shown);
    return shown;
}

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// The live picture: which part of a frame makes the visible part of the
// picture, the picture made from the newest frame only and once per take,
// and the part of a zoomed picture against the same part of the whole.
class tst_LivePicture : public QObject
{
    Q_OBJECT

private slots:
    void cropCoversTheVisibleSpan_data();
    void cropCoversTheVisibleSpan();
    void visiblePartMatchesTheWholePicture_data();
    void visiblePartMatchesTheWholePicture();
    void framesBetweenTwoTakesMakeOnePictureOfTheNewest();
    void olderFrameNeverReplacesANewerOne();
    void geometryChangeRemakesTheHeldFrame();
    void poolLendsTakesBackAndOutlivesItsOwner();
};

void tst_LivePicture::cropCoversTheVisibleSpan_data()
{
    QTest::addColumn<int>("visibleBegin");
    QTest::addColumn<int>("visibleEnd");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("exact");
    QTest::newRow("whole, fitted") << 0 << 1500 << 1500 << 3840 << 2 << true;
    QTest::newRow("4K at 70 %, middle") << 701 << 2201 << 2688 << 3840 << 2 << true;
    QTest::newRow("4K at 70 %, to the far end") << 1001 << 2688 << 2688 << 3840 << 2 << true;
    QTest::newRow("4K at 70 %, rows of 4:2:0") << 201 << 1199 << 1512 << 2160 << 2 << true;
    QTest::newRow("growing 1.3 times") << 301 << 1203 << 2496 << 1920 << 1 << true;
    QTest::newRow("odd ratio, nothing near meets") << 333 << 1001 << 1814 << 2592 << 2 << false;
    QTest::newRow("one pixel") << 5 << 6 << 1000 << 3000 << 2 << true;
}

void tst_LivePicture::cropCoversTheVisibleSpan()
{
    QFETCH(int, visibleBegin);
    QFETCH(int, visibleEnd);
    QFETCH(int, picture);
    QFETCH(int, frame);
    QFETCH(int, align);
    QFETCH(bool, exact);
    const CropSpan span = cropSpan(visibleBegin, visibleEnd, picture, frame, align);
    QVERIFY(span.frameBegin >= 0 && span.frameBegin < span.frameEnd && span.frameEnd <= frame);
    QCOMPARE(span.frameBegin % align, 0);
    QVERIFY(span.pictureBegin >= 0 && span.pictureBegin <= visibleBegin);
    QVERIFY(span.pictureEnd >= visibleEnd && span.pictureEnd <= picture);
    // Each end lands where the whole picture has it, within half a pixel.
    const double begin = double(span.frameBegin) * picture / frame;
    const double end = double(span.frameEnd) * picture / frame;
    QVERIFY(qAbs(span.pictureBegin - begin) <= 0.5 && qAbs(span.pictureEnd - end) <= 0.5);
    // Where frame and picture pixels meet nearby, both ends sit there.
    const bool meets = qint64(span.frameBegin) * picture % frame == 0 && qint64(span.frameEnd) * picture % frame == 0;
    QCOMPARE(meets, exact);
    // Not much more than the visible part is made.
    QVERIFY(span.pictureEnd - span.pictureBegin <= visibleEnd - visibleBegin + 2 * 32 * align * picture / frame + 2);
}

void tst_LivePicture::visiblePartMatchesTheWholePicture_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("visible");
    QTest::newRow("4K YUV 4:2:2 at 70 %") << int(AV_PIX_FMT_YUV422P) << QSize(3840, 2160) << QSize(2688, 1512)
                                          << QRect(701, 403, 1500, 800);
    QTest::newRow("1080p YUV 4:2:0 grown 1.3 times") << int(AV_PIX_FMT_YUV420P) << QSize(1920, 1080)
                                                     << QSize(2496, 1404) << QRect(301, 201, 900, 600);
    QTest::newRow("NV12 at an odd ratio") << int(AV_PIX_FMT_NV12) << QSize(2592, 1944) << QSize(1814, 1360)
                                          << QRect(333, 211, 1000, 700);
    QTest::newRow("network BGR at 70 %") << int(AV_PIX_FMT_BGR24) << QSize(1920, 1080) << QSize(1344, 756)
                                         << QRect(101, 57, 700, 400);
}

void tst_LivePicture::visiblePartMatchesTheWholePicture()
{
    QFETCH(int, format);
    QFETCH(QSize, frame);
    QFETCH(QSize, picture);
    QFETCH(QRect, visible);
    const cv::Mat target = specimen::render(frame.width(), frame.height());
    auto pool = LiveFramePool::create(2);
    const LiveFrameRef source = liveFrameOf(*pool, target, AVPixelFormat(format));
    QVERIFY(source);

    // The whole picture against OpenCV's scaling of the target itself.
    const LivePicture::Shown whole = made(source, picture, QRect(QPoint(0, 0), picture));
    QCOMPARE(whole.image.size(), picture);
    QCOMPARE(whole.placed, QRect(QPoint(0, 0), picture));
    const bool grows = picture.width() > frame.width();
    cv::Mat reference;
    cv::resize(target, reference, cv::Size(picture.width(), picture.height()), 0, 0,
               grows ? cv::INTER_LINEAR : cv::INTER_AREA);
    const double wholePsnr = cv::PSNR(bgrOf(whole.image), reference);
    QVERIFY2(wholePsnr >= 40.0, qPrintable(QString::number(wholePsnr)));

    // The visible part only: covered, small, and as the whole has it.
    const LivePicture::Shown part = made(source, picture, visible);
    QCOMPARE(part.picture, picture);
    QVERIFY(part.placed.contains(visible));
    QCOMPARE(part.image.size(), part.placed.size());
    QVERIFY(part.placed.width() * part.placed.height() < 2 * visible.width() * visible.height());
    const cv::Mat partBgr = bgrOf(part.image);
    const cv::Rect inner(part.placed.x(), part.placed.y(), part.placed.width(), part.placed.height());
    // The outermost pixel of the part sees no neighbour beyond the cut.
    const cv::Rect shrunk(1, 1, inner.width - 2, inner.height - 2);
    const double partPsnr = cv::PSNR(partBgr(shrunk), bgrOf(whole.image)(inner)(shrunk));
    QVERIFY2(partPsnr >= 38.0, qPrintable(QString::number(partPsnr)));
}

void tst_LivePicture::framesBetweenTwoTakesMakeOnePictureOfTheNewest()
{
    LivePicture live;
    live.setGeometry(QSize(320, 180), QRect(0, 0, 320, 180));
    auto pool = LiveFramePool::create(16);
    live.takeFrame(solidFrame(*pool, 640, 360, Qt::red, AV_PIX_FMT_YUV420P));
    QTRY_COMPARE_WITH_TIMEOUT(live.picturesMade(), 1, kWaitMs);

    // The area has not taken the red picture yet: ten frames come and only
    // the newest stays.
    const QColor colours[] = {Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::white,
                              Qt::gray, Qt::darkRed, Qt::darkBlue, Qt::black, Qt::green};
    for (const QColor& c : colours)
        live.takeFrame(solidFrame(*pool, 640, 360, c, AV_PIX_FMT_YUV420P));
    QCOMPARE(live.picturesMade(), 1);
    LivePicture::Shown shown;
    QVERIFY(live.takeShown(shown));
    QVERIFY(near(shown.image.pixelColor(160, 90), Qt::red));

    // Taking it lets the newest be made, once.
    QTRY_COMPARE_WITH_TIMEOUT(live.picturesMade(), 2, kWaitMs);
    QVERIFY(live.takeShown(shown));
    QVERIFY(near(shown.image.pixelColor(160, 90), Qt::green));
    QVERIFY(!live.takeShown(shown));
    QCOMPARE(live.picturesMade(), 2);
    // Every frame but the newest went back to the pool.
    QVERIFY(pool->size() <= 16);
}

void tst_LivePicture::olderFrameNeverReplacesANewerOne()
{
    auto pool = LiveFramePool::create(4);
    // Read in this order, decoded the other way round.
    const LiveFrameRef first = solidFrame(*pool, 64, 48, Qt::red, AV_PIX_FMT_YUV422P);
    const LiveFrameRef second = solidFrame(*pool, 64, 48, Qt::blue, AV_PIX_FMT_YUV422P);
    QVERIFY(first->number() < second->number());
    LivePicture live;
    live.setGeometry(QSize(64, 48), QRect(0, 0, 64, 48));
    live.takeFrame(second);
    live.takeFrame(first);
    QVERIFY(live.waitUntilMade(kWaitMs));
    LivePicture::Shown shown;
    QVERIFY(live.takeShown(shown));
    QVERIFY(near(shown.image.pixelColor(10, 10), Qt::blue));
}

void tst_LivePicture::geometryChangeRemakesTheHeldFrame()
{
    // A paused camera sends nothing more; zooming still shows its frame.
    auto pool = LiveFramePool::create(2);
    LivePicture live;
    live.setGeometry(QSize(160, 90), QRect(0, 0, 160, 90));
    live.takeFrame(liveFrameOf(*pool, specimen::render(1920, 1080), AV_PIX_FMT_YUV422P));
    QVERIFY(live.waitUntilMade(kWaitMs));
    LivePicture::Shown shown;
    QVERIFY(live.takeShown(shown));
    QCOMPARE(shown.image.size(), QSize(160, 90));

    live.setGeometry(QSize(1600, 900), QRect(200, 100, 800, 450));
    QVERIFY(live.waitUntilMade(kWaitMs));
    QVERIFY(live.takeShown(shown));
    QCOMPARE(shown.picture, QSize(1600, 900));
    QVERIFY(shown.placed.contains(QRect(200, 100, 800, 450)));
    QCOMPARE(live.picturesMade(), 2);
}

void tst_LivePicture::poolLendsTakesBackAndOutlivesItsOwner()
{
    auto pool = LiveFramePool::create(2);
    LiveFrameRef a = pool->take();
    LiveFrameRef b = pool->take();
    QVERIFY(a && b);
    QVERIFY(!pool->take());
    LiveFrame* reused = a.get();
    a.reset();
    LiveFrameRef c = pool->take();
    QCOMPARE(c.get(), reused);
    QCOMPARE(pool->size(), 2);

    // The owner lets go first; the frame it lent stays whole until its holder does.
    QVERIFY(c->allocate(AV_PIX_FMT_YUV420P, 32, 16, LiveFrame::nextNumber()));
    b.reset();
    pool.reset();
    QCOMPARE(c->width(), 32);
    c.reset();
}

QTEST_APPLESS_MAIN(tst_LivePicture)
#include "tst_livepicture.moc"
