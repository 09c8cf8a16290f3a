#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QVector>

#include <opencv2/core.hpp>

// Shows the stitching canvas (8-bit RGB, up to 21000 x 21000) at (0, 0) of
// its scene, one scene unit per canvas pixel. It paints from a pyramid of
// small cached tiles at the level that matches the view's scale, so a paint
// costs the same on a 20900 canvas as on a 2500 one and never builds a
// whole-canvas pixmap. Only at a scale above one half does it read the
// canvas's own pixels, and never while frozen.
//
// The tiles are made off the GUI thread by the pure prepare functions, in the
// worker job that changed the canvas; the GUI thread only swaps them in.
//   worker: place the frame, then prepareRegion(canvas, placed rect), or
//           prepareAll(canvas) after a growth or for a new canvas
//   GUI:    setCanvas(canvas) when it is a new matrix, applyUpdate(update),
//           setFrozen(false)
class PinJieCanvasItem : public QGraphicsItem
{
public:
    // Canvas pixels per tile side; tile pictures at level k are kTileSide >> k wide.
    static constexpr int kTileSide = 1024;
    // Cached levels 1 .. kLevels, level k holding one pixel per 2^k x 2^k canvas pixels.
    static constexpr int kLevels = 5;

    struct Tile
    {
        int col = 0;
        int row = 0;
        QVector<QImage> levels; // levels[k - 1] is level k, RGB32
    };

    // New tiles for the canvas of the given size.
    struct Update
    {
        QSize canvas;
        bool whole = false; // replaces every tile (new or grown canvas)
        QVector<Tile> tiles;
    };

    explicit PinJieCanvasItem(QGraphicsItem* parent = nullptr);
    ~PinJieCanvasItem() override;

    // Pure, for any thread: the tiles that region touches, from the canvas's
    // current pixels; the canvas must not change meanwhile.
    static Update prepareRegion(const cv::Mat& canvas, cv::Rect region);
    // Pure, for any thread: every tile.
    static Update prepareAll(const cv::Mat& canvas);

    // GUI thread. Keeps a header of the canvas (no pixel copy) and takes its
    // size as the bounding rectangle; tiles of another size are dropped until
    // the whole update for the new canvas arrives.
    void setCanvas(const cv::Mat& canvas);
    // GUI thread. Swaps in the update's tiles and repaints only their areas;
    // a partial update for another canvas size (stale) is ignored.
    void applyUpdate(const Update& update);
    // While frozen, paint reads no canvas pixels, only cached tiles: set it
    // before a worker writes into the canvas, clear it after applyUpdate.
    void setFrozen(bool frozen);
    bool isFrozen() const { return m_bFrozen; }

    QSize canvasSize() const { return m_sizeCanvas; }
    // The cached picture of one tile at level 1 .. kLevels; null when none.
    QImage tileImage(int level, int col, int row) const;
    // The level paint uses at that scale: 0 (the canvas itself) or 1 .. kLevels.
    int levelForScale(qreal scale) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRect tileRect(int col, int row) const;

    cv::Mat m_matCanvas;
    QSize m_sizeCanvas;
    int m_nCols = 0;
    int m_nRows = 0;
    QVector<Tile> m_vecTiles; // row-major, m_nCols x m_nRows once a whole update arrived
    bool m_bFrozen = false;
};

Q_DECLARE_METATYPE(PinJieCanvasItem::Update)
