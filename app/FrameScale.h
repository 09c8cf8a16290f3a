#pragma once

#include <opencv2/core.hpp>

#include <deque>

// Scales a picture into dst's size at a cost bounded by the source's size,
// whatever the ratio: under 2:1 one linear step; at a whole ratio one k x k
// block average; otherwise 2 x 2 averages down to under 2:1, then area
// averaging on what is left. As smooth as area averaging to the eye.

// The intermediate pictures, kept between calls: a stream of frames of one
// size allocates nothing.
struct ScaleScratch
{
    std::deque<cv::Mat> levels; // deque: a new level leaves the others in place

    cv::Mat& level(int n)
    {
        while (int(levels.size()) <= n)
            levels.emplace_back();
        return levels[std::size_t(n)];
    }
};

void scalePicture(const cv::Mat& src, cv::Mat& dst, ScaleScratch& scratch);
