#include "StageScene.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace stagescene {

namespace {

// Rows of the specimen built at a time, so that the float planes of the
// texture stay small however large the specimen is.
constexpr int kBandRows = 500;
// Lattice cells kept beyond the specimen on every side: the cubic needs two.
constexpr int kMargin = 3;

// Coarse octaves are built at this fraction of the specimen's size and enlarged
// band by band: they vary too slowly to need more.
constexpr int kCoarse = 8;

// A lattice of random values: random (not a formula) keeps the specimen free
// of any period. Value noise of cell c is this lattice enlarged c times by cubics.
cv::Mat lattice(int width, int height, int cell, std::uint64_t key)
{
    cv::Mat values(height / cell + 2 * kMargin + 1, width / cell + 2 * kMargin + 1, CV_32F);
    cv::RNG rng(key);
    rng.fill(values, cv::RNG::UNIFORM, -1.0, 1.0);
    return values;
}

// Rows y0 .. y1 - 1 (and width columns) of plane enlarged factor times, where
// plane row and column margin hold the first output pixels: only the plane
// rows these output rows need are enlarged, so bands join seamlessly. The
// result is a view into big, which is reused from band to band and plane to
// plane: the planes' enlargements differ a little in size, and a resize into
// a matrix of another size would take fresh memory every time.
cv::Mat enlargeRows(const cv::Mat& plane, int factor, int margin, int y0, int y1, int width, int interpolation,
                    cv::Mat& big)
{
    const int r0 = std::max(0, y0 / factor + margin - 2);
    const int r1 = std::min(plane.rows, (y1 - 1) / factor + margin + 3);
    const cv::Mat part = plane.rowRange(r0, r1);
    const cv::Size size(part.cols * factor, part.rows * factor);
    if (big.type() != part.type() || big.cols < size.width || big.rows < size.height)
        big.create(std::max(big.rows, size.height), std::max(big.cols, size.width), part.type());
    cv::Mat enlarged = big(cv::Rect(cv::Point(), size));
    cv::resize(part, enlarged, size, 0, 0, interpolation);
    return enlarged(cv::Rect(margin * factor, y0 - (r0 - margin) * factor, width, y1 - y0));
}

struct Octave
{
    int cell; // lattice spacing, in pixels of the plane it is built on
    float amplitude;
    std::uint64_t key;
};

// Sum of octaves over a width x height plane, all at once.
cv::Mat octaves(std::initializer_list<Octave> list, int width, int height)
{
    cv::Mat sum = cv::Mat::zeros(height, width, CV_32F), big;
    for (const Octave& o : list) {
        const cv::Mat one = enlargeRows(lattice(width, height, o.cell, o.key), o.cell, kMargin, 0, height, width,
                                        cv::INTER_CUBIC, big);
        cv::scaleAdd(one, o.amplitude, sum, sum);
    }
    return sum;
}

cv::Mat texture()
{
    constexpr int cw = kSpecimenWidth / kCoarse, ch = kSpecimenHeight / kCoarse;
    // Broad patches of brightness (24 to 320 specimen pixels) and two colour fields.
    const cv::Mat coarseLuma = octaves({{40, 0.5f, 1}, {16, 0.35f, 2}, {7, 0.25f, 3}, {3, 0.2f, 4}}, cw, ch);
    const cv::Mat tintA = octaves({{24, 1.0f, 31}, {6, 0.5f, 32}}, cw, ch);
    const cv::Mat tintB = octaves({{29, 1.0f, 41}, {7, 0.5f, 42}}, cw, ch);
    // The fine grain, at full size.
    const Octave fine[] = {{9, 0.35f, 5}, {4, 0.35f, 6}};
    std::vector<cv::Mat> fineLattices;
    for (const Octave& o : fine)
        fineLattices.push_back(lattice(kSpecimenWidth, kSpecimenHeight, o.cell, o.key));

    // Band buffers, reused: fresh memory is slow to come by on a busy machine.
    cv::Mat big, l, a, b, sum;
    std::vector<cv::Mat> channels(3);
    cv::Mat out(kSpecimenHeight, kSpecimenWidth, CV_8UC3);
    for (int y0 = 0; y0 < kSpecimenHeight; y0 += kBandRows) {
        const int y1 = std::min(kSpecimenHeight, y0 + kBandRows);
        enlargeRows(coarseLuma, kCoarse, 0, y0, y1, kSpecimenWidth, cv::INTER_LINEAR, big).copyTo(l);
        for (std::size_t i = 0; i < fineLattices.size(); ++i)
            cv::scaleAdd(enlargeRows(fineLattices[i], fine[i].cell, kMargin, y0, y1, kSpecimenWidth, cv::INTER_CUBIC,
                                     big),
                         fine[i].amplitude, l, l);
        enlargeRows(tintA, kCoarse, 0, y0, y1, kSpecimenWidth, cv::INTER_LINEAR, big).copyTo(a);
        enlargeRows(tintB, kCoarse, 0, y0, y1, kSpecimenWidth, cv::INTER_LINEAR, big).copyTo(b);
        cv::add(a, b, sum);
        cv::addWeighted(l, 45.0, a, 30.0, 150.0, channels[0], CV_8U);
        cv::addWeighted(l, 45.0, sum, -15.0, 150.0, channels[1], CV_8U);
        cv::addWeighted(l, 45.0, b, 35.0, 150.0, channels[2], CV_8U);
        cv::Mat rows = out.rowRange(y0, y1);
        cv::merge(channels, rows);
    }
    return out;
}

// Grains, one at most per cell of a jittered lattice, and fibres strewn over
// the specimen: sharp edges and corners at every scale a frame can show.
void drawParticles(cv::Mat& picture)
{
    constexpr int kShift = 4;
    constexpr double kUnit = 1 << kShift;
    cv::RNG rng(0x6A1F);
    // Cells: irregular outlined polygons, the large features a quarter- or
    // eighth-size picture still shows.
    const int cells = picture.cols * picture.rows / 40000;
    for (int k = 0; k < cells; ++k) {
        const double cx = rng.uniform(0.0, double(picture.cols)), cy = rng.uniform(0.0, double(picture.rows));
        const double radius = rng.uniform(30.0, 95.0);
        const int corners = rng.uniform(5, 9);
        std::vector<cv::Point> outline;
        for (int c = 0; c < corners; ++c) {
            const double angle = (c + rng.uniform(-0.3, 0.3)) * 2.0 * CV_PI / corners;
            const double r = radius * rng.uniform(0.6, 1.0);
            outline.emplace_back(int(std::lround((cx + r * std::cos(angle)) * kUnit)),
                                 int(std::lround((cy + r * std::sin(angle)) * kUnit)));
        }
        const bool dark = rng.uniform(0, 2) == 0;
        const int base = dark ? rng.uniform(40, 100) : rng.uniform(170, 235);
        const cv::Scalar fill(base + rng.uniform(-25, 25), base + rng.uniform(-25, 25), base + rng.uniform(-25, 25));
        // Tinted, not painted over: the grain shows through.
        const cv::Rect box = cv::boundingRect(outline);
        const cv::Rect area = cv::Rect(box.x >> kShift, box.y >> kShift, (box.width >> kShift) + 2,
                                       (box.height >> kShift) + 2) &
                              cv::Rect(0, 0, picture.cols, picture.rows);
        if (area.empty())
            continue;
        std::vector<std::vector<cv::Point>> polygons{outline};
        for (cv::Point& p : polygons[0])
            p -= cv::Point(area.x << kShift, area.y << kShift);
        cv::Mat region = picture(area), tinted = region.clone();
        cv::fillPoly(tinted, polygons, fill, cv::LINE_AA, kShift);
        cv::addWeighted(tinted, 0.65, region, 0.35, 0.0, region);
        cv::polylines(region, polygons, true, fill * (dark ? 0.4 : 0.5), rng.uniform(3, 7), cv::LINE_AA, kShift);
    }
    constexpr int kCell = 80;
    for (int j = 0; j * kCell < picture.rows; ++j) {
        for (int i = 0; i * kCell < picture.cols; ++i) {
            if (rng.uniform(0, 100) < 30)
                continue;
            const double x = (i + rng.uniform(0.15, 0.85)) * kCell, y = (j + rng.uniform(0.15, 0.85)) * kCell;
            const double radius = rng.uniform(4.0, 18.0);
            const cv::Scalar rim(rng.uniform(40, 168), rng.uniform(40, 168), rng.uniform(40, 168));
            const cv::Point centre(int(std::lround(x * kUnit)), int(std::lround(y * kUnit)));
            cv::circle(picture, centre, int(std::lround(radius * kUnit)), rim, cv::FILLED, cv::LINE_AA, kShift);
            cv::circle(picture, centre, int(std::lround(radius * 0.45 * kUnit)), rim * 0.4, cv::FILLED, cv::LINE_AA,
                       kShift);
        }
    }
    const int fibres = picture.cols * picture.rows / 16000;
    for (int k = 0; k < fibres; ++k) {
        const double x = rng.uniform(0.0, double(picture.cols)), y = rng.uniform(0.0, double(picture.rows));
        const double angle = rng.uniform(0.0, CV_PI), length = rng.uniform(25.0, 160.0);
        const cv::Point a(int(std::lround(x * kUnit)), int(std::lround(y * kUnit)));
        const cv::Point b(int(std::lround((x + length * std::cos(angle)) * kUnit)),
                          int(std::lround((y + length * std::sin(angle)) * kUnit)));
        const int shade = rng.uniform(20, 110);
        const cv::Scalar colour(shade + rng.uniform(0, 40), shade + rng.uniform(0, 40), shade + rng.uniform(0, 40));
        cv::line(picture, a, b, colour, rng.uniform(1, 4), cv::LINE_AA, kShift);
    }
}

cv::Mat buildSpecimen()
{
    cv::Mat picture = texture();
    drawParticles(picture);
    return picture;
}

int fieldWidth(int width, int height)
{
    return std::min(kSpecimenWidth, std::max(1, int(std::lround(double(width) * kFieldHeight / height))));
}

// Gains in 1/32768, one per pixel, built once per frame size.
std::shared_ptr<const cv::Mat> gainMap(int width, int height)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::shared_ptr<const cv::Mat>> maps;
    const std::pair<int, int> key(width, height);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = maps.find(key);
        if (it != maps.end())
            return it->second;
    }
    auto map = std::make_shared<cv::Mat>(height, width, CV_16U);
    for (int y = 0; y < height; ++y) {
        auto* row = map->ptr<std::uint16_t>(y);
        for (int x = 0; x < width; ++x)
            row[x] = std::uint16_t(std::lround(vignetteGain(x, y, width, height) * 32768.0));
    }
    std::lock_guard<std::mutex> lock(mutex);
    return maps.emplace(key, std::move(map)).first->second;
}

std::uint64_t mix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// picture x gain + noise, in place.
void applyLens(cv::Mat& picture, std::uint32_t key)
{
    const std::shared_ptr<const cv::Mat> gains = gainMap(picture.cols, picture.rows);
    const std::uint64_t base = mix(std::uint64_t(key) << 32 | 0x5EEDu);
    constexpr int kSpread = 2 * kNoiseAmplitude + 1;
    for (int y = 0; y < picture.rows; ++y) {
        std::uint8_t* p = picture.ptr<std::uint8_t>(y);
        const std::uint16_t* g = gains->ptr<std::uint16_t>(y);
        const std::uint64_t rowKey = base + std::uint64_t(y) * std::uint64_t(picture.cols);
        for (int x = 0; x < picture.cols; ++x) {
            // Six bytes of one hash: two per channel, summed for a triangular spread.
            const std::uint64_t h = mix(rowKey + std::uint64_t(x));
            for (int c = 0; c < 3; ++c) {
                const int pair = int((h >> (16 * c)) & 0xFF) + int((h >> (16 * c + 8)) & 0xFF);
                const int noise = ((pair * kSpread) >> 9) - kNoiseAmplitude;
                const int v = ((int(p[c]) * int(g[x]) + 16384) >> 15) + noise;
                p[c] = std::uint8_t(std::clamp(v, 0, 255));
            }
            p += 3;
        }
    }
}

struct Path
{
    std::vector<cv::Point> stops;
    std::vector<cv::Point> out; // one position per step of the way out
};

const Path& path()
{
    static const Path built = [] {
        Path p;
        const int maxX = kSpecimenWidth - kFieldWidth, maxY = kSpecimenHeight - kFieldHeight;
        const int columns = maxX / kHopX + 1;
        for (int row = 0; row * kRowPitch <= maxY; ++row) {
            const int y = row * kRowPitch;
            if (row > 0) {
                // Down to the next row in vertical hops, at the end of the row just done.
                const cv::Point last = p.stops.back();
                for (int dy = kHopY; dy < kRowPitch; dy += kHopY)
                    p.stops.emplace_back(last.x, last.y + dy);
            }
            for (int c = 0; c < columns; ++c) {
                const int column = row % 2 == 0 ? c : columns - 1 - c;
                p.stops.emplace_back(column * kHopX, y);
            }
        }
        for (std::size_t i = 0; i < p.stops.size(); ++i) {
            for (int s = 0; s < kPauseSteps; ++s)
                p.out.push_back(p.stops[i]);
            if (i + 1 == p.stops.size())
                break;
            const cv::Point from = p.stops[i], to = p.stops[i + 1];
            for (int m = 1; m <= kMoveSteps; ++m) {
                const double f = double(m) / (kMoveSteps + 1);
                p.out.emplace_back(int(std::lround(from.x + (to.x - from.x) * f)),
                                   int(std::lround(from.y + (to.y - from.y) * f)));
            }
        }
        return p;
    }();
    return built;
}

} // namespace

int stepsPerCycle()
{
    return 2 * int(path().out.size()) - 2;
}

cv::Point positionOfStep(int step)
{
    const std::vector<cv::Point>& out = path().out;
    const int cycle = stepsPerCycle();
    const int s = ((step % cycle) + cycle) % cycle;
    return s < int(out.size()) ? out[std::size_t(s)] : out[std::size_t(cycle - s)];
}

int stopCount()
{
    return int(path().stops.size());
}

cv::Point stop(int index)
{
    const std::vector<cv::Point>& stops = path().stops;
    return stops[std::size_t(std::clamp(index, 0, int(stops.size()) - 1))];
}

const cv::Mat& specimen()
{
    static const cv::Mat picture = buildSpecimen();
    return picture;
}

cv::Mat view(cv::Point topLeft, int width, int height)
{
    if (width <= 0 || height <= 0)
        return cv::Mat();
    const int fw = fieldWidth(width, height);
    const int x = std::clamp(topLeft.x, 0, kSpecimenWidth - fw);
    const int y = std::clamp(topLeft.y, 0, kSpecimenHeight - kFieldHeight);
    const cv::Mat field = specimen()(cv::Rect(x, y, fw, kFieldHeight));
    if (fw == width && kFieldHeight == height)
        return field.clone();
    cv::Mat resized;
    cv::resize(field, resized, cv::Size(width, height), 0, 0, height < kFieldHeight ? cv::INTER_AREA : cv::INTER_LINEAR);
    return resized;
}

double vignetteGain(int x, int y, int width, int height)
{
    const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
    const double r2 = (dx * dx + dy * dy) / ((width * width + height * height) / 4.0);
    return 1.0 - (1.0 - kCornerGain) * r2;
}

cv::Mat frameAt(cv::Point topLeft, int width, int height, std::uint32_t key)
{
    cv::Mat picture = view(topLeft, width, height);
    if (!picture.empty())
        applyLens(picture, key);
    return picture;
}

cv::Mat render(int step, int width, int height)
{
    const int cycle = stepsPerCycle();
    const int s = ((step % cycle) + cycle) % cycle;
    return frameAt(positionOfStep(s), width, height, std::uint32_t(s));
}

cv::Mat renderFlat(int width, int height)
{
    if (width <= 0 || height <= 0)
        return cv::Mat();
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar::all(kFlatLevel));
    applyLens(picture, 0xF1A7u);
    return picture;
}

} // namespace stagescene
