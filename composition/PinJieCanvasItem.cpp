/*
 * Keeps a pyramid of small RGB32 tile pictures for the stitching canvas and paints the view from
 * them. The prepare functions cut the canvas into 1024-pixel tiles and halve each by area
 * averaging, once per level, into memory drawn from a shared pool of recycled blocks. applyUpdate
 * swaps finished tiles into the item's row-major grid on the GUI thread. paint picks a level from
 * the view's scale and draws each exposed tile, or at level 0 wraps the canvas's own pixels when
 * the item is not frozen and its header matches the shown size. A tile's block goes back to the
 * pool when Qt frees the last image sharing it.
 */
#include "PinJieCanvasItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Rounds up for positive operands, and 0 stays 0: ceilDiv(2500, 1024) = 3 tile columns, ceilDiv(0,
// 1024) = 0.
int ceilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

// A four-channel matrix over the image's bytes with the image's own row stride, so rows with
// padding are read correctly; the image must be 32-bit and stay alive while the matrix is used.
cv::Mat wrap(const QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

// Tile pictures live in recycled blocks: each placement replaces a few
// megabytes of tiles, and fresh pages cost far more to fault in than to fill.
// A tile freed on the GUI thread hands its block back for the next update.
class TileMemory
{
public:
    static TileMemory& instance()
    {
        static TileMemory* memory = new TileMemory; // outlives every tile
        return *memory;
    }

    // Rows are exactly width * 4 bytes with no padding. Qt calls release with the block as its
    // argument when the image's data is freed, which returns the block to the pool.
    QImage image(int width, int height)
    {
        const int bytesPerLine = width * 4;
        Block* block = take(size_t(bytesPerLine) * size_t(height));
        return QImage(block->data.get(), width, height, bytesPerLine, QImage::Format_RGB32, &TileMemory::release, block);
    }

private:
    struct Block
    {
        size_t bytes;
        std::unique_ptr<uchar[]> data;
    };
    // Enough for the tiles of a few placements; more is given back to the system.
    static constexpr size_t kKeptBytes = size_t(96) << 20;

    // Blocks are pooled by exact byte count, so only a tile of the same dimensions reuses one;
    // smaller edge tiles keep lists of their own. The lock covers only the lookup, and a fresh
    // allocation happens outside it.
    Block* take(size_t bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::vector<Block*>& free = m_free[bytes];
            if (!free.empty()) {
                Block* block = free.back();
                free.pop_back();
                m_nFreeBytes -= bytes;
                return block;
            }
        }
        return new Block{bytes, std::unique_ptr<uchar[]>(new uchar[bytes])};
    }

    // Keeps the block while the pooled total stays within kKeptBytes, otherwise deletes it. A full
    // level-1 tile is 512 x 512 x 4 = 1 MiB: with 95 MiB already pooled it is kept (96 MiB), and
    // the next one is deleted.
    static void release(void* info)
    {
        auto* block = static_cast<Block*>(info);
        TileMemory& memory = instance();
        {
            std::lock_guard<std::mutex> lock(memory.m_mutex);
            if (memory.m_nFreeBytes + block->bytes <= kKeptBytes) {
                memory.m_free[block->bytes].push_back(block);
                memory.m_nFreeBytes += block->bytes;
                return;
            }
        }
        delete block;
    }

    std::mutex m_mutex;
    // Free blocks keyed by their byte count; m_nFreeBytes is the sum of the bytes of all of them.
    std::unordered_map<size_t, std::vector<Block*>> m_free;
    size_t m_nFreeBytes = 0;
};

// Half size by area; tiles are RGB32, the format the painter scales fastest.
QImage halved(const cv::Mat& src)
{
    // The destination rounds up, so an odd edge keeps its last column: a 1024 tile gives 512, a
    // 5-pixel edge gives 3.
    QImage image = TileMemory::instance().image(ceilDiv(src.cols, 2), ceilDiv(src.rows, 2));
    cv::Mat dst = wrap(image);
    // Levels 2 and up come in as wrapped RGB32 tiles and are resized straight into the
    // destination; the three-channel canvas is resized into scratch first and then converted.
    if (src.type() == CV_8UC4) {
        cv::resize(src, dst, dst.size(), 0.0, 0.0, cv::INTER_AREA);
    } else {
        // The RGB step in a buffer each thread keeps.
        thread_local std::vector<uchar> scratch;
        // The scratch buffer only grows and is reused, so each thread allocates at most once per
        // larger size.
        scratch.resize(size_t(dst.cols) * size_t(dst.rows) * 3);
        cv::Mat rgb(dst.rows, dst.cols, CV_8UC3, scratch.data());
        cv::resize(src, rgb, rgb.size(), 0.0, 0.0, cv::INTER_AREA);
        // RGB32 is B, G, R, 255 in memory on this byte order.
        cv::cvtColor(rgb, dst, cv::COLOR_RGB2BGRA);
    }
    return image;
}

// Every level of one tile: level 1 from the canvas, each further level from the one before.
PinJieCanvasItem::Tile makeTile(const cv::Mat& canvas, int col, int row)
{
    PinJieCanvasItem::Tile tile;
    tile.col = col;
    tile.row = row;
    const int side = PinJieCanvasItem::kTileSide;
    // Edge tiles are clipped to the canvas: a canvas 2500 wide at column 2 gives x 2048 and width
    // 452, so level 1 is 226 wide.
    const cv::Rect rect = cv::Rect(col * side, row * side, side, side) & cv::Rect(0, 0, canvas.cols, canvas.rows);
    tile.levels.reserve(PinJieCanvasItem::kLevels);
    tile.levels.append(halved(canvas(rect)));
    for (int k = 2; k <= PinJieCanvasItem::kLevels; ++k)
        tile.levels.append(halved(wrap(tile.levels.last())));
    return tile;
}

// Only a non-empty 8-bit three-channel canvas is tiled or shown; anything else yields an empty
// Update or an empty header.
bool usableCanvas(const cv::Mat& canvas)
{
    return !canvas.empty() && canvas.type() == CV_8UC3;
}

// Tiles are indexed row-major within the block [col0, col1) x [row0, row1): with 3 columns, index
// 4 is column col0 + 1 and row row0 + 1.
PinJieCanvasItem::Update makeTiles(const cv::Mat& canvas, int col0, int row0, int col1, int row1, bool whole)
{
    PinJieCanvasItem::Update update;
    update.canvas = QSize(canvas.cols, canvas.rows);
    update.whole = whole;
    const int cols = col1 - col0;
    const int rows = row1 - row0;
    // An empty range still reports the canvas size, but carries no tiles.
    if (cols <= 0 || rows <= 0)
        return update;
    // Each index writes only its own slot, so the workers of parallel_for never share a tile.
    update.tiles.resize(cols * rows);
    PinJieCanvasItem::Tile* tiles = update.tiles.data();
    auto make = [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i)
            tiles[i] = makeTile(canvas, col0 + i % cols, row0 + i / cols);
    };
    // A placement's few tiles take a few milliseconds on the calling worker;
    // a whole canvas is shared out.
    if (whole)
        cv::parallel_for_(cv::Range(0, cols * rows), make);
    else
        make(cv::Range(0, cols * rows));
    return update;
}

} // namespace

PinJieCanvasItem::PinJieCanvasItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    // Without this flag Qt leaves exposedRect unset, and paint would not know which tiles to draw.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

PinJieCanvasItem::~PinJieCanvasItem() = default;

PinJieCanvasItem::Update PinJieCanvasItem::prepareRegion(const cv::Mat& canvas, cv::Rect region)
{
    if (!usableCanvas(canvas))
        return Update();
    region &= cv::Rect(0, 0, canvas.cols, canvas.rows);
    if (region.empty()) {
        Update update;
        update.canvas = QSize(canvas.cols, canvas.rows);
        return update;
    }
    // Tiles run from the floor of the region's top-left to the ceiling of its bottom-right: region
    // (1000, 0, 100, 50) gives columns 0 to 2 exclusive, because ceilDiv(1100, 1024) = 2, so tiles
    // 0 and 1.
    return makeTiles(canvas, region.x / kTileSide, region.y / kTileSide, ceilDiv(region.br().x, kTileSide),
                     ceilDiv(region.br().y, kTileSide), false);
}

PinJieCanvasItem::Update PinJieCanvasItem::prepareAll(const cv::Mat& canvas)
{
    if (!usableCanvas(canvas))
        return Update();
    return makeTiles(canvas, 0, 0, ceilDiv(canvas.cols, kTileSide), ceilDiv(canvas.rows, kTileSide), true);
}

void PinJieCanvasItem::setCanvas(const cv::Mat& canvas)
{
    m_matCanvas = usableCanvas(canvas) ? canvas : cv::Mat();
    const QSize size(m_matCanvas.cols, m_matCanvas.rows);
    // A size change empties the grid, so the background shows until the whole update for the new
    // size arrives.
    if (size != m_sizeCanvas) {
        prepareGeometryChange();
        m_sizeCanvas = size;
        m_nCols = ceilDiv(size.width(), kTileSide);
        m_nRows = ceilDiv(size.height(), kTileSide);
        m_vecTiles = QVector<Tile>(m_nCols * m_nRows);
    }
    update();
}

void PinJieCanvasItem::applyUpdate(const Update& update)
{
    if (update.canvas != m_sizeCanvas) {
        if (!update.whole)
            return; // made for a canvas that has since grown
        prepareGeometryChange();
        m_sizeCanvas = update.canvas;
        m_nCols = ceilDiv(m_sizeCanvas.width(), kTileSide);
        m_nRows = ceilDiv(m_sizeCanvas.height(), kTileSide);
    }
    // A whole update starts from an empty grid, so any tile it lacks stays blank instead of
    // showing an older picture. Tiles outside the grid are ignored in both branches.
    if (update.whole) {
        m_vecTiles = QVector<Tile>(m_nCols * m_nRows);
        for (const Tile& tile : update.tiles)
            if (tile.col >= 0 && tile.col < m_nCols && tile.row >= 0 && tile.row < m_nRows)
                m_vecTiles[tile.row * m_nCols + tile.col] = tile;
        QGraphicsItem::update();
        return;
    }
    for (const Tile& tile : update.tiles) {
        if (tile.col < 0 || tile.col >= m_nCols || tile.row < 0 || tile.row >= m_nRows)
            continue;
        m_vecTiles[tile.row * m_nCols + tile.col] = tile;
        QGraphicsItem::update(QRectF(tileRect(tile.col, tile.row)));
    }
}

void PinJieCanvasItem::setFrozen(bool frozen)
{
    m_bFrozen = frozen;
}

QImage PinJieCanvasItem::tileImage(int level, int col, int row) const
{
    // Returns null for an out-of-range level or cell and for a tile not made yet.
    if (level < 1 || level > kLevels || col < 0 || col >= m_nCols || row < 0 || row >= m_nRows)
        return QImage();
    const Tile& tile = m_vecTiles.at(row * m_nCols + col);
    return level <= tile.levels.size() ? tile.levels.at(level - 1) : QImage();
}

int PinJieCanvasItem::levelForScale(qreal scale) const
{
    // A non-positive or NaN scale gives the coarsest level.
    if (!(scale > 0.0))
        return kLevels;
    // The coarsest level that still has at least one pixel per screen pixel.
    const int k = int(std::floor(std::log2(1.0 / scale) + 1e-9));
    return std::clamp(k, 0, kLevels);
}

QRectF PinJieCanvasItem::boundingRect() const
{
    return QRectF(0.0, 0.0, m_sizeCanvas.width(), m_sizeCanvas.height());
}

QRect PinJieCanvasItem::tileRect(int col, int row) const
{
    // Clipped to the canvas, so the drawn area of an edge tile is its real size.
    return QRect(col * kTileSide, row * kTileSide, kTileSide, kTileSide)
        .intersected(QRect(QPoint(0, 0), m_sizeCanvas));
}

void PinJieCanvasItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget);
    const QRectF exposed = option->exposedRect.intersected(boundingRect());
    if (exposed.isEmpty())
        return;
    const qreal scale = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    int level = levelForScale(scale);
    // The header must match the shown size, or the pixel rows read at level 0 would belong to
    // another canvas.
    const bool canvasReadable =
        !m_bFrozen && !m_matCanvas.empty() && QSize(m_matCanvas.cols, m_matCanvas.rows) == m_sizeCanvas;
    if (level == 0 && !canvasReadable)
        level = 1;
    // Smoothing only when the picture is shrunk on screen.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);

    if (level == 0) {
        // Zoomed in: the exposed part of the canvas itself, no copy.
        const QRect part = exposed.toAlignedRect().intersected(QRect(QPoint(0, 0), m_sizeCanvas));
        // The canvas rows use its own step, and the RGB byte order of the canvas matches
        // Format_RGB888.
        const QImage view(m_matCanvas.ptr<uchar>(part.y(), part.x()), part.width(), part.height(),
                          int(m_matCanvas.step[0]), QImage::Format_RGB888);
        painter->drawImage(part, view);
        return;
    }

    // The tile range covering the exposed area, clamped to the grid.
    const int col0 = std::max(0, int(exposed.left()) / kTileSide);
    const int row0 = std::max(0, int(exposed.top()) / kTileSide);
    const int col1 = std::min(m_nCols, ceilDiv(int(std::ceil(exposed.right())), kTileSide));
    const int row1 = std::min(m_nRows, ceilDiv(int(std::ceil(exposed.bottom())), kTileSide));
    for (int row = row0; row < row1; ++row) {
        for (int col = col0; col < col1; ++col) {
            const Tile& tile = m_vecTiles.at(row * m_nCols + col);
            if (tile.levels.size() < level)
                continue; // not made yet: the background shows
            const QImage& image = tile.levels.at(level - 1);
            // The level picture is stretched over the tile's whole canvas area, so level k is
            // drawn 2^k times its size.
            painter->drawImage(QRectF(tileRect(col, row)), image, QRectF(image.rect()));
        }
    }
}
