#pragma once

#include <opencv2/core.hpp>

#include <vector>

// The steps of the real-time fusion, apart from its threads: the tile test
// that decides whether a frame brings sharper detail, the focus weight map,
// and the per-pixel blend of a frame into the running picture. Pure
// functions over caller-owned pictures, so the worker, its tests and the
// benchmark run the same code.
namespace livefusion {

constexpr int kTilesPerSide = 16;
constexpr int kTileCount = kTilesPerSide * kTilesPerSide;
// A tile improves when its sharpness exceeds the reference by this factor.
constexpr double kImprovement = 1.2;
constexpr int kMaxWeight = 64;
// Pixels whose best weight is above this are only ever replaced whole.
constexpr int kSoftBlendLimit = 29;
constexpr int kCountStart = 32;
constexpr int kCountStop = 40;

// The 16 x 16 tile grid on a picture reduced to one eighth. A tile side that
// comes out odd is lowered by one and the grid centred along that side.
struct TileGrid
{
    int x0 = 0;
    int y0 = 0;
    int tileWidth = 0;
    int tileHeight = 0;

    bool isEmpty() const { return tileWidth <= 0 || tileHeight <= 0; }
    // Tile i in row-major order.
    cv::Rect tile(int i) const;
};

TileGrid tileGrid(cv::Size reduced);
// The one-eighth size the tile test and the weight map work at.
cv::Size reducedSize(cv::Size full);

// Reusable pictures of the tile test, so that offering a frame allocates nothing.
struct TileScratch
{
    cv::Mat reduced;
    std::vector<int> left;  // reflected neighbour columns of the reduced picture
    std::vector<int> right;
};

// The first channel of an 8-bit picture reduced to one eighth: the same bytes
// as cv::resize with factors 0.125 (bilinear) followed by taking the channel
// out, but reading only the four source pixels each value needs, and on the
// calling thread alone. The decoder threads run it on every offered frame.
void reduceFirstChannel(const cv::Mat& picture, cv::Mat& reduced);

// Mean mixed second derivative (Sobel dx = dy = 1 into 16-bit unsigned) of the
// first channel over each tile of the picture reduced to one eighth; empty when
// the grid has no tiles.
void tileSharpness(const cv::Mat& picture, std::vector<double>& tiles, TileScratch& scratch);

// Pictures of the weight map, kept from frame to frame.
struct WeightScratch
{
    cv::Mat difference;  // |Y - blur|
    cv::Mat reducedY;    // Y at one eighth: also what the frame's mean luma is taken over
    cv::Mat reducedDifference;
    cv::Mat guided;
    cv::Mat enlarged;
    cv::Mat fineDifference;
};

// Focus weight of every pixel of luma plane y: the 25 x 25 box blur's absolute
// difference, guided-filtered at one eighth (radius, eps 2.0) and enlarged to
// the plane's size, plus its own 3 x 3 box blur, saturating. blur receives the
// 25 x 25 box blur of y.
void focusWeightMap(const cv::Mat& y, int radius, cv::Mat& blur, cv::Mat& weight, WeightScratch& scratch);

// The running picture: per-pixel accumulators and output planes, all of the working size.
struct Accumulators
{
    cv::Mat weightSum;  // CV_32F
    cv::Mat bestWeight; // CV_8U, 0 .. 64
    cv::Mat sumY;       // CV_32F
    cv::Mat sumCr;      // CV_32F
    cv::Mat sumCb;      // CV_32F
    cv::Mat detail;     // CV_16S, luma minus its 25 x 25 blur
    cv::Mat count;      // CV_8U, 32 .. 40
    cv::Mat outY;       // CV_8U
    cv::Mat outCr;      // CV_8U
    cv::Mat outCb;      // CV_8U

    void create(cv::Size size);
    void release();
};

struct Gains
{
    float contrast = 1.0f;
    float sharpen = 1.0f;
    float saturation = 1.0f;
};

// The running picture started from one frame's planes, its blur and weight map.
void startAccumulators(Accumulators& acc, const cv::Mat& y, const cv::Mat& cr, const cv::Mat& cb,
                       const cv::Mat& blur, const cv::Mat& weight);

// Folds rows [rows.start, rows.end) of a frame into the running picture.
// Pixels never seen with weight stay; a pixel whose best weight is at most 29
// is soft-blended by squared weight (luma stretched about meanY and sharpened
// by its detail, chroma stretched about 128, both by counter / 32 and the
// gains); above that, a frame at least as sharp there replaces it whole.
// Rows are independent: bands may run in parallel.
void blendRows(Accumulators& acc, const cv::Mat& y, const cv::Mat& cr, const cv::Mat& cb, const cv::Mat& blur,
               const cv::Mat& weight, float meanY, const Gains& gains, const cv::Range& rows);

} // namespace livefusion
