#include "AreaResize.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace arearesize {

namespace {

// For every destination index of one side, the source pixels it covers and
// their shares, in OpenCV's order: the partly covered first pixel, the whole
// ones, the partly covered last one. Destination index d has taps
// first[d] .. first[d + 1] - 1.
struct Taps
{
    std::vector<int> first;
    std::vector<int> source;
    std::vector<float> weight;

    int most() const
    {
        int n = 0;
        for (std::size_t d = 0; d + 1 < first.size(); ++d)
            n = std::max(n, first[d + 1] - first[d]);
        return n;
    }
};

Taps areaTaps(int sourceSize, int size, double scale)
{
    Taps taps;
    taps.first.reserve(std::size_t(size) + 1);
    auto add = [&taps](int source, float weight) {
        taps.source.push_back(source);
        taps.weight.push_back(weight);
    };
    for (int d = 0; d < size; ++d) {
        taps.first.push_back(int(taps.source.size()));
        const double from = d * scale;
        const double to = from + scale;
        const double cell = std::min(scale, sourceSize - from);
        int whole = cvCeil(from);
        int last = cvFloor(to);
        last = std::min(last, sourceSize - 1);
        whole = std::min(whole, last);
        if (whole - from > 1e-3)
            add(whole - 1, float((whole - from) / cell));
        for (int s = whole; s < last; ++s)
            add(s, float(1.0 / cell));
        if (to - last > 1e-3)
            add(last, float(std::min(std::min(to - last, 1.0), cell) / cell));
    }
    taps.first.push_back(int(taps.source.size()));
    return taps;
}

// Destination rows [rows.start, rows.end): each source row weighed along
// its width once, kept while the rows that follow still need it.
class ShrinkRows : public cv::ParallelLoopBody
{
public:
    ShrinkRows(const cv::Mat& src, cv::Mat& dst, const Taps& xTaps, const Taps& yTaps)
        : m_src(src)
        , m_dst(dst)
        , m_xTaps(xTaps)
        , m_yTaps(yTaps)
    {
    }

    void operator()(const cv::Range& rows) const override
    {
        const int channels = m_src.channels();
        const int width = m_dst.cols * channels;
        // A destination row takes at most yTaps.most() source rows and shares
        // only its first with the row before: one slot more never overwrites
        // a row still needed.
        const int rowSlots = m_yTaps.most() + 1;
        std::vector<std::vector<float>> weighed(static_cast<std::size_t>(rowSlots),
                                                std::vector<float>(static_cast<std::size_t>(width) + 1));
        std::vector<int> held(static_cast<std::size_t>(rowSlots), -1);
        std::vector<float> sum(static_cast<std::size_t>(width));
        for (int dy = rows.start; dy < rows.end; ++dy) {
            const int begin = m_yTaps.first[std::size_t(dy)], end = m_yTaps.first[std::size_t(dy) + 1];
            for (int k = begin; k < end; ++k) {
                const int sy = m_yTaps.source[std::size_t(k)];
                std::vector<float>& row = weighed[std::size_t(sy % rowSlots)];
                if (held[std::size_t(sy % rowSlots)] != sy) {
                    weighRow(m_src.ptr<uchar>(sy), channels, row.data());
                    held[std::size_t(sy % rowSlots)] = sy;
                }
                const float beta = m_yTaps.weight[std::size_t(k)];
                const float* b = row.data();
                float* s = sum.data();
                if (k == begin) {
                    for (int x = 0; x < width; ++x)
                        s[x] = beta * b[x];
                } else {
                    for (int x = 0; x < width; ++x)
                        s[x] += beta * b[x];
                }
            }
            uchar* out = m_dst.ptr<uchar>(dy);
            int x = 0;
#if CV_SIMD128
            // Rounded to nearest even and clamped, as saturate_cast does.
            for (; x + 16 <= width; x += 16) {
                const float* s = sum.data() + x;
                const cv::v_uint16x8 low = cv::v_pack_u(cv::v_round(cv::v_load(s)), cv::v_round(cv::v_load(s + 4)));
                const cv::v_uint16x8 high =
                    cv::v_pack_u(cv::v_round(cv::v_load(s + 8)), cv::v_round(cv::v_load(s + 12)));
                cv::v_store(out + x, cv::v_pack(low, high));
            }
#endif
            for (; x < width; ++x)
                out[x] = cv::saturate_cast<uchar>(sum[std::size_t(x)]);
        }
    }

private:
    // One source row along its width: each destination value the sum of its
    // taps' products, left to right.
    void weighRow(const uchar* source, int channels, float* out) const
    {
        switch (channels) {
        case 1:
            weighRow<1>(source, out);
            break;
        case 3:
            weighRow<3>(source, out);
            break;
        case 4:
            weighRow<4>(source, out);
            break;
        default:
            weighRow<2>(source, out);
            break;
        }
    }

    template<int Channels>
    void weighRow(const uchar* source, float* out) const
    {
        const int* first = m_xTaps.first.data();
        const int* index = m_xTaps.source.data();
        const float* weight = m_xTaps.weight.data();
        int dx = 0;
#if CV_SIMD128
        // Three or four channels as the lanes of one vector, each lane the
        // same products and sums as below. A pixel's four bytes are read even
        // for three channels, so the last source pixel of the row is left to
        // the plain loop; the fourth lane's value lands where the next
        // destination value is written next (the row buffer has one float more).
        if (Channels >= 3) {
            const int lastPixel = m_src.cols - 1;
            for (; dx < m_dst.cols && first[dx + 1] > first[dx] && index[first[dx + 1] - 1] < lastPixel; ++dx) {
                cv::v_float32x4 acc = cv::v_setzero_f32();
                for (int k = first[dx]; k < first[dx + 1]; ++k) {
                    // OpenCV reads the four bytes as an int: through an aligned one.
                    int packed;
                    std::memcpy(&packed, source + index[k] * Channels, sizeof packed);
                    const cv::v_uint32x4 bytes = cv::v_load_expand_q(reinterpret_cast<const uchar*>(&packed));
                    acc = acc + cv::v_cvt_f32(cv::v_reinterpret_as_s32(bytes)) * cv::v_setall_f32(weight[k]);
                }
                cv::v_store(out + dx * Channels, acc);
            }
        }
#endif
        for (; dx < m_dst.cols; ++dx) {
            float acc[Channels] = {};
            for (int k = first[dx]; k < first[dx + 1]; ++k) {
                const uchar* pixel = source + index[k] * Channels;
                const float w = weight[k];
                for (int c = 0; c < Channels; ++c)
                    acc[c] += float(pixel[c]) * w;
            }
            for (int c = 0; c < Channels; ++c)
                out[dx * Channels + c] = acc[c];
        }
    }

    const cv::Mat& m_src;
    cv::Mat& m_dst;
    const Taps& m_xTaps;
    const Taps& m_yTaps;
};

} // namespace

void resize(const cv::Mat& src, cv::Mat& dst, double scale)
{
    const cv::Size size(cv::saturate_cast<int>(src.cols * scale), cv::saturate_cast<int>(src.rows * scale));
    const double inverse = 1.0 / scale;
    const bool wholeFactor = std::abs(inverse - cv::saturate_cast<int>(inverse)) < DBL_EPSILON;
    // Enlarging, a whole factor, the same size or another depth: OpenCV's own
    // ways are not the slow one.
    if (src.empty() || src.depth() != CV_8U || src.channels() > 4 || !(scale > 0.0) || inverse < 1.0 || wholeFactor
        || size.empty() || size == src.size()) {
        cv::resize(src, dst, cv::Size(), scale, scale, cv::INTER_AREA);
        return;
    }
    const Taps xTaps = areaTaps(src.cols, size.width, inverse);
    const Taps yTaps = areaTaps(src.rows, size.height, inverse);
    // Its own header: dst may be src.
    const cv::Mat source = src;
    dst.create(size, source.type());
    cv::parallel_for_(cv::Range(0, size.height), ShrinkRows(source, dst, xTaps, yTaps),
                      double(dst.total()) / double(1 << 16));
}

} // namespace arearesize
