#include "LiveFusion.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include <algorithm>
#include <cstdint>

namespace livefusion {

namespace {

constexpr double kReduction = 0.125;
constexpr int kBlurSide = 25;
constexpr double kGuidedEps = 2.0;

// Tile side and grid offset along one side of the reduced picture.
void gridSide(int reduced, int& side, int& offset)
{
    side = reduced / kTilesPerSide;
    offset = 0;
    if (side % 2 != 0) {
        side -= 1;
        offset = (reduced - kTilesPerSide * side) / 2;
    }
}

inline uchar clampByte(int v)
{
    return uchar(std::clamp(v, 0, 255));
}

} // namespace

cv::Rect TileGrid::tile(int i) const
{
    return cv::Rect(x0 + (i % kTilesPerSide) * tileWidth, y0 + (i / kTilesPerSide) * tileHeight, tileWidth,
                    tileHeight);
}

TileGrid tileGrid(cv::Size reduced)
{
    TileGrid grid;
    gridSide(reduced.width, grid.tileWidth, grid.x0);
    gridSide(reduced.height, grid.tileHeight, grid.y0);
    return grid;
}

cv::Size reducedSize(cv::Size full)
{
    // As cv::resize rounds a size scaled by a factor.
    return cv::Size(cvRound(full.width * kReduction), cvRound(full.height * kReduction));
}

void reduceFirstChannel(const cv::Mat& picture, cv::Mat& reduced)
{
    CV_Assert(picture.depth() == CV_8U);
    const cv::Size size = reducedSize(picture.size());
    reduced.create(size, CV_8U);
    const int channels = picture.channels();
    // At a factor of exactly 1/8 output pixel x samples source x 8x + 3.5:
    // the mean of pixels 8x + 3 and 8x + 4 in both directions, rounded half
    // up, which is what the fixed-point bilinear resize computes. A side of
    // 8k + 4 pixels with k odd rounds up to k + 1 values, the last of which
    // has only pixel 8k + 3 in that direction.
    const int lastRow = picture.rows - 1, lastColumn = picture.cols - 1;
    for (int y = 0; y < size.height; ++y) {
        const uchar* upper = picture.ptr<uchar>(8 * y + 3);
        const uchar* lower = picture.ptr<uchar>(std::min(8 * y + 4, lastRow));
        uchar* out = reduced.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x) {
            const int left = (8 * x + 3) * channels;
            const int right = std::min(8 * x + 4, lastColumn) * channels;
            out[x] = uchar((upper[left] + upper[right] + lower[left] + lower[right] + 2) >> 2);
        }
    }
}

void tileSharpness(const cv::Mat& picture, std::vector<double>& tiles, TileScratch& scratch)
{
    tiles.clear();
    if (picture.empty())
        return;
    const TileGrid grid = tileGrid(reducedSize(picture.size()));
    if (grid.isEmpty())
        return;
    reduceFirstChannel(picture, scratch.reduced);
    const cv::Mat& reduced = scratch.reduced;
    // Neighbours of every column, reflected without repeating the edge.
    const int cols = reduced.cols, rows = reduced.rows;
    scratch.left.resize(std::size_t(cols));
    scratch.right.resize(std::size_t(cols));
    for (int x = 0; x < cols; ++x) {
        scratch.left[std::size_t(x)] = x > 0 ? x - 1 : 1;
        scratch.right[std::size_t(x)] = x + 1 < cols ? x + 1 : cols - 2;
    }

    // The 3 x 3 Sobel response with dx = dy = 1 is the exact integer
    // (lower right - lower left) - (upper right - upper left), which becomes 0
    // where negative in unsigned 16 bits; summed here without the response
    // picture, which on the decoder thread costs more to set up than to fill.
    tiles.assign(kTileCount, 0.0);
    std::uint64_t sums[kTilesPerSide];
    for (int ty = 0; ty < kTilesPerSide; ++ty) {
        std::fill(std::begin(sums), std::end(sums), 0);
        for (int r = 0; r < grid.tileHeight; ++r) {
            const int y = grid.y0 + ty * grid.tileHeight + r;
            const uchar* upper = reduced.ptr<uchar>(y > 0 ? y - 1 : 1);
            const uchar* lower = reduced.ptr<uchar>(y + 1 < rows ? y + 1 : rows - 2);
            for (int tx = 0; tx < kTilesPerSide; ++tx) {
                std::uint64_t s = 0;
                const int begin = grid.x0 + tx * grid.tileWidth;
                for (int x = begin; x < begin + grid.tileWidth; ++x) {
                    const int l = scratch.left[std::size_t(x)], rt = scratch.right[std::size_t(x)];
                    const int d = (int(lower[rt]) - int(lower[l])) - (int(upper[rt]) - int(upper[l]));
                    s += std::uint64_t(std::max(d, 0));
                }
                sums[tx] += s;
            }
        }
        // As cv::mean scales a sum.
        const double scale = 1.0 / double(grid.tileWidth * grid.tileHeight);
        for (int tx = 0; tx < kTilesPerSide; ++tx)
            tiles[std::size_t(ty * kTilesPerSide + tx)] = double(sums[tx]) * scale;
    }
}

void focusWeightMap(const cv::Mat& y, int radius, cv::Mat& blur, cv::Mat& weight, WeightScratch& s)
{
    cv::blur(y, blur, cv::Size(kBlurSide, kBlurSide), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    // |Y - B|, the sum of the two saturating differences.
    cv::absdiff(y, blur, s.difference);
    cv::resize(y, s.reducedY, cv::Size(), kReduction, kReduction, cv::INTER_LINEAR);
    cv::resize(s.difference, s.reducedDifference, cv::Size(), kReduction, kReduction, cv::INTER_LINEAR);
    cv::ximgproc::guidedFilter(s.reducedY, s.reducedDifference, s.guided, radius, kGuidedEps, -1);
    // Eight times larger is the frame's size only when its sides divide by
    // eight; the map must cover the frame exactly.
    cv::resize(s.guided, s.enlarged, y.size(), 0.0, 0.0, cv::INTER_LINEAR);
    cv::blur(s.difference, s.fineDifference, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    cv::add(s.enlarged, s.fineDifference, weight);
}

void Accumulators::create(cv::Size size)
{
    weightSum.create(size, CV_32F);
    bestWeight.create(size, CV_8U);
    sumY.create(size, CV_32F);
    sumCr.create(size, CV_32F);
    sumCb.create(size, CV_32F);
    detail.create(size, CV_16S);
    count.create(size, CV_8U);
    outY.create(size, CV_8U);
    outCr.create(size, CV_8U);
    outCb.create(size, CV_8U);
}

void Accumulators::release()
{
    *this = Accumulators();
}

void startAccumulators(Accumulators& acc, const cv::Mat& y, const cv::Mat& cr, const cv::Mat& cb,
                       const cv::Mat& blur, const cv::Mat& weight)
{
    acc.create(y.size());
    acc.count.setTo(cv::Scalar(kCountStart));
    y.copyTo(acc.outY);
    cr.copyTo(acc.outCr);
    cb.copyTo(acc.outCb);
    // Whole planes at a time rather than a loop over pixels, which the
    // checker builds slow down many times on every start. Every value is an
    // integer that float holds exactly (at most 64 * 64 * 255), so the
    // products are those of the per-pixel rule.
    cv::min(weight, cv::Scalar(kMaxWeight), acc.bestWeight);
    acc.bestWeight.convertTo(acc.weightSum, CV_32F);
    cv::multiply(acc.weightSum, acc.weightSum, acc.weightSum);
    const cv::Mat* planes[3] = {&y, &cr, &cb};
    cv::Mat* sums[3] = {&acc.sumY, &acc.sumCr, &acc.sumCb};
    for (int i = 0; i < 3; ++i) {
        planes[i]->convertTo(*sums[i], CV_32F);
        cv::multiply(*sums[i], acc.weightSum, *sums[i]);
    }
    cv::subtract(y, blur, acc.detail, cv::noArray(), CV_16S);
}

namespace {

// One row of the running picture and of the frame being folded in.
struct BlendRow
{
    const uchar* y;
    const uchar* cr;
    const uchar* cb;
    const uchar* blur;
    const uchar* weight;
    float* sum;
    uchar* best;
    float* sumY;
    float* sumCr;
    float* sumCb;
    short* detail;
    uchar* count;
    uchar* outY;
    uchar* outCr;
    uchar* outCb;
};

// The rules for one pixel; the vector form below computes the same values.
inline void blendPixel(const BlendRow& r, int x, float meanY, const Gains& gains)
{
    if (r.sum[x] == 0.0f && r.weight[x] == 0)
        return;
    const int w = std::min<int>(r.weight[x], kMaxWeight);
    const int b = r.best[x];
    if (b <= kSoftBlendLimit) {
        const float q = float(w * w);
        const float s = r.sum[x] + q;
        r.sum[x] = s;
        r.sumY[x] += q * float(r.y[x]);
        r.sumCr[x] += q * float(r.cr[x]);
        r.sumCb[x] += q * float(r.cb[x]);
        if (r.count[x] < kCountStop)
            ++r.count[x];
        if (w > b) {
            r.best[x] = uchar(w);
            r.detail[x] = short((int(r.detail[x]) * b + (int(r.y[x]) - int(r.blur[x])) * w) / (b + w));
        }
        const float c = float(r.count[x]);
        const float stretch = c / float(kCountStart);
        const int base = int((r.sumY[x] / s - meanY) * stretch * gains.contrast + meanY + 0.5f);
        const float sharpen = c / float(kCountStop) * float(r.detail[x]) * gains.sharpen;
        r.outY[x] = clampByte(int(float(base) + sharpen));
        r.outCr[x] = clampByte(int(128.0f + (r.sumCr[x] / s - 128.0f) * stretch * gains.saturation + 0.5f));
        r.outCb[x] = clampByte(int(128.0f + (r.sumCb[x] / s - 128.0f) * stretch * gains.saturation + 0.5f));
    } else if (w >= b) {
        // The sharper (or as sharp) newer frame takes the pixel whole.
        const float fw = float(w);
        r.sum[x] = fw;
        r.sumY[x] = fw * float(r.y[x]);
        r.sumCr[x] = fw * float(r.cr[x]);
        r.sumCb[x] = fw * float(r.cb[x]);
        r.count[x] = uchar(kCountStart);
        r.best[x] = uchar(w);
        r.outY[x] = r.y[x];
        r.outCr[x] = r.cr[x];
        r.outCb[x] = r.cb[x];
    }
}

#if CV_SIMD128
using cv::v_float32x4;
using cv::v_int32x4;

inline v_float32x4 bytesAsFloat(const cv::v_uint32x4& v)
{
    return cv::v_cvt_f32(cv::v_reinterpret_as_s32(v));
}

// Four lanes of blendPixel, every value kept in float (all are integers or
// the same float expressions in the same order), each lane finally taking
// the soft blend, the replacement or its old values.
struct Lanes
{
    v_float32x4 sum, sumY, sumCr, sumCb, best, count, detail, outY, outCr, outCb;
};

inline Lanes blendLanes(const Lanes& old, const v_float32x4& y, const v_float32x4& cr, const v_float32x4& cb,
                        const v_float32x4& blur, const v_float32x4& weight, float meanY, const Gains& g)
{
    const v_float32x4 zero = cv::v_setzero_f32();
    const v_float32x4 one = cv::v_setall_f32(1.0f);
    const v_float32x4 skip = (old.sum == zero) & (weight == zero);
    const v_float32x4 w = cv::v_min(weight, cv::v_setall_f32(float(kMaxWeight)));
    const v_float32x4 b = old.best;
    const v_float32x4 softArea = b <= cv::v_setall_f32(float(kSoftBlendLimit));
    const v_float32x4 soft = softArea & ~skip;
    const v_float32x4 replace = (w >= b) & ~softArea & ~skip;

    // Soft blend.
    const v_float32x4 q = w * w;
    Lanes s;
    s.sum = old.sum + q;
    s.sumY = old.sumY + q * y;
    s.sumCr = old.sumCr + q * cr;
    s.sumCb = old.sumCb + q * cb;
    s.count = cv::v_select(old.count < cv::v_setall_f32(float(kCountStop)), old.count + one, old.count);
    const v_float32x4 raise = w > b;
    s.best = cv::v_select(raise, w, b);
    // Integers far below 2^24 divided by at most 128: the truncated float
    // quotient is the integer quotient.
    const v_float32x4 mixed = cv::v_cvt_f32(cv::v_trunc((old.detail * b + (y - blur) * w) / cv::v_max(b + w, one)));
    s.detail = cv::v_select(raise, mixed, old.detail);
    const v_float32x4 stretch = s.count / cv::v_setall_f32(float(kCountStart));
    const v_float32x4 mean = cv::v_setall_f32(meanY);
    const v_float32x4 half = cv::v_setall_f32(0.5f);
    const v_float32x4 base = cv::v_cvt_f32(
        cv::v_trunc((s.sumY / s.sum - mean) * stretch * cv::v_setall_f32(g.contrast) + mean + half));
    const v_float32x4 sharpen = s.count / cv::v_setall_f32(float(kCountStop)) * s.detail * cv::v_setall_f32(g.sharpen);
    const v_float32x4 lo = zero;
    const v_float32x4 hi = cv::v_setall_f32(255.0f);
    const v_float32x4 c128 = cv::v_setall_f32(128.0f);
    const v_float32x4 saturation = cv::v_setall_f32(g.saturation);
    s.outY = cv::v_min(cv::v_max(cv::v_cvt_f32(cv::v_trunc(base + sharpen)), lo), hi);
    s.outCr = cv::v_min(
        cv::v_max(cv::v_cvt_f32(cv::v_trunc(c128 + (s.sumCr / s.sum - c128) * stretch * saturation + half)), lo), hi);
    s.outCb = cv::v_min(
        cv::v_max(cv::v_cvt_f32(cv::v_trunc(c128 + (s.sumCb / s.sum - c128) * stretch * saturation + half)), lo), hi);

    // Replacement.
    Lanes r;
    r.sum = w;
    r.sumY = w * y;
    r.sumCr = w * cr;
    r.sumCb = w * cb;
    r.count = cv::v_setall_f32(float(kCountStart));
    r.best = w;
    r.detail = old.detail;
    r.outY = y;
    r.outCr = cr;
    r.outCb = cb;

    auto pick = [&](v_float32x4 Lanes::*field) {
        return cv::v_select(soft, s.*field, cv::v_select(replace, r.*field, old.*field));
    };
    Lanes out;
    for (v_float32x4 Lanes::*field : {&Lanes::sum, &Lanes::sumY, &Lanes::sumCr, &Lanes::sumCb, &Lanes::best,
                                       &Lanes::count, &Lanes::detail, &Lanes::outY, &Lanes::outCr, &Lanes::outCb})
        out.*field = pick(field);
    return out;
}

inline void storeBytes(uchar* p, const v_float32x4& a, const v_float32x4& b)
{
    cv::v_pack_u_store(p, cv::v_pack(cv::v_trunc(a), cv::v_trunc(b)));
}

// Eight pixels from x on, as two groups of four lanes.
inline void blendEight(const BlendRow& r, int x, float meanY, const Gains& g)
{
    cv::v_uint32x4 u[2];
    auto bytes = [&u](const uchar* p, v_float32x4 (&f)[2]) {
        cv::v_expand(cv::v_load_expand(p), u[0], u[1]);
        f[0] = bytesAsFloat(u[0]);
        f[1] = bytesAsFloat(u[1]);
    };
    v_float32x4 y[2], cr[2], cb[2], blur[2], weight[2], best[2], count[2], outY[2], outCr[2], outCb[2];
    bytes(r.y + x, y);
    bytes(r.cr + x, cr);
    bytes(r.cb + x, cb);
    bytes(r.blur + x, blur);
    bytes(r.weight + x, weight);
    bytes(r.best + x, best);
    bytes(r.count + x, count);
    bytes(r.outY + x, outY);
    bytes(r.outCr + x, outCr);
    bytes(r.outCb + x, outCb);
    v_int32x4 d[2];
    cv::v_expand(cv::v_load(r.detail + x), d[0], d[1]);

    Lanes out[2];
    for (int h = 0; h < 2; ++h) {
        Lanes old;
        old.sum = cv::v_load(r.sum + x + 4 * h);
        old.sumY = cv::v_load(r.sumY + x + 4 * h);
        old.sumCr = cv::v_load(r.sumCr + x + 4 * h);
        old.sumCb = cv::v_load(r.sumCb + x + 4 * h);
        old.best = best[h];
        old.count = count[h];
        old.detail = cv::v_cvt_f32(d[h]);
        old.outY = outY[h];
        old.outCr = outCr[h];
        old.outCb = outCb[h];
        out[h] = blendLanes(old, y[h], cr[h], cb[h], blur[h], weight[h], meanY, g);
        cv::v_store(r.sum + x + 4 * h, out[h].sum);
        cv::v_store(r.sumY + x + 4 * h, out[h].sumY);
        cv::v_store(r.sumCr + x + 4 * h, out[h].sumCr);
        cv::v_store(r.sumCb + x + 4 * h, out[h].sumCb);
    }
    storeBytes(r.best + x, out[0].best, out[1].best);
    storeBytes(r.count + x, out[0].count, out[1].count);
    storeBytes(r.outY + x, out[0].outY, out[1].outY);
    storeBytes(r.outCr + x, out[0].outCr, out[1].outCr);
    storeBytes(r.outCb + x, out[0].outCb, out[1].outCb);
    cv::v_store(r.detail + x, cv::v_pack(cv::v_trunc(out[0].detail), cv::v_trunc(out[1].detail)));
}
#endif

} // namespace

void blendRows(Accumulators& acc, const cv::Mat& y, const cv::Mat& cr, const cv::Mat& cb, const cv::Mat& blur,
               const cv::Mat& weight, float meanY, const Gains& gains, const cv::Range& rows)
{
    for (int row = rows.start; row < rows.end; ++row) {
        const BlendRow r{y.ptr<uchar>(row),
                         cr.ptr<uchar>(row),
                         cb.ptr<uchar>(row),
                         blur.ptr<uchar>(row),
                         weight.ptr<uchar>(row),
                         acc.weightSum.ptr<float>(row),
                         acc.bestWeight.ptr<uchar>(row),
                         acc.sumY.ptr<float>(row),
                         acc.sumCr.ptr<float>(row),
                         acc.sumCb.ptr<float>(row),
                         acc.detail.ptr<short>(row),
                         acc.count.ptr<uchar>(row),
                         acc.outY.ptr<uchar>(row),
                         acc.outCr.ptr<uchar>(row),
                         acc.outCb.ptr<uchar>(row)};
        int x = 0;
#if CV_SIMD128
        for (; x + 8 <= y.cols; x += 8)
            blendEight(r, x, meanY, gains);
#endif
        for (; x < y.cols; ++x)
            blendPixel(r, x, meanY, gains);
    }
}

} // namespace livefusion
