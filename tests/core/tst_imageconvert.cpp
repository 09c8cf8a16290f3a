/*
 * Compares the program's picture conversion, smooth scaling, pixmap and file-saving helpers with
 * what Qt's own QImage, QPixmap and QImageWriter make from the same picture. Each test builds a
 * specimen and makes Qt's result first. It then reads poolwaits::count() on both sides of the
 * helper call and, if the count changed, fails with the text of the waits recorded. Conversions,
 * pixmaps and saved files must match Qt exactly, while smooth scaling may differ only by rounding.
 * initTestCase first shows that Qt's own large operations do register waits.
 */
#include "ImageConvert.h"
#include "ImageFiles.h"
#include "PoolWaits.h"
#include "TestDataFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPixmap>
#include <QtTest>

#include <cstring>
#include <functional>

namespace {

// Gradients, a disc, one-pixel lines and an alpha ramp: every pixel and
// channel differs from its neighbours somewhere.
QImage specimen(QSize size, QImage::Format format)
{
    QImage argb(size, QImage::Format_ARGB32);
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y) {
        // Rows are written as 32-bit QRgb values, the layout of Format_ARGB32.
        auto* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dy = y - h / 2;
            // The disc sits at the picture's centre, with a radius of a quarter of the height.
            const bool disc = dx * dx + dy * dy < (h / 4) * (h / 4);
            // Lines every 17 columns and 23 rows give one-pixel edges, where a pixel shifted by a
            // conversion or scaling shows at once.
            const bool line = x % 17 == 0 || y % 23 == 0;
            const int r = line ? 16 : disc ? 240 : x * 255 / w;
            const int g = line ? 16 : disc ? 40 : y * 255 / h;
            const int b = line ? 16 : disc ? 200 : (x + y) * 255 / (w + h);
            // Alpha grows from 64 at the left edge to 254 in the last column, so premultiplying
            // changes colours across the whole width.
            row[x] = qRgba(r, g, b, 64 + (x * 191 / w));
        }
    }
    // A resolution and a text key are set so the tests can check that the helpers carry them over.
    argb.setDotsPerMeterX(12401);
    argb.setDotsPerMeterY(9001);
    argb.setText(QStringLiteral("Note"), QStringLiteral("kept"));
    // Made with Qt's own conversion: the fixture is not what is measured.
    return argb.convertToFormat(format);
}

// Returns the pool waits made while work runs, as the difference of the counter before and after.
int waitsDuring(const std::function<void()>& work)
{
    const int before = poolwaits::count();
    work();
    return poolwaits::count() - before;
}

// Text that poolwaits::trace gives for the waits since the count stood at before, shown as a
// failure message.
QString firstWaitSince(int before) { return QString::fromStdString(poolwaits::trace(before)); }

// The largest difference of a channel between two pictures of one size, and
// the mean one, both read as ARGB (premultiplied alpha taken back out).
void compare(const QImage& a, const QImage& b, int& largest, double& mean)
{
    // Both sides go through convertedImage to plain ARGB32, so premultiplied pictures compare by
    // straight colour; rows are read with a's size, so b must be at least as large.
    const QImage ia = convertedImage(a, QImage::Format_ARGB32);
    const QImage ib = convertedImage(b, QImage::Format_ARGB32);
    largest = 0;
    double sum = 0;
    for (int y = 0; y < ia.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(ia.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(ib.constScanLine(y));
        for (int x = 0; x < ia.width(); ++x) {
            // Alpha is left out; only the red, green and blue differences count.
            const int d[] = {qAbs(qRed(ra[x]) - qRed(rb[x])), qAbs(qGreen(ra[x]) - qGreen(rb[x])),
                             qAbs(qBlue(ra[x]) - qBlue(rb[x]))};
            for (int c : d) {
                largest = std::max(largest, c);
                sum += c;
            }
        }
    }
    mean = sum / (3.0 * ia.width() * ia.height());
}

QByteArray encoded(const QImage& picture, const QByteArray& fileFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, fileFormat);
    // An empty array marks a failed write, and the test checks for it before comparing files.
    return writer.write(picture) ? bytes : QByteArray();
}

} // namespace

// Lets QImage::Format serve as a QTest data column and as a QFETCH type.
Q_DECLARE_METATYPE(QImage::Format)

// The program's picture conversions and smooth scaling: Qt's own pixels (or,
// scaled, close to Qt's), and never a wait on Qt's thread pool, counted by
// the test program's own QSemaphore::acquire in front of QtCore's.
class tst_ImageConvert : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void convertsAsQtDoes_data();
    void convertsAsQtDoes();
    void convertsIntoAPictureItIsGiven();
    void scalesCloseToQt_data();
    void scalesCloseToQt();
    void scalesToWidthAsQtSizesIt();
    void pixmapsTakeThePictureAsItIs_data();
    void pixmapsTakeThePictureAsItIs();
    void savedFilesAreQtsOwnWithoutItsPool_data();
    void savedFilesAreQtsOwnWithoutItsPool();
};

void tst_ImageConvert::initTestCase()
{
    // The count would mean nothing if Qt's own pool work went unseen.
    QVERIFY(poolwaits::inEffect());
    // The checks need Qt's own conversion and smooth scaling of this 1000 x 700 picture each to
    // register at least one wait.
    const QImage big = specimen(QSize(1000, 700), QImage::Format_RGB32);
    QVERIFY(waitsDuring([&] { (void)big.convertToFormat(QImage::Format_RGB888); }) > 0);
    QVERIFY(waitsDuring([&] { (void)big.scaled(500, 350, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); }) > 0);
}

void tst_ImageConvert::convertsAsQtDoes_data()
{
    QTest::addColumn<QImage::Format>("from");
    QTest::addColumn<QImage::Format>("to");
    QTest::addColumn<QSize>("size");
    // 1366 RGB888 pixels take 4098 bytes, which QImage pads to a multiple of 4 per row.
    QTest::newRow("RGB32 to RGB888, padded rows") << QImage::Format_RGB32 << QImage::Format_RGB888 << QSize(1366, 771);
    QTest::newRow("ARGB32 to RGB888") << QImage::Format_ARGB32 << QImage::Format_RGB888 << QSize(1366, 771);
    QTest::newRow("premultiplied to RGB32") << QImage::Format_ARGB32_Premultiplied << QImage::Format_RGB32
                                            << QSize(1280, 720);
    QTest::newRow("ARGB32 to premultiplied") << QImage::Format_ARGB32 << QImage::Format_ARGB32_Premultiplied
                                             << QSize(1280, 720);
    QTest::newRow("RGB888 to grey") << QImage::Format_RGB888 << QImage::Format_Grayscale8 << QSize(1921, 1081);
    QTest::newRow("BGR888 to RGB32") << QImage::Format_BGR888 << QImage::Format_RGB32 << QSize(1920, 1080);
    QTest::newRow("grey to RGB888") << QImage::Format_Grayscale8 << QImage::Format_RGB888 << QSize(2000, 1500);
    QTest::newRow("palette to RGB888") << QImage::Format_Indexed8 << QImage::Format_RGB888 << QSize(1500, 1000);
    QTest::newRow("one bit to RGB32") << QImage::Format_Mono << QImage::Format_RGB32 << QSize(1501, 1000);
    QTest::newRow("rows wider than a band") << QImage::Format_RGB32 << QImage::Format_RGB888 << QSize(40000, 5);
}

void tst_ImageConvert::convertsAsQtDoes()
{
    QFETCH(QImage::Format, from);
    QFETCH(QImage::Format, to);
    QFETCH(QSize, size);
    const QImage picture = specimen(size, from);
    // Qt's result is made before the count is read, so Qt's own pool waits are not counted against
    // the helper.
    const QImage expected = picture.convertToFormat(to);

    QImage converted;
    const int before = poolwaits::count();
    // Only the helper call lies between the two readings of the count.
    converted = convertedImage(picture, to);
    QVERIFY2(poolwaits::count() == before, qPrintable(firstWaitSince(before)));

    QCOMPARE(converted.format(), to);
    QCOMPARE(converted.size(), size);
    // Only pixel bytes are compared, width * depth / 8 per row, for example 1366 * 24 / 8 = 4098
    // bytes of a padded row, because padding bytes may differ.
    const std::size_t bytes = std::size_t(expected.width()) * std::size_t(expected.depth()) / 8;
    for (int y = 0; y < size.height(); ++y)
        QVERIFY2(std::memcmp(converted.constScanLine(y), expected.constScanLine(y), bytes) == 0,
                 qPrintable(QStringLiteral("row %1").arg(y)));
    // Resolution and text must come through the conversion.
    QCOMPARE(converted.dotsPerMeterX(), 12401);
    QCOMPARE(converted.dotsPerMeterY(), 9001);
    QCOMPARE(converted.text(QStringLiteral("Note")), QStringLiteral("kept"));
    // A picture already in the format is the same picture, not a copy.
    QCOMPARE(convertedImage(converted, to).constBits(), converted.constBits());
}

void tst_ImageConvert::convertsIntoAPictureItIsGiven()
{
    const QImage picture = specimen(QSize(1366, 771), QImage::Format_RGB32);
    QImage target(picture.size(), QImage::Format_RGB888);
    const uchar* bits = target.constBits();
    const int before = poolwaits::count();
    // The helper fills the given RGB888 picture of the same size and reports success.
    QVERIFY(convertImageInto(picture, target));
    QVERIFY2(poolwaits::count() == before, qPrintable(firstWaitSince(before)));
    // Filled where it was: a frame's buffer stays the frame's.
    QCOMPARE(target.constBits(), bits);
    QCOMPARE(target, picture.convertToFormat(QImage::Format_RGB888));

    QImage other(QSize(1366, 770), QImage::Format_RGB888);
    // A target one row short is refused.
    QVERIFY(!convertImageInto(picture, other));
}

void tst_ImageConvert::scalesCloseToQt_data()
{
    QTest::addColumn<QImage::Format>("from");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("scaled");
    QTest::addColumn<QImage::Format>("format");
    // A 4K snapshot at 1080p and the other way, a picture area's odd sizes,
    // a stitching frame at half width.
    QTest::newRow("RGB888 halved") << QImage::Format_RGB888 << QSize(3840, 2160) << QSize(1920, 1080)
                                   << QImage::Format_RGB888;
    QTest::newRow("RGB888 doubled") << QImage::Format_RGB888 << QSize(1920, 1080) << QSize(3840, 2160)
                                    << QImage::Format_RGB888;
    QTest::newRow("RGB32 to an odd size") << QImage::Format_RGB32 << QSize(1366, 771) << QSize(1001, 603)
                                          << QImage::Format_RGB32;
    QTest::newRow("RGB32 grown oddly") << QImage::Format_RGB32 << QSize(640, 360) << QSize(1366, 769)
                                       << QImage::Format_RGB32;
    QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied << QSize(1500, 1000) << QSize(700, 480)
                                   << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("ARGB32 comes premultiplied") << QImage::Format_ARGB32 << QSize(1500, 1000) << QSize(700, 480)
                                                << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("grey") << QImage::Format_Grayscale8 << QSize(2000, 1500) << QSize(640, 480)
                          << QImage::Format_Grayscale8;
    QTest::newRow("palette with alpha comes premultiplied") << QImage::Format_Indexed8 << QSize(1500, 1000)
                                                            << QSize(640, 480) << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("one bit comes as RGB32") << QImage::Format_Mono << QSize(1500, 1000) << QSize(640, 480)
                                            << QImage::Format_RGB32;
}

void tst_ImageConvert::scalesCloseToQt()
{
    QFETCH(QImage::Format, from);
    QFETCH(QSize, size);
    QFETCH(QSize, scaled);
    QFETCH(QImage::Format, format);
    const QImage picture = specimen(size, from);
    const QImage expected = picture.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage made;
    const int before = poolwaits::count();
    made = smoothScaledImage(picture, scaled);
    QVERIFY2(poolwaits::count() == before, qPrintable(firstWaitSince(before)));

    QCOMPARE(made.size(), scaled);
    // The format column sets the expected result: ARGB32 and palette pictures with alpha come back
    // premultiplied, and one-bit pictures come back as RGB32.
    QCOMPARE(made.format(), format);
    QCOMPARE(made.dotsPerMeterX(), 12401);
    int largest = 0;
    double mean = 0;
    compare(made, expected, largest, mean);
    // Two ways of averaging the same pixels part by their rounding only (a
    // little more where a faint alpha is taken back out).
    QVERIFY2(mean < 1.0 && largest <= 6, qPrintable(QStringLiteral("mean %1, largest %2").arg(mean).arg(largest)));
}

void tst_ImageConvert::scalesToWidthAsQtSizesIt()
{
    // Only sizes are compared here, for widths of a half, a third and two thirds, for example 500,
    // 333 and 667 for 1001; smoothScaledToWidth must derive the same height as Qt does.
    for (const QSize size : {QSize(1920, 1080), QSize(1365, 768), QSize(1001, 999)}) {
        const QImage picture = specimen(size, QImage::Format_RGB888);
        for (const int width : {size.width() / 2, size.width() / 3, size.width() * 2 / 3}) {
            const QSize qt = picture.scaledToWidth(width, Qt::SmoothTransformation).size();
            QCOMPARE(smoothScaledToWidth(picture, width).size(), qt);
        }
    }
}

void tst_ImageConvert::pixmapsTakeThePictureAsItIs_data()
{
    QTest::addColumn<QImage::Format>("from");
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
    QTest::newRow("BGR888") << QImage::Format_BGR888;
    QTest::newRow("grey") << QImage::Format_Grayscale8;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("palette") << QImage::Format_Indexed8;
}

void tst_ImageConvert::pixmapsTakeThePictureAsItIs()
{
    QFETCH(QImage::Format, from);
    const QImage picture = specimen(QSize(1000, 700), from);
    // Qt's own round trip through a pixmap is the reference; the helper's picture must give the
    // same pixmap image without any pool wait.
    const QImage expected = QPixmap::fromImage(picture).toImage();
    QPixmap pixmap;
    const int before = poolwaits::count();
    pixmap = QPixmap::fromImage(pixmapReady(picture));
    QVERIFY2(poolwaits::count() == before, qPrintable(firstWaitSince(before)));
    QCOMPARE(pixmap.toImage(), expected);
}

void tst_ImageConvert::savedFilesAreQtsOwnWithoutItsPool_data()
{
    QTest::addColumn<QImage::Format>("from");
    QTest::addColumn<QByteArray>("fileFormat");
    // The writers convert these formats themselves, on Qt's pool.
    QTest::newRow("RGB32 as tiff") << QImage::Format_RGB32 << QByteArray("tiff");
    QTest::newRow("RGBX8888 as tiff") << QImage::Format_RGBX8888 << QByteArray("tiff");
    QTest::newRow("RGB16 as tiff") << QImage::Format_RGB16 << QByteArray("tiff");
    QTest::newRow("premultiplied as bmp") << QImage::Format_ARGB32_Premultiplied << QByteArray("bmp");
    QTest::newRow("BGR888 as bmp") << QImage::Format_BGR888 << QByteArray("bmp");
    QTest::newRow("RGBA8888 as bmp") << QImage::Format_RGBA8888 << QByteArray("bmp");
    // Taken as they are.
    QTest::newRow("RGB888 as tiff") << QImage::Format_RGB888 << QByteArray("tiff");
    QTest::newRow("ARGB32 as tiff") << QImage::Format_ARGB32 << QByteArray("tiff");
    QTest::newRow("RGB32 as bmp") << QImage::Format_RGB32 << QByteArray("bmp");
    QTest::newRow("grey as bmp") << QImage::Format_Grayscale8 << QByteArray("bmp");
    QTest::newRow("RGB32 as jpg") << QImage::Format_RGB32 << QByteArray("jpg");
    QTest::newRow("premultiplied as png") << QImage::Format_ARGB32_Premultiplied << QByteArray("png");
}

void tst_ImageConvert::savedFilesAreQtsOwnWithoutItsPool()
{
    QFETCH(QImage::Format, from);
    QFETCH(QByteArray, fileFormat);
    TestDataFolder folder;
    const QImage picture = specimen(QSize(1000, 700), from);
    // Qt's writer output for the same picture is the byte-for-byte reference.
    const QByteArray expected = encoded(picture, fileFormat);
    QVERIFY(!expected.isEmpty());

    // The file takes the format name as its extension, for example shot.tiff.
    const QString path = folder.file(QStringLiteral("shot.") + QString::fromLatin1(fileFormat));
    QString why;
    const int before = poolwaits::count();
    QVERIFY2(saveImageFile(picture, path, fileFormat, -1, &why), qPrintable(why));
    QVERIFY2(poolwaits::count() == before, qPrintable(firstWaitSince(before)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Equal bytes mean that whatever the helper did before writing gave the writer exactly what
    // Qt's own conversion would have.
    QVERIFY(file.readAll() == expected);
}

QTEST_MAIN(tst_ImageConvert)
#include "tst_imageconvert.moc"
