#pragma once

#include "ImageFiles.h"
#include "ThreadPinJie.h"

#include <QVector>

#include <opencv2/core.hpp>

// The stitched picture as pure functions: growth, feathered placement, the
// confirmation of two searches' votes, the export crops and the relocation by
// SIFT. Canvas and frames are 8-bit three-channel pictures (RGB); a pixel
// whose three channels are 0 is empty.
namespace pinjie {

// The largest picture the program makes; pictures read from disk are held to it.
constexpr int kMaxCanvasSide = kMaxPictureSide;
constexpr int kGrowthStep = 300;

// 5000 for the precise algorithm, 2500 for the fast one.
int canvasSide(bool precise);
// 300 below 300, else the overhang rounded down to a multiple of 300.
int growthStep(int overhang);
// Where the first frame of a new canvas goes: centred, integer halves.
cv::Rect centredRect(cv::Size canvas, cv::Size frame);

struct Placement
{
    cv::Point pos;    // the frame's top-left in the (grown) canvas
    cv::Point offset; // how far the old content moved right and down by growth on the left or top
    bool placed = false;
    bool tooLarge = false; // a growth beyond kMaxCanvasSide was refused; nothing placed
    bool grew = false;     // canvas is a new, larger matrix (also possible with tooLarge)
};

// Places frame with its top-left at pos, growing canvas (a new matrix) in
// 300-pixel steps first when it does not fit, then blends it with the
// weights of mask (CV_32FC1, the frame's size).
Placement placeFrame(cv::Mat& canvas, const cv::Mat& frame, const cv::Mat& mask, cv::Point pos);
// The blend alone, into the canvas region at pos, which must fit (else
// nothing happens). A mask of another size than the frame's counts as all 1.
void blendFrame(cv::Mat& canvas, const cv::Mat& frame, const cv::Mat& mask, cv::Point pos);

// Shift of the best 70 % of votes sorted by count, largest first, weighted by
// count, in whole pixels (half away from zero); false when that share is below one vote.
bool weightedMeanShift(const QVector<ShiftVote>& sorted, int total, cv::Point* shift);
// The confirmation of a fast search by the one before: bins of fresh that
// stored also holds, counts summed, sorted; true with the mean shift when the
// best merged bin holds more than 9 votes.
bool confirmShift(const QVector<ShiftVote>& stored, const QVector<ShiftVote>& fresh, cv::Point* shift);
// The mean shift of a relocation's votes.
bool relocationShift(QVector<ShiftVote> votes, cv::Point* shift);

// Headers of sub-regions; both stop at an empty picture.
cv::Mat cropBlackBorder(const cv::Mat& picture);
cv::Mat cropToInnerRect(const cv::Mat& picture);
// The exported region of the canvas: black border cropped, then the inner
// rectangle when inner is set.
cv::Mat exportRegion(const cv::Mat& canvas, bool inner);

// The frame's top-left in the canvas by SIFT on quarter-size pictures, or false.
bool findBySift(const cv::Mat& canvas, const cv::Mat& frame, cv::Point* topLeft);

} // namespace pinjie
