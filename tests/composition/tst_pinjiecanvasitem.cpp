#include "CanvasTexture.h"
#include "PinJieCanvasItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <QSet>

// The canvas view item: which tiles a changed region renews and repaints,
// that a frozen item paints from its tiles alone, growth, and what a view
// shows against the canvas it was given.
class TestPinJieCanvasItem : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void regionRenewsOnlyItsTiles_data();
    void regionRenewsOnlyItsTiles();
    void frozenPaintReadsOnlyTiles();
    void grownCanvasReplacesTiles();
    void viewShowsTheCanvas();
};

Q_DECLARE_METATYPE(cv::Rect)

namespace {

using Item = PinJieCanvasItem;

// Collects what a view's viewport repaints.
class PaintSpy : public QObject
{
public:
    QRegion region;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Paints the item at a scale into a picture of the canvas region `part` times scale.
QImage paintAt(Item& item, qreal scale, QRect part)
{
    QImage out(int(part.width() * scale), int(part.height() * scale), QImage::Format_RGB32);
    out.fill(Qt::magenta);
    QPainter painter(&out);
    painter.scale(scale, scale);
    painter.translate(-part.topLeft());
    QStyleOptionGraphicsItem option;
    option.exposedRect = part;
    item.paint(&painter, &option, nullptr);
    return out;
}

QSet<QPair<int, int>> tilesOf(const Item::Update& update)
{
    QSet<QPair<int, int>> set;
    for (const Item::Tile& t : update.tiles)
        set.insert({t.col, t.row});
    return set;
}

} // namespace

void TestPinJieCanvasItem::levels_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("level");
    QTest::newRow("zoomed in") << 3.0 << 0;
    QTest::newRow("one to one") << 1.0 << 0;
    QTest::newRow("just above half") << 0.51 << 0;
    QTest::newRow("half") << 0.5 << 1;
    QTest::newRow("5000 in a 1500 view") << 0.3 << 1;
    QTest::newRow("quarter") << 0.25 << 2;
    QTest::newRow("20900 in a 1500 view") << 0.0718 << 3;
    QTest::newRow("tiny") << 0.001 << Item::kLevels;
}

void TestPinJieCanvasItem::levels()
{
    QFETCH(qreal, scale);
    QFETCH(int, level);
    Item item;
    QCOMPARE(item.levelForScale(scale), level);
}

void TestPinJieCanvasItem::regionRenewsOnlyItsTiles_data()
{
    QTest::addColumn<cv::Rect>("region");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    // Canvas 4100 x 3100: 5 x 4 tiles of 1024.
    QTest::newRow("1080p frame over nine tiles") << cv::Rect(1000, 1000, 1920, 1080) << 3 << 3;
    QTest::newRow("1080p frame over four") << cv::Rect(1030, 1030, 1920, 1080) << 2 << 2;
    QTest::newRow("inside one tile") << cv::Rect(10, 10, 100, 100) << 1 << 1;
    QTest::newRow("exactly one tile") << cv::Rect(1024, 2048, 1024, 1024) << 1 << 1;
    QTest::newRow("last, partial tile") << cv::Rect(4099, 3099, 1, 1) << 1 << 1;
    QTest::newRow("beyond the canvas") << cv::Rect(5000, 10, 100, 100) << 0 << 0;
}

void TestPinJieCanvasItem::regionRenewsOnlyItsTiles()
{
    QFETCH(cv::Rect, region);
    QFETCH(int, cols);
    QFETCH(int, rows);
    cv::Mat canvas = canvasTexture(cv::Size(4100, 3100), 1).clone();
    // A view fitted as the page fits it, shown before the canvas comes.
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(1200, 900);
    PaintSpy painted;
    view.viewport()->installEventFilter(&painted);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSceneRect(0, 0, 4100, 3100);
    view.fitInView(view.sceneRect(), Qt::KeepAspectRatio);
    QTRY_VERIFY(!painted.region.isEmpty());

    painted.region = QRegion();
    auto* item = new Item;
    scene.addItem(item);
    item->setCanvas(canvas);
    item->applyUpdate(Item::prepareAll(canvas));
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 4100, 3100));
    const QRect canvasInView = view.mapFromScene(item->boundingRect()).boundingRect().adjusted(2, 2, -2, -2);
    QTRY_VERIFY(painted.region.contains(canvasInView));

    QHash<QPair<int, int>, qint64> keys;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            keys[{c, r}] = item->tileImage(1, c, r).cacheKey();
    QCOMPARE(item->tileImage(1, 4, 3).size(), QSize(2, 14)); // (4100 - 4096) / 2, (3100 - 3072) / 2

    // A worker placed a frame: the region is now one colour.
    item->setFrozen(true);
    canvas(region & cv::Rect(0, 0, canvas.cols, canvas.rows)).setTo(cv::Scalar(10, 200, 30));
    const Item::Update update = Item::prepareRegion(canvas, region);
    QVERIFY(!update.whole);
    QCOMPARE(update.canvas, QSize(4100, 3100));
    const QSet<QPair<int, int>> touched = tilesOf(update);
    QCOMPARE(touched.size(), cols * rows);
    QRect repaint;
    for (const Item::Tile& t : update.tiles) {
        const QRect tile(t.col * 1024, t.row * 1024, 1024, 1024);
        QVERIFY(tile.intersects(QRect(region.x, region.y, region.width, region.height)));
        repaint |= tile & QRect(0, 0, 4100, 3100);
    }

    painted.region = QRegion();
    item->applyUpdate(update);
    item->setFrozen(false);
    if (touched.isEmpty()) {
        QTest::qWait(200); // nothing is to come: give a stray repaint the time to show
        QVERIFY(painted.region.isEmpty());
    } else {
        // The view repaints only the renewed tiles, never the whole canvas.
        QTRY_VERIFY(!painted.region.isEmpty());
        const QRect allowed = view.mapFromScene(QRectF(repaint)).boundingRect().adjusted(-3, -3, 3, 3);
        const QRect got = painted.region.boundingRect();
        QVERIFY2(allowed.contains(got), qPrintable(QStringLiteral("repainted %1,%2 %3x%4 of the view")
                                                       .arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const bool renewed = item->tileImage(1, it.key().first, it.key().second).cacheKey() != it.value();
        QCOMPARE(renewed, touched.contains(it.key()));
    }
    if (!touched.isEmpty() && region.width >= 64 && region.height >= 64) {
        // The renewed tile shows the new colour at every level.
        const cv::Point inside(region.x + region.width / 2, region.y + region.height / 2);
        for (int level = 1; level <= Item::kLevels; ++level) {
            const QImage tile = item->tileImage(level, inside.x / 1024, inside.y / 1024);
            const QPoint at((inside.x % 1024) >> level, (inside.y % 1024) >> level);
            QCOMPARE(tile.pixelColor(at), QColor(10, 200, 30));
        }
    }
}

void TestPinJieCanvasItem::frozenPaintReadsOnlyTiles()
{
    cv::Mat canvas(2000, 3000, CV_8UC3, cv::Scalar(40, 80, 120));
    Item item;
    item.setCanvas(canvas);
    item.applyUpdate(Item::prepareAll(canvas));
    const QRect part(1000, 500, 200, 100);

    // A worker writes the canvas without a tile update yet: frozen, the item
    // shows what the tiles hold even at one to one.
    canvas.setTo(cv::Scalar(200, 10, 10));
    item.setFrozen(true);
    for (qreal scale : {2.0, 1.0, 0.3, 0.05}) {
        const QImage shot = paintAt(item, scale, part);
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(40, 80, 120));
    }
    // Thawed, one to one and above read the canvas itself; smaller scales the tiles.
    item.setFrozen(false);
    QCOMPARE(paintAt(item, 1.0, part).pixelColor(100, 50), QColor(200, 10, 10));
    QCOMPARE(paintAt(item, 0.3, part).pixelColor(30, 15), QColor(40, 80, 120));
    item.applyUpdate(Item::prepareRegion(canvas, cv::Rect(0, 0, 3000, 2000)));
    QCOMPARE(paintAt(item, 0.3, part).pixelColor(30, 15), QColor(200, 10, 10));
}

void TestPinJieCanvasItem::grownCanvasReplacesTiles()
{
    cv::Mat canvas(1500, 2500, CV_8UC3, cv::Scalar(1, 2, 3));
    QGraphicsScene scene;
    auto* item = new Item;
    scene.addItem(item);
    item->setCanvas(canvas);
    item->applyUpdate(Item::prepareAll(canvas));
    const Item::Update stale = Item::prepareRegion(canvas, cv::Rect(0, 0, 100, 100));

    // Growth on the left by 300: a new matrix, the old content moved right.
    cv::Mat grown;
    cv::copyMakeBorder(canvas, grown, 0, 0, 300, 0, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    item->setCanvas(grown);
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 2800, 1500));
    QCOMPARE(scene.sceneRect().width(), 2800.0);
    QVERIFY(item->tileImage(1, 0, 0).isNull()); // the old tiles are gone
    item->applyUpdate(stale);                   // made for the old size: ignored
    QVERIFY(item->tileImage(1, 0, 0).isNull());

    item->applyUpdate(Item::prepareAll(grown));
    QCOMPARE(item->tileImage(1, 0, 0).pixelColor(10, 10), QColor(0, 0, 0));
    QCOMPARE(item->tileImage(1, 0, 0).pixelColor(200, 10), QColor(1, 2, 3));
    QCOMPARE(item->tileImage(1, 2, 1).size(), QSize(376, 238)); // (2800 - 2048) / 2, (1500 - 1024) / 2
    QVERIFY(item->tileImage(1, 3, 0).isNull());
}

void TestPinJieCanvasItem::viewShowsTheCanvas()
{
    // Large flat patches of known colours over the specimen, so that sampled
    // view pixels compare with the canvas whatever the filtering.
    cv::Mat canvas(5000, 6000, CV_8UC3, cv::Scalar::all(0));
    canvasTexture(cv::Size(4400, 3600), 5).copyTo(canvas(cv::Rect(800, 700, 4400, 3600)));
    struct Patch
    {
        cv::Rect rect;
        QColor colour;
    };
    const Patch patches[] = {{{1200, 1100, 1200, 1200}, QColor(230, 40, 40)},
                             {{3800, 1100, 1200, 1200}, QColor(40, 220, 60)},
                             {{2500, 3000, 1200, 1000}, QColor(50, 60, 240)},
                             {{3100, 2500, 80, 80}, QColor(250, 250, 20)}};
    for (const Patch& p : patches)
        canvas(p.rect).setTo(cv::Scalar(p.colour.red(), p.colour.green(), p.colour.blue()));

    QGraphicsScene scene;
    auto* item = new Item;
    scene.addItem(item);
    item->setCanvas(canvas);
    item->applyUpdate(Item::prepareAll(canvas));
    QGraphicsView view(&scene);
    view.setBackgroundBrush(Qt::magenta);
    view.resize(1200, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    for (qreal zoom : {0.0, 1.0, 0.25}) { // 0: fitted as the page shows it
        if (zoom == 0.0)
            view.fitInView(item, Qt::KeepAspectRatio);
        else
            view.setTransform(QTransform::fromScale(zoom, zoom));
        view.centerOn(3140, 2540);
        const QImage shot = view.viewport()->grab().toImage();
        if (!qEnvironmentVariableIsEmpty("ZELTORA_SHOTS"))
            shot.save(QStringLiteral("%1/canvasitem_%2.png").arg(qEnvironmentVariable("ZELTORA_SHOTS")).arg(zoom));

        int compared = 0;
        for (const Patch& p : patches) {
            // The centre of each patch, where it shows in the viewport.
            const QPoint at = view.mapFromScene(QPointF(p.rect.x + p.rect.width / 2.0, p.rect.y + p.rect.height / 2.0));
            if (!shot.rect().adjusted(2, 2, -2, -2).contains(at))
                continue;
            const QColor got = shot.pixelColor(at);
            QVERIFY2(qAbs(got.red() - p.colour.red()) <= 2 && qAbs(got.green() - p.colour.green()) <= 2
                         && qAbs(got.blue() - p.colour.blue()) <= 2,
                     qPrintable(QStringLiteral("zoom %1: %2 shows %3").arg(zoom).arg(p.colour.name(), got.name())));
            ++compared;
        }
        QCOMPARE(compared, zoom == 1.0 ? 1 : 4);
        // The black, still empty canvas shows black, not the view's background.
        const QPoint corner = view.mapFromScene(QPointF(100, 100));
        if (shot.rect().contains(corner))
            QCOMPARE(shot.pixelColor(corner), QColor(0, 0, 0));
        // Specimen pixels at one to one are the canvas's own.
        if (zoom == 1.0) {
            const QPoint p = view.mapFromScene(QPointF(3000.25, 2500.25));
            const cv::Vec3b v = canvas.at<cv::Vec3b>(2500, 3000);
            QCOMPARE(shot.pixelColor(p), QColor(v[0], v[1], v[2]));
        }
    }
}

QTEST_MAIN(TestPinJieCanvasItem)
#include "tst_pinjiecanvasitem.moc"
