#include "FusionQuality.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fusionquality {

namespace {

// Squared forward differences in x and y of the grey picture, per pixel.
cv::Mat gradientEnergy(const cv::Mat& picture)
{
    cv::Mat grey;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    else
        grey = picture;
    cv::Mat g;
    grey.convertTo(g, CV_32F);
    cv::Mat energy(g.size(), CV_32F, cv::Scalar(0));
    const cv::Rect inner(0, 0, g.cols - 1, g.rows - 1);
    cv::Mat dx = g(cv::Rect(1, 0, g.cols - 1, g.rows - 1)) - g(inner);
    cv::Mat dy = g(cv::Rect(0, 1, g.cols - 1, g.rows - 1)) - g(inner);
    energy(inner) = dx.mul(dx) + dy.mul(dy);
    return energy;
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
    const cv::Mat out = gradientEnergy(picture);
    const cv::Mat ref = gradientEnergy(truth);
    const int x0 = truth.cols / 20, y0 = truth.rows / 20;
    const int x1 = truth.cols - x0, y1 = truth.rows - y0;
    double total = 0.0;
    int tiles = 0;
    for (int y = y0; y + kTile <= y1; y += kTile) {
        for (int x = x0; x + kTile <= x1; x += kTile) {
            const cv::Rect tile(x, y, kTile, kTile);
            const double truthEnergy = cv::sum(ref(tile))[0];
            if (truthEnergy < kTexturedEnergy * kTile * kTile)
                continue;
            total += std::min(1.0, cv::sum(out(tile))[0] / truthEnergy);
            ++tiles;
        }
    }
    return tiles > 0 ? total / tiles : 0.0;
}

} // namespace fusionquality
