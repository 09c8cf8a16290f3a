#pragma once

#include "CaptureModes.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <vector>

// The virtual camera's subject: a calibration target of known geometry, in
// frame pixels, with (cx, cy) = (width / 2, height / 2) in integer division:
// - background grey 240, ink grey 16;
// - grid lines one pixel wide, grey 96, on every column and row whose index is
//   a multiple of kGridPitch;
// - a ring centred on pixel (cx, cy): ink disc of radius kRingOuterRadius with
//   a background disc of radius kRingInnerRadius inside;
// - four ink discs of radius kDotRadius centred on (cx +- kDotOffsetX, cy +- kDotOffsetY);
// - an ink square with sharp axis-aligned edges: columns cx + 300 .. cx + 499,
//   rows cy - 100 .. cy + 99;
// - an ink square of side 200 turned by kSlantDegrees about pixel (cx - 400, cy);
// - a text panel (background, no grid) over columns cx - 450 .. cx + 449, rows
//   30 .. 169, with three lines of fine text;
// - red, green and blue patches 80 x 80 over rows cy + 260 .. cy + 339,
//   columns starting at cx - 190, cx - 40 and cx + 110.
// Everything fits in the smallest native size, 1920 x 1080.
namespace specimen {

constexpr int kBackground = 240;
constexpr int kInk = 16;
constexpr int kGridGrey = 96;
constexpr int kGridPitch = 100;
constexpr int kRingInnerRadius = 100;
constexpr int kRingOuterRadius = 200;
constexpr int kDotRadius = 50;
constexpr int kDotOffsetX = 600;
constexpr int kDotOffsetY = 300;
constexpr double kSlantDegrees = 5.0;

// The target as a BGR picture of this size.
cv::Mat render(int width, int height);

// The target encoded as the camera would send it: MJPEG, YUYV 4:2:2 or NV12
// (BT.601, limited range). Rendered and encoded once per format and size, then
// shared; an empty vector when the size is not usable.
std::shared_ptr<const std::vector<std::uint8_t>> frame(RawFormat format, int width, int height);

} // namespace specimen
