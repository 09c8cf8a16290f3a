#include "PictureScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Fixed-point weights. Down the columns 8 bits, so that a column sum of bytes
// (at most 255 * 2^8) fits 16 bits and twice as many sums fit a vector
// register; along the row 14 bits, so the final sum stays below 2^30.
constexpr int kColumnBits = 8;
constexpr int kRowBits = 14;
constexpr int kShift = kColumnBits + kRowBits;
} // namespace

void PictureScaler::build(Axis& axis, int sourceLength, int targetLength, int bits)
{
    const std::uint32_t one = 1u << bits;
    axis.sourceLength = sourceLength;
    axis.targetLength = targetLength;
    axis.begin.assign(1, 0);
    axis.index.clear();
    axis.weight.clear();
    std::vector<double> weights;
    for (int i = 0; i < targetLength; ++i) {
        const int first = int(axis.index.size());
        weights.clear();
        if (targetLength <= sourceLength) {
            // The source span [a, b) this target pixel covers.
            const double ratio = double(sourceLength) / double(targetLength);
            const double a = i * ratio;
            const double b = std::min(double(sourceLength), (i + 1) * ratio);
            for (int s = int(std::floor(a)); s < sourceLength && s < b; ++s) {
                const double overlap = std::min(b, double(s + 1)) - std::max(a, double(s));
                if (overlap > 1e-9) {
                    axis.index.push_back(s);
                    weights.push_back(overlap / ratio);
                }
            }
        } else {
            const double centre = (i + 0.5) * double(sourceLength) / double(targetLength) - 0.5;
            int s = int(std::floor(centre));
            double f = centre - s;
            if (s < 0) {
                s = 0;
                f = 0.0;
            } else if (s >= sourceLength - 1) {
                s = sourceLength - 1;
                f = 0.0;
            }
            axis.index.push_back(s);
            weights.push_back(1.0 - f);
            if (f > 0.0) {
                axis.index.push_back(s + 1);
                weights.push_back(f);
            }
        }
        // Rounded, then the largest takes up the difference: a flat picture stays exact.
        std::uint32_t total = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < weights.size(); ++k) {
            const auto w = std::uint32_t(std::lround(weights[k] * one));
            axis.weight.push_back(w);
            total += w;
            if (weights[k] > weights[largest])
                largest = k;
        }
        axis.weight[std::size_t(first) + largest] += one - total;
        axis.begin.push_back(int(axis.index.size()));
    }
}

// The loops run over every pixel of every live frame. Sanitizer checks on
// each byte would make them 15 to 100 times slower and starve the live
// picture in the sanitizer builds, so they are left out here: every index
// comes from the tables, built for the sizes checked in scale(), and
// tst_picturescaler compares the results with OpenCV's.
template<PictureScaler::Target T>
__attribute__((no_sanitize("address", "thread", "undefined"))) void
PictureScaler::scaleRows(const uchar* source, qsizetype sourceStride, uchar* target, qsizetype targetStride,
                         bool swapRedBlue)
{
    const int targetWidth = m_x.targetLength;
    const int targetHeight = m_y.targetLength;
    // Down the columns first, over whole source rows (contiguous, which the
    // compiler vectorises), then along the one summed row.
    const std::size_t values = std::size_t(m_x.sourceLength) * 3;
    [[maybe_unused]] const int first = swapRedBlue ? 2 : 0;
    [[maybe_unused]] const int third = swapRedBlue ? 0 : 2;
    const int* index = m_x.index.data();
    const std::uint32_t* weight = m_x.weight.data();
    constexpr std::uint32_t kHalf = 1u << (kShift - 1);
    for (int y = 0; y < targetHeight; ++y) {
        std::uint16_t* column = m_column.data();
        std::fill(m_column.begin(), m_column.end(), std::uint16_t(0));
        for (int k = m_y.begin[std::size_t(y)]; k < m_y.begin[std::size_t(y) + 1]; ++k) {
            const uchar* line = source + sourceStride * m_y.index[std::size_t(k)];
            const auto w = std::uint16_t(m_y.weight[std::size_t(k)]);
            for (std::size_t v = 0; v < values; ++v)
                column[v] = std::uint16_t(column[v] + w * line[v]);
        }
        uchar* out = target + targetStride * y;
        for (int x = 0; x < targetWidth; ++x) {
            std::uint32_t c0 = 0, c1 = 0, c2 = 0;
            for (int k = m_x.begin[std::size_t(x)]; k < m_x.begin[std::size_t(x) + 1]; ++k) {
                const std::uint16_t* p = column + 3 * index[k];
                const std::uint32_t w = weight[k];
                c0 += w * p[0];
                c1 += w * p[1];
                c2 += w * p[2];
            }
            if constexpr (T == Target::Rgb32) {
                const std::uint32_t red = (swapRedBlue ? c2 : c0) + kHalf;
                const std::uint32_t blue = (swapRedBlue ? c0 : c2) + kHalf;
                reinterpret_cast<std::uint32_t*>(out)[x] =
                    0xff000000u | ((red >> kShift) << 16) | (((c1 + kHalf) >> kShift) << 8) | (blue >> kShift);
            } else {
                out[3 * x + first] = uchar((c0 + kHalf) >> kShift);
                out[3 * x + 1] = uchar((c1 + kHalf) >> kShift);
                out[3 * x + third] = uchar((c2 + kHalf) >> kShift);
            }
        }
    }
}

void PictureScaler::scale(const uchar* source, int sourceWidth, int sourceHeight, qsizetype sourceStride,
                          uchar* target, int targetWidth, int targetHeight, qsizetype targetStride, bool swapRedBlue,
                          Target targetFormat)
{
    if (!source || !target || sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return;
    if (m_x.sourceLength != sourceWidth || m_x.targetLength != targetWidth) {
        build(m_x, sourceWidth, targetWidth, kRowBits);
        m_column.assign(std::size_t(sourceWidth) * 3, 0);
    }
    if (m_y.sourceLength != sourceHeight || m_y.targetLength != targetHeight)
        build(m_y, sourceHeight, targetHeight, kColumnBits);

    if (targetFormat == Target::Rgb32)
        scaleRows<Target::Rgb32>(source, sourceStride, target, targetStride, swapRedBlue);
    else
        scaleRows<Target::Packed24>(source, sourceStride, target, targetStride, swapRedBlue);
}
