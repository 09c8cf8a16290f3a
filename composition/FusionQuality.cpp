#include "FusionQuality.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fusionquality {

namespace {

cv::Mat greyOf(const cv::Mat& picture)
{
    if (picture.channels() == 1)
        return picture;
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// Sum over a tile of the squared forward differences in x and y of the grey
// values; the last row and column have none. Whole numbers all along, so the
// sum is exact: straight from the bytes, with no picture of the energy.
double tileEnergy(const cv::Mat& grey, const cv::Rect& tile)
{
    const int x1 = std::min(tile.br().x, grey.cols - 1), y1 = std::min(tile.br().y, grey.rows - 1);
    std::int64_t sum = 0;
    for (int y = tile.y; y < y1; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        const uchar* below = grey.ptr<uchar>(y + 1);
        for (int x = tile.x; x < x1; ++x) {
            const int dx = row[x + 1] - row[x], dy = below[x] - row[x];
            sum += dx * dx + dy * dy;
        }
    }
    return double(sum);
}

} // namespace

double psnr(const cv::Mat& picture, const cv::Mat& truth)
{
    CV_Assert(picture.size() == truth.size() && picture.type() == truth.type());
    const double mse = cv::norm(picture, truth, cv::NORM_L2SQR) / double(picture.total() * picture.channels());
    if (mse <= 0.0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

double sharpness(const cv::Mat& picture, const cv::Mat& truth)
{
    CV_Assert(picture.size() == truth.size() && picture.type() == truth.type());
    CV_Assert(picture.type() == CV_8UC1 || picture.type() == CV_8UC3);
    const cv::Mat out = greyOf(picture);
    const cv::Mat ref = greyOf(truth);
    const int x0 = truth.cols / 20, y0 = truth.rows / 20;
    const int x1 = truth.cols - x0, y1 = truth.rows - y0;
    double total = 0.0;
    int tiles = 0;
    for (int y = y0; y + kTile <= y1; y += kTile) {
        for (int x = x0; x + kTile <= x1; x += kTile) {
            const cv::Rect tile(x, y, kTile, kTile);
            const double truthEnergy = tileEnergy(ref, tile);
            if (truthEnergy < kTexturedEnergy * kTile * kTile)
                continue;
            total += std::min(1.0, tileEnergy(out, tile) / truthEnergy);
            ++tiles;
        }
    }
    return tiles > 0 ? total / tiles : 0.0;
}

} // namespace fusionquality
