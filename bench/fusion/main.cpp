// A 7-frame 2048 x 1536 focus sweep of the virtual camera's focus scene, fused
// by the worker (base plus six runs, registration included) and by a plain
// Laplacian-pyramid fusion written here (5 levels, per level the coefficient
// of largest absolute value, the top level averaged), which is handed the
// frames already brought to the base geometry with their exact magnification.
// Prints the PSNR and sharpness of both against the scene's all-in-focus
// picture and the CPU time of all threads, best of 3; checks that the worker's
// picture equals the plain form of its own steps byte for byte.

#include "FocusScene.h"
#include "FusionQuality.h"
#include "PlainJingShen.h"
#include "ThreadJingShen.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>

#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 1536;
// Each timing keeps the lowest of kRepeats runs, so one run slowed by other load on the machine
// does not set the figure.
constexpr int kRepeats = 3;

// Sums user and system CPU time of the whole process (RUSAGE_SELF), so the worker's threads count
// as well as this one; for example 1 s + 2 s with 500000 + 250000 µs gives 3.75.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Converts an 8-bit 3-channel BGR matrix and copies it row by row, width * 3 bytes each, because a
// QImage scanline and a cv::Mat row may have different strides.
QImage toRgbImage(const cv::Mat& bgr)
{
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    QImage picture(rgb.cols, rgb.rows, QImage::Format_RGB888);
    for (int y = 0; y < rgb.rows; ++y)
        std::memcpy(picture.scanLine(y), rgb.ptr(y), std::size_t(rgb.cols) * 3);
    return picture;
}

// Assumes a picture of 3 bytes per pixel in RGB order, as toRgbImage makes; rows are copied singly
// for the same stride reason.
cv::Mat toBgrMat(const QImage& picture)
{
    cv::Mat rgb(picture.height(), picture.width(), CV_8UC3);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(rgb.ptr(y), picture.constScanLine(y), std::size_t(picture.width()) * 3);
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// The first frame starts the sweep; each later frame gets its own event loop that quits on
// startAutoFinish, so the next frame is handed over only after the worker has signalled the last
// one. The lambda keeps the latest emitted picture, and accepted is the worker's frameCount at the
// end.
QImage fuseWithWorker(const std::vector<QImage>& frames, int& accepted)
{
    ThreadJingShen worker;
    QImage result;
    QObject::connect(&worker, &ThreadJingShen::startAutoFinish, [&result](const QImage& p) { result = p; });
    worker.beginSweep(frames.front());
    for (std::size_t i = 1; i < frames.size(); ++i) {
        QEventLoop loop;
        QObject::connect(&worker, &ThreadJingShen::startAutoFinish, &loop, &QEventLoop::quit);
        worker.startFrame(frames[i]);
        loop.exec();
    }
    accepted = worker.frameCount();
    return result;
}

// Frame i shows the scene magnified by magnification(i): shrink it back about the centre.
cv::Mat toBaseGeometry(const cv::Mat& frame, int position)
{
    const double s = 1.0 / focusscene::magnification(position);
    const double cx = frame.cols / 2.0, cy = frame.rows / 2.0;
    // x' = s * x + (cx - 0.5)(1 - s) keeps the pixel-centre point cx - 0.5 fixed; at 2048 wide,
    // 1023.5 maps to itself while every other point moves toward it by the factor s.
    // BORDER_REPLICATE fills the edge that a shrink leaves uncovered.
    const cv::Mat m = (cv::Mat_<double>(2, 3) << s, 0, (cx - 0.5) * (1 - s), 0, s, (cy - 0.5) * (1 - s));
    cv::Mat out;
    cv::warpAffine(frame, out, m, frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

cv::Mat laplacianFusion(const std::vector<cv::Mat>& frames)
{
    constexpr int kLevels = 5;
    std::vector<std::vector<cv::Mat>> pyramids;
    for (const cv::Mat& f : frames) {
        std::vector<cv::Mat> levels;
        cv::Mat current;
        // Float keeps the negative detail coefficients that 8-bit would clip.
        f.convertTo(current, CV_32F);
        for (int l = 0; l < kLevels - 1; ++l) {
            cv::Mat down, up;
            cv::pyrDown(current, down);
            // Passing current.size() makes the upsampled level match even when a size is odd, so
            // the subtraction is defined.
            cv::pyrUp(down, up, current.size());
            levels.push_back(current - up);
            current = down;
        }
        levels.push_back(current);
        pyramids.push_back(levels);
    }
    std::vector<cv::Mat> fused(kLevels);
    // Starts from frame 0's coefficients; a later frame wins only where its magnitude is strictly
    // larger, so ties stay with the earlier frame, and each channel is chosen separately by the
    // multi-channel mask.
    for (int l = 0; l < kLevels - 1; ++l) {
        fused[l] = pyramids[0][l].clone();
        cv::Mat best = cv::abs(pyramids[0][l]);
        for (std::size_t k = 1; k < pyramids.size(); ++k) {
            const cv::Mat a = cv::abs(pyramids[k][l]);
            const cv::Mat larger = a > best;
            pyramids[k][l].copyTo(fused[l], larger);
            a.copyTo(best, larger);
        }
    }
    // The top level (128 x 96 for 2048 x 1536 after four halvings) is the mean of all frames
    // rather than a choice.
    fused[kLevels - 1] = cv::Mat::zeros(pyramids[0][kLevels - 1].size(), CV_32FC3);
    for (const auto& p : pyramids)
        fused[kLevels - 1] += p[kLevels - 1] / double(pyramids.size());
    cv::Mat out = fused[kLevels - 1];
    // Collapses from coarse to fine: upsample to the next finer size, then add that level's fused
    // detail.
    for (int l = kLevels - 2; l >= 0; --l) {
        cv::Mat up;
        cv::pyrUp(out, up, fused[l].size());
        out = up + fused[l];
    }
    cv::Mat result;
    // The conversion rounds and saturates, so values under 0 or over 255 become 0 or 255.
    out.convertTo(result, CV_8U);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<QImage> frames;
    std::vector<cv::Mat> bgrFrames;
    for (int p = 0; p < focusscene::kPositions; ++p) {
        const focusscene::Picture picture = focusscene::render(p, kWidth, kHeight);
        bgrFrames.push_back(picture.frame);
        frames.push_back(toRgbImage(picture.frame));
    }
    // The truth is taken from the render of position 0, the frame both fusions start from.
    const cv::Mat truth = focusscene::render(0, kWidth, kHeight).allInFocus;

    // Starts high so the first measured time always becomes the minimum.
    double fusionCpu = 1e9;
    QImage fusedImage;
    int accepted = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const double t0 = cpuSeconds();
        fusedImage = fuseWithWorker(frames, accepted);
        fusionCpu = std::min(fusionCpu, cpuSeconds() - t0);
    }
    const cv::Mat fused = toBgrMat(fusedImage);
    // For profiling the worker alone.
    if (argc > 1 && std::strcmp(argv[1], "--worker-only") == 0) {
        std::printf("fusion cpu-s: %.2f\n", fusionCpu);
        return 0;
    }

    std::vector<cv::Mat> aligned;
    for (int p = 0; p < focusscene::kPositions; ++p)
        aligned.push_back(toBaseGeometry(bgrFrames[std::size_t(p)], p));
    double referenceCpu = 1e9;
    cv::Mat reference;
    for (int i = 0; i < kRepeats; ++i) {
        const double t0 = cpuSeconds();
        reference = laplacianFusion(aligned);
        referenceCpu = std::min(referenceCpu, cpuSeconds() - t0);
    }

    // The same frames in the same order are run synchronously through the plain steps; the last
    // returned picture must equal the worker's picture in format, size and every pixel.
    PlainJingShen plain;
    plain.beginSweep(frames.front());
    QImage plainImage;
    for (std::size_t i = 1; i < frames.size(); ++i)
        plainImage = plain.processFrame(frames[i]);
    const bool identical = plainImage == fusedImage;

    // Each frame is scored against its own position's all-in-focus picture; the best of these is
    // the figure that fusion has to beat.
    double bestFramePsnr = 0.0;
    for (int p = 0; p < focusscene::kPositions; ++p)
        bestFramePsnr = std::max(bestFramePsnr, fusionquality::psnr(bgrFrames[std::size_t(p)],
                                                                    focusscene::render(p, kWidth, kHeight).allInFocus));
    std::printf("frames fused: %d of %d, best single frame psnr dB: %.2f\n", accepted,
                focusscene::kPositions, bestFramePsnr);
    std::printf("identical to the plain steps: %s\n", identical ? "yes" : "NO");
    std::printf("fusion psnr dB: %.2f reference psnr dB: %.2f\n", fusionquality::psnr(fused, truth),
                fusionquality::psnr(reference, truth));
    std::printf("fusion sharpness: %.3f reference sharpness: %.3f\n", fusionquality::sharpness(fused, truth),
                fusionquality::sharpness(reference, truth));
    std::printf("fusion cpu-s: %.2f reference cpu-s: %.2f\n", fusionCpu, referenceCpu);
    // Exits 1 when the worker and the plain steps disagree.
    return identical ? 0 : 1;
}
