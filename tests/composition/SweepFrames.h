#pragma once

#include "FocusScene.h"
#include "ImageConvert.h"

#include <QImage>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <map>
#include <tuple>

// Frames of the focus scene as the camera hands them on: RGB888 pictures.
inline QImage rgbPicture(const cv::Mat& bgr)
{
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    QImage picture(rgb.cols, rgb.rows, QImage::Format_RGB888);
    for (int y = 0; y < rgb.rows; ++y)
        std::memcpy(picture.scanLine(y), rgb.ptr(y), std::size_t(rgb.cols) * 3);
    return picture;
}

inline cv::Mat bgrMat(const QImage& picture)
{
    const QImage rgb = convertedImage(picture, QImage::Format_RGB888);
    cv::Mat m(rgb.height(), rgb.width(), CV_8UC3);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(m.ptr(y), rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    cv::Mat bgr;
    cv::cvtColor(m, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// The fixtures ask for the same few scenes again and again: each is rendered
// once per test program and shared. The pictures are read only, never written.
inline const focusscene::Picture& scenePicture(int position, int width = 1024, int height = 768)
{
    static std::map<std::tuple<int, int, int>, focusscene::Picture> scenes;
    const auto key = std::make_tuple(position, width, height);
    auto it = scenes.find(key);
    if (it == scenes.end())
        it = scenes.emplace(key, focusscene::render(position, width, height)).first;
    return it->second;
}

// A scene's frame as the camera hands it on, RGB; shared the same way.
inline const cv::Mat& sceneRgb(int position, int width = 1024, int height = 768)
{
    static std::map<std::tuple<int, int, int>, cv::Mat> frames;
    cv::Mat& rgb = frames[std::make_tuple(position, width, height)];
    if (rgb.empty())
        cv::cvtColor(scenePicture(position, width, height).frame, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

// Shared the same way: a QImage copy shares the bytes, and whoever writes to
// it detaches its own.
inline QImage sweepFrame(int position, int width = 1024, int height = 768)
{
    static std::map<std::tuple<int, int, int>, QImage> frames;
    const auto key = std::make_tuple(position, width, height);
    auto it = frames.find(key);
    if (it == frames.end())
        it = frames.emplace(key, rgbPicture(scenePicture(position, width, height).frame)).first;
    return it->second;
}
