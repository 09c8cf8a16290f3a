#pragma once

#include <opencv2/core.hpp>

// How close a fused picture comes to the all-in-focus truth of a scene: used
// by the fusion tests and benchmarks. Both pictures 8-bit, grey or BGR, the
// same size and channels, in the same geometry.
namespace fusionquality {

// Peak signal-to-noise ratio in dB over every byte; 99 for identical pictures.
double psnr(const cv::Mat& picture, const cv::Mat& truth);

// Over the 32 x 32 tiles of the central 90 % of the truth (in both directions)
// that carry texture, the mean of min(1, gradient energy of the picture ÷
// gradient energy of the truth), on grey values: 1 when the picture keeps all
// the detail, lower as it blurs. Copying pixels cannot score above 1.
double sharpness(const cv::Mat& picture, const cv::Mat& truth);

// Mean squared grey gradient a tile of the truth needs to count as textured.
constexpr double kTexturedEnergy = 4.0;
constexpr int kTile = 32;

} // namespace fusionquality
