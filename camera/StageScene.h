#pragma once

#include <opencv2/core.hpp>

#include <cstdint>

// The virtual camera's moving-stage scene: a large, non-repeating specimen
// that the stage carries under the camera along a serpentine path, hop by hop,
// pausing at each stop. The camera adds the lens's vignetting and sensor
// noise. The flat scene is an even grey field seen through the same lens, the
// reference a flat-field correction is taken from.
//
// Positions are the frame's top-left in specimen pixels. A frame always shows
// kFieldHeight specimen rows: a 1080-row frame is an exact crop of the
// specimen, other sizes show the same field resampled. The vignetting depends
// only on the position relative to the frame, so it has the same shape at
// every size. Pure functions: the camera, the tests and the benchmark render
// the same bytes.
namespace stagescene {

constexpr int kSpecimenWidth = 6400;
constexpr int kSpecimenHeight = 4000;
// The field of view in specimen pixels (of a 16:9 frame).
constexpr int kFieldWidth = 1920;
constexpr int kFieldHeight = 1080;

// The path: stops kHopX apart along a row, rows kRowPitch apart, reached by
// vertical hops of kHopY; the stage moves to the next stop in kMoveSteps
// steps, then rests there for kPauseSteps steps. After the last stop it goes
// back the same way.
constexpr int kHopX = 320;
constexpr int kHopY = 270;
constexpr int kRowPitch = 540;
constexpr int kMoveSteps = 3;
constexpr int kPauseSteps = 10;
// Time each step shows on the virtual camera.
constexpr int kStepMs = 200;

// Vignetting: the gain falls from 1 at the centre to kCornerGain in the corners.
constexpr double kCornerGain = 0.6;
// Sensor noise: a triangular distribution of at most this many levels either way.
constexpr int kNoiseAmplitude = 6;
// Grey level of the flat field at the centre.
constexpr int kFlatLevel = 200;

// Number of steps of the whole path, out and back; the path repeats after it.
int stepsPerCycle();
// Frame position at a step (any integer, taken modulo the cycle).
cv::Point positionOfStep(int step);
// The stops along the way out, in order.
int stopCount();
cv::Point stop(int index);

// The specimen, BGR, kSpecimenWidth x kSpecimenHeight; built on first use.
const cv::Mat& specimen();

// What the frame at topLeft shows, without vignetting and noise, width x height, BGR.
// The position is clamped so that the field lies inside the specimen.
cv::Mat view(cv::Point topLeft, int width, int height);
// Lens gain at pixel (x, y) of a width x height frame.
double vignetteGain(int x, int y, int width, int height);
// The frame at topLeft as the camera delivers it: view x vignetting + noise,
// the noise chosen by key.
cv::Mat frameAt(cv::Point topLeft, int width, int height, std::uint32_t key);
// The frame the camera shows at a step.
cv::Mat render(int step, int width, int height);
// The flat scene: an even grey field with the same vignetting and noise.
cv::Mat renderFlat(int width, int height);

} // namespace stagescene
