#pragma once

#include <opencv2/core.hpp>

// The virtual camera's focus-sweep scene: a rich, non-repeating colour texture
// on a specimen whose surface lies at kDepths heights, in irregular patches.
// The focus steps through kPositions focus planes, from depth 0 at position 0
// to the deepest at the last, and back. At each position the patches away from
// the focus plane are blurred in proportion to their distance from it, and the
// whole picture is magnified about the frame centre by kStepMagnification per
// position, as turning a microscope's focus does.
//
// Lengths are in units of a 1080-row frame, so every size shows the same scene.
// Pure functions: the camera, the tests and the benchmark render the same bytes.
namespace focusscene {

constexpr int kDepths = 4;
constexpr int kPositions = 7;
constexpr double kStepMagnification = 1.004;
// Gaussian blur per depth unit between a patch and the focus plane, in pixels of a 1080-row frame.
constexpr double kBlurPerDepth = 3.0;
// Time each position shows on the virtual camera: up and back in about ten seconds.
constexpr int kStepMs = 830;

// Focus plane of a position, in depth units (positions are evenly spread over the depths).
double focusDepth(int position);
// Magnification of a position relative to position 0.
double magnification(int position);
// Position shown at a step of the up-and-back cycle 0, 1, ... last, ... 1.
int positionOfStep(int step);
constexpr int stepsPerCycle() { return 2 * (kPositions - 1); }

struct Picture
{
    cv::Mat frame;      // BGR, as the camera sees the specimen at this focus position
    cv::Mat allInFocus; // BGR, the same geometry with every patch sharp
};

// The scene at a focus position (clamped into 0 .. kPositions - 1), width x height.
Picture render(int position, int width, int height);

// Depth of the specimen's surface under each pixel at a position's geometry,
// 0 .. kDepths - 1 (8-bit, one channel).
cv::Mat depthMap(int position, int width, int height);

} // namespace focusscene
