#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <map>
#include <tuple>

// A non-repeating specimen for the stitching tests: noise at several scales in
// three channels plus scattered discs, never a black pixel (black is empty
// canvas). Made once per size and key, in two full-size 8-bit buffers only:
// fresh memory is slow to come by on a busy machine. Shared: clone before writing.
inline const cv::Mat& canvasTexture(cv::Size size, int key)
{
    static std::map<std::tuple<int, int, int>, cv::Mat> made;
    cv::Mat& texture = made[std::make_tuple(size.width, size.height, key)];
    if (!texture.empty())
        return texture;

    cv::RNG rng(static_cast<std::uint64_t>(key));
    texture.create(size, CV_8UC3);
    cv::Mat fine(size, CV_8UC3);
    bool first = true;
    for (int cell : {47, 11, 3}) {
        cv::Mat coarse(size.height / cell + 4, size.width / cell + 4, CV_8UC3);
        rng.fill(coarse, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
        cv::resize(coarse, fine, size, 0, 0, cv::INTER_CUBIC);
        if (first)
            fine.copyTo(texture);
        else
            cv::addWeighted(texture, 0.55, fine, 0.45, 0.0, texture);
        first = false;
    }
    for (int i = 0; i < size.area() / 4000; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Scalar colour(rng.uniform(20, 255), rng.uniform(20, 255), rng.uniform(20, 255));
        cv::circle(texture, c, rng.uniform(3, 25), colour, cv::FILLED, cv::LINE_AA);
    }
    cv::max(texture, cv::Scalar::all(1), texture);
    return texture;
}
