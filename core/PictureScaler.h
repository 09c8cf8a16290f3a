#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

// Scales 24-bit pictures (three bytes a pixel, rows of any stride) to another
// size. Each target pixel averages the source pixels it covers when
// shrinking and interpolates linearly between the nearest ones when growing;
// the first and third bytes of each pixel (red and blue) can be swapped on
// the way. Its tables are built once per pair of sizes, so scaling frame
// after frame allocates nothing. One per producer thread.
class PictureScaler
{
public:
    enum class Target {
        Packed24,  // three bytes a pixel, in the source's order (or swapped)
        Rgb32,     // QImage::Format_RGB32: the source read as R, G, B (B, G, R when swapped)
    };

    void scale(const uchar* source, int sourceWidth, int sourceHeight, qsizetype sourceStride, uchar* target,
               int targetWidth, int targetHeight, qsizetype targetStride, bool swapRedBlue,
               Target targetFormat = Target::Packed24);

private:
    // Source taps of each target position along one axis; the weights of a
    // position add up to exactly one (2^bits).
    struct Axis
    {
        std::vector<int> begin;  // targetLength + 1 offsets into index/weight
        std::vector<int> index;
        std::vector<std::uint32_t> weight;
        int sourceLength = 0;
        int targetLength = 0;
    };
    static void build(Axis& axis, int sourceLength, int targetLength, int bits);
    template<Target T>
    void scaleRows(const uchar* source, qsizetype sourceStride, uchar* target, qsizetype targetStride,
                   bool swapRedBlue);

    Axis m_x;
    Axis m_y;
    // One target row summed down the columns, still at the source width.
    std::vector<std::uint16_t> m_column;
};
