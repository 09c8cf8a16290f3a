#pragma once

#include <QString>

// Exposure scales of the network models: slider position, the text shown for
// it and the exposure sent to the camera. Pure functions; the models send.

// Stepped scale (Q71, Q73, N41), in microseconds. Short: 3i + 7 for 0..5541.
// Long: 32i + 7 us up to 30, then 1 ms steps to 100 ms (130), 50 ms steps to
// 950 ms (147), 0.1 s steps to 5 s (188).
int steppedExposure(int position, bool longExposure);
QString steppedExposureText(int position, bool longExposure);
// The nearest position of an exposure in microseconds (a tie to the upper);
// taken as unsigned, so negative values count as very long.
int steppedExposureIndex(int value, bool longExposure);

// N21: position p is 3p + 32 microseconds.
int microsecondExposure(int position);
QString microsecondExposureText(int position);
int microsecondExposureIndex(int value);
