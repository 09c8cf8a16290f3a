/*
 * Checks snapToEdge, which moves a clicked point onto a nearby sharp brightness step and reports
 * whether it moved. Each picture has one dark-to-bright step. A snap must land within 3 pixels of
 * it, with the other coordinate drifting at most 2. A uniform picture, or one too small either
 * way, must return false and leave the point untouched.
 */
#include "EdgeSnap.h"

#include <QPainter>
#include <QtTest>

// Pictures with one sharp edge; the snapped point must land on it.
class TestEdgeSnap : public QObject
{
    Q_OBJECT

private slots:
    void snapsOntoVerticalEdge_data();
    void snapsOntoVerticalEdge();
    void snapsOntoHorizontalEdge();
    void uniformPictureLeavesPoint();
    void pictureSmallerThanWindowLeavesPoint_data();
    void pictureSmallerThanWindowLeavesPoint();
};

namespace {
// Dark grey left of edgeX and light grey from edgeX to the right border, so column edgeX is the
// only strong change.
QImage verticalEdge(QSize size, int edgeX)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(30, 30, 30));
    QPainter p(&img);
    p.fillRect(QRect(edgeX, 0, size.width() - edgeX, size.height()), QColor(220, 220, 220));
    return img;
}
} // namespace

void TestEdgeSnap::snapsOntoVerticalEdge_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("clickX");
    QTest::addColumn<int>("clickY");
    // The edges lie 5 and 10 pixels either side of the click, and in one row under it. The border
    // rows click 4 pixels from the left, 3 from the top, and 5 from the right with 3 from the
    // bottom.
    QTest::newRow("edge right of the click") << 205 << 200 << 100;
    QTest::newRow("edge left of the click") << 190 << 200 << 100;
    QTest::newRow("click on the edge") << 200 << 200 << 100;
    QTest::newRow("near the left border") << 12 << 4 << 100;
    QTest::newRow("near the top border") << 205 << 200 << 3;
    QTest::newRow("near the bottom right corner") << 385 << 395 << 297;
}

void TestEdgeSnap::snapsOntoVerticalEdge()
{
    QFETCH(int, edge);
    QFETCH(int, clickX);
    QFETCH(int, clickY);
    const QImage img = verticalEdge(QSize(400, 300), edge);
    int x = clickX;
    int y = clickY;
    QVERIFY(snapToEdge(img, x, y));
    QVERIFY2(qAbs(x - edge) <= 3, qPrintable(QStringLiteral("x %1, edge %2").arg(x).arg(edge)));
    QVERIFY2(qAbs(y - clickY) <= 2, qPrintable(QStringLiteral("y %1").arg(y)));
}

void TestEdgeSnap::snapsOntoHorizontalEdge()
{
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::black);
    // White from row 160 down, 20 rows below the click at row 140.
    QPainter(&img).fillRect(QRect(0, 160, 300, 140), Qt::white);
    int x = 150, y = 140;
    QVERIFY(snapToEdge(img, x, y));
    QVERIFY(qAbs(y - 160) <= 3);
    QVERIFY(qAbs(x - 150) <= 2);
}

void TestEdgeSnap::uniformPictureLeavesPoint()
{
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(QColor(90, 120, 150));
    int x = 100, y = 77;
    QVERIFY(!snapToEdge(img, x, y));
    QCOMPARE(x, 100);
    QCOMPARE(y, 77);
}

void TestEdgeSnap::pictureSmallerThanWindowLeavesPoint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrow") << QSize(60, 300);
    QTest::newRow("low") << QSize(300, 40);
    QTest::newRow("empty") << QSize(0, 0);
}

void TestEdgeSnap::pictureSmallerThanWindowLeavesPoint()
{
    QFETCH(QSize, size);
    // An empty size uses a null QImage instead of a painted one.
    const QImage img = size.isEmpty() ? QImage() : verticalEdge(size, size.width() / 2);
    int x = 20, y = 20;
    QVERIFY(!snapToEdge(img, x, y));
    QCOMPARE(QPoint(x, y), QPoint(20, 20));
}

QTEST_MAIN(TestEdgeSnap)
#include "tst_edgesnap.moc"
