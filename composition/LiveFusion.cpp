#include "LiveFusion.h"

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

void tileSharpness(const cv::Mat& picture, std::vector<double>& tiles, TileScratch& scratch)
{
    tiles.clear();
    if (picture.empty())
        return;
    const TileGrid grid = tileGrid(reducedSize(picture.size()));
    if (grid.isEmpty())
        return;
    // Only the first channel counts; resizing works channel by channel, so it
    // is taken out after the (cheap) reduction rather than from the full frame.
    cv::resize(picture, scratch.reduced, cv::Size(), kReduction, kReduction, cv::INTER_LINEAR);
    const cv::Mat* first = &scratch.reduced;
    if (scratch.reduced.channels() > 1) {
        cv::extractChannel(scratch.reduced, scratch.channel, 0);
        first = &scratch.channel;
    }
    cv::Sobel(*first, scratch.sobel, CV_16U, 1, 1, 3, 1.0, 0.0, cv::BORDER_REFLECT_101);

    tiles.assign(kTileCount, 0.0);
    std::uint64_t sums[kTilesPerSide];
    for (int ty = 0; ty < kTilesPerSide; ++ty) {
        std::fill(std::begin(sums), std::end(sums), 0);
        for (int r = 0; r < grid.tileHeight; ++r) {
            const ushort* row = scratch.sobel.ptr<ushort>(grid.y0 + ty * grid.tileHeight + r) + grid.x0;
            for (int tx = 0; tx < kTilesPerSide; ++tx) {
                std::uint64_t s = 0;
                const ushort* p = row + tx * grid.tileWidth;
                for (int c = 0; c < grid.tileWidth; ++c)
                    s += p[c];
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
    for (int r = 0; r < y.rows; ++r) {
        const uchar* py = y.ptr<uchar>(r);
        const uchar* pcr = cr.ptr<uchar>(r);
        const uchar* pcb = cb.ptr<uchar>(r);
        const uchar* pb = blur.ptr<uchar>(r);
        const uchar* pw = weight.ptr<uchar>(r);
        float* s = acc.weightSum.ptr<float>(r);
        uchar* best = acc.bestWeight.ptr<uchar>(r);
        float* sy = acc.sumY.ptr<float>(r);
        float* scr = acc.sumCr.ptr<float>(r);
        float* scb = acc.sumCb.ptr<float>(r);
        short* detail = acc.detail.ptr<short>(r);
        for (int x = 0; x < y.cols; ++x) {
            const int w = std::min<int>(pw[x], kMaxWeight);
            const float q = float(w * w);
            best[x] = uchar(w);
            s[x] = q;
            sy[x] = q * float(py[x]);
            scr[x] = q * float(pcr[x]);
            scb[x] = q * float(pcb[x]);
            detail[x] = short(int(py[x]) - int(pb[x]));
        }
    }
}

void blendRows(Accumulators& acc, const cv::Mat& y, const cv::Mat& cr, const cv::Mat& cb, const cv::Mat& blur,
               const cv::Mat& weight, float meanY, const Gains& gains, const cv::Range& rows)
{
    for (int r = rows.start; r < rows.end; ++r) {
        const uchar* py = y.ptr<uchar>(r);
        const uchar* pcr = cr.ptr<uchar>(r);
        const uchar* pcb = cb.ptr<uchar>(r);
        const uchar* pb = blur.ptr<uchar>(r);
        const uchar* pw = weight.ptr<uchar>(r);
        float* s = acc.weightSum.ptr<float>(r);
        uchar* best = acc.bestWeight.ptr<uchar>(r);
        float* sy = acc.sumY.ptr<float>(r);
        float* scr = acc.sumCr.ptr<float>(r);
        float* scb = acc.sumCb.ptr<float>(r);
        short* detail = acc.detail.ptr<short>(r);
        uchar* count = acc.count.ptr<uchar>(r);
        uchar* oy = acc.outY.ptr<uchar>(r);
        uchar* ocr = acc.outCr.ptr<uchar>(r);
        uchar* ocb = acc.outCb.ptr<uchar>(r);
        for (int x = 0; x < y.cols; ++x) {
            if (s[x] == 0.0f && pw[x] == 0)
                continue;
            const int w = std::min<int>(pw[x], kMaxWeight);
            const int b = best[x];
            if (b <= kSoftBlendLimit) {
                const float q = float(w * w);
                s[x] += q;
                sy[x] += q * float(py[x]);
                scr[x] += q * float(pcr[x]);
                scb[x] += q * float(pcb[x]);
                if (count[x] < kCountStop)
                    ++count[x];
                if (w > b) {
                    best[x] = uchar(w);
                    detail[x] = short((int(detail[x]) * b + (int(py[x]) - int(pb[x])) * w) / (b + w));
                }
                const float stretch = float(count[x]) / float(kCountStart);
                const int base = int((sy[x] / s[x] - meanY) * stretch * gains.contrast + meanY + 0.5f);
                const float sharpen = float(count[x]) / float(kCountStop) * float(detail[x]) * gains.sharpen;
                oy[x] = clampByte(int(float(base) + sharpen));
                ocr[x] = clampByte(int(128.0f + (scr[x] / s[x] - 128.0f) * stretch * gains.saturation + 0.5f));
                ocb[x] = clampByte(int(128.0f + (scb[x] / s[x] - 128.0f) * stretch * gains.saturation + 0.5f));
            } else if (w >= b) {
                // The sharper (or as sharp) newer frame takes the pixel whole.
                const float fw = float(w);
                s[x] = fw;
                sy[x] = fw * float(py[x]);
                scr[x] = fw * float(pcr[x]);
                scb[x] = fw * float(pcb[x]);
                count[x] = uchar(kCountStart);
                best[x] = uchar(w);
                oy[x] = py[x];
                ocr[x] = pcr[x];
                ocb[x] = pcb[x];
            }
        }
    }
}

} // namespace livefusion
