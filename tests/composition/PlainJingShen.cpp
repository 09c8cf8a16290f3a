/*
 * Gives the reference fusion of a focus sweep. beginSweep keeps the first frame as the base
 * record, and each processFrame registers the new frame against stored records, places it on the
 * base and, once accepted, fuses every record afresh into m_result. Registration finds SIFT
 * features on quarter-size copies, matches them with FLANN and a ratio test, and checks a RANSAC
 * homography. It then turns the distances of matched points from the picture centre into a scale
 * relative to the record. A frame whose scale level is already stored is held in m_held and
 * settled on the next frame, when it may replace that level as an anchor.
 */
#include "PlainJingShen.h"

#include "ImageConvert.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copies row by row because QImage rows may be padded past width*3 bytes while the new Mat is
// continuous; the channel order stays RGB.
cv::Mat toMat(const QImage& picture)
{
    const QImage rgb = convertedImage(picture, QImage::Format_RGB888);
    cv::Mat m(rgb.height(), rgb.width(), CV_8UC3);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(m.ptr(y), rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    return m;
}

QImage toImage(const cv::Mat& m)
{
    QImage picture(m.cols, m.rows, QImage::Format_RGB888);
    for (int y = 0; y < m.rows; ++y)
        std::memcpy(picture.scanLine(y), m.ptr(y), std::size_t(m.cols) * 3);
    return picture;
}

// Scales become integer levels in thousandths, so scales within about 0.0005 share one: 1.0 gives
// 1000, the default level of a record, and 1.0234 gives 1023.
int levelOf(double scale)
{
    return int(std::lround(scale * 1000.0));
}

} // namespace

// SIFT keeps every feature it finds (0), with 3 layers per octave, contrast threshold 0.04, edge
// threshold 10 and sigma 1.6; FLANN searches 4 KD-trees with 32 checks and sorted results.
PlainJingShen::PlainJingShen()
    : m_sift(cv::SIFT::create(0, 3, 0.04, 10, 1.6))
    , m_matcher(cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::KDTreeIndexParams>(4),
                                                   cv::makePtr<cv::flann::SearchParams>(32, 0.0f, true)))
{
}

PlainJingShen::~PlainJingShen() = default;

// Starts a sweep from scratch: the base is an anchor at scale 1.0 that covers its whole picture,
// the next frame registers against it, and the result until then is the first frame itself.
void PlainJingShen::beginSweep(const QImage& first)
{
    m_records.clear();
    m_held.release();
    auto base = std::make_unique<Record>();
    base->image = toMat(first);
    base->aligned = base->image.clone();
    base->covered = cv::Rect(cv::Point(), base->image.size());
    base->anchor = true;
    m_pRef = base.get();
    m_result = base->image.clone();
    m_records.push_back(std::move(base));
}

// Needs beginSweep first, since it reads the base record; a frame of another size than the base is
// ignored and the previous result is returned unchanged.
QImage PlainJingShen::processFrame(const QImage& frame)
{
    const cv::Mat current = toMat(frame);
    if (current.size() == m_records.front()->image.size())
        run(current);
    return toImage(m_result);
}

bool PlainJingShen::matchScore(const cv::Mat& a, const cv::Mat& b, bool strict)
{
    cv::Mat result;
    // a must be at least as large as b in both sizes; with equal sizes the result holds a single
    // score.
    cv::matchTemplate(a, b, result, cv::TM_CCOEFF_NORMED);
    double score = 0.0;
    cv::minMaxLoc(result, nullptr, &score);
    return score > double(strict ? 0.985f : 0.93f);
}

void PlainJingShen::features(const cv::Mat& frame, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors,
                             cv::Size& reduced)
{
    cv::Mat small;
    // Keypoints are in quarter-size coordinates, so reduced gives the size that the radial centre
    // is taken from.
    cv::resize(frame, small, cv::Size(), 0.25f, 0.25f, cv::INTER_AREA);
    reduced = small.size();
    keypoints.clear();
    m_sift->detectAndCompute(small, cv::noArray(), keypoints, descriptors);
}

bool PlainJingShen::registerHomography(Record* record, const cv::Mat& current, double& ratio, bool halfMean)
{
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    cv::Size reduced;
    features(current, keypoints, descriptors, reduced);
    // A record's features are found once and kept, since its image never changes after it is
    // stored.
    if (!record->hasFeatures) {
        cv::Size unused;
        features(record->image, record->keypoints, record->descriptors, unused);
        record->hasFeatures = true;
    }
    // The homography and ratio groups need enough points, so more than four descriptors are needed
    // on each side.
    if (descriptors.rows <= 4 || record->descriptors.rows <= 4)
        return false;
    if (descriptors.type() != CV_32F)
        descriptors.convertTo(descriptors, CV_32F);
    if (record->descriptors.type() != CV_32F)
        record->descriptors.convertTo(record->descriptors, CV_32F);
    std::vector<std::vector<cv::DMatch>> knn;
    // The global generator is reset before every match, so any use of it during matching starts
    // from the same state at each call.
    cv::theRNG() = cv::RNG(0xffffffffu);
    m_matcher->knnMatch(descriptors, record->descriptors, knn, 2);
    std::vector<cv::DMatch> good;
    for (const auto& pair : knn) {
        // Keeps a match only when its best distance is under two thirds of the second best.
        if (pair.size() == 2 && pair[0].distance / pair[1].distance < 0.6666667f)
            good.push_back(pair[0]);
    }
    if (good.size() < 5)
        return false;
    std::vector<cv::Point2f> query, train;
    for (const cv::DMatch& m : good) {
        query.push_back(keypoints[std::size_t(m.queryIdx)].pt);
        train.push_back(record->keypoints[std::size_t(m.trainIdx)].pt);
    }
    cv::Mat inliers;
    cv::findHomography(query, train, cv::RANSAC, 3.0, inliers, 2000, 0.995);
    // The mask must hold one entry per match or the registration fails; the loop below still skips
    // the entries RANSAC marked as outliers.
    if (int(inliers.total()) != int(good.size()))
        return false;
    // Centre of the reduced picture in pixel coordinates: a width of 480 gives cx 239.5.
    const float cx = reduced.width * 0.5f - 0.5f, cy = reduced.height * 0.5f - 0.5f;

    struct Group
    {
        std::vector<double> ratios;
        int key;
        int count;
    };
    std::vector<Group> groups;
    for (std::size_t i = 0; i < good.size(); ++i) {
        if (!inliers.at<uchar>(int(i)))
            continue;
        const double dq = std::sqrt(std::pow(double(query[i].x) - cx, 2) + std::pow(double(query[i].y) - cy, 2));
        const double dt = std::sqrt(std::pow(double(train[i].x) - cx, 2) + std::pow(double(train[i].y) - cy, 2));
        if (dq == 0.0)
            continue;
        // Ratio of the train point's distance from the centre to the query point's, grouped by its
        // value in hundredths: 100 px against 103 px gives r 1.03 and key 103. A query point on
        // the centre is skipped, and the bound drops infinite or NaN keys.
        const double r = dt / dq;
        const double k = std::nearbyint(r * 100.0);
        if (!(std::fabs(k) < 1.0e6))
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [k](const Group& g) { return g.key == int(k); });
        if (it != groups.end()) {
            it->ratios.push_back(r);
            ++it->count;
        } else {
            groups.push_back({{r}, int(k), 1});
        }
    }
    std::vector<Group> kept;
    int b = 0;
    for (const Group& g : groups) {
        // Only groups with at least four members and keys 90 to 110, about 0.895 to 1.105, count;
        // b totals their members.
        if (g.count >= 4 && g.key >= 90 && g.key <= 110) {
            kept.push_back(g);
            b += g.count;
        }
    }
    // Largest groups first; groups of equal size keep the order they were first seen in.
    std::stable_sort(kept.begin(), kept.end(), [](const Group& a, const Group& g) { return a.count > g.count; });
    if (kept.empty())
        return false;
    if (halfMean) {
        // Mean of the first half of the kept ratios, taken from the largest groups first: b of 9
        // gives n of 4. kept holds at least one group of four, so n is at least 2.
        const int n = int(0.5f * float(b));
        std::vector<double> taken;
        for (const Group& g : kept)
            for (double r : g.ratios)
                if (int(taken.size()) < n)
                    taken.push_back(r);
        double sum = 0.0;
        for (double r : taken)
            sum += r;
        ratio = sum / n;
        return true;
    }
    // Without halfMean the largest group alone decides and must have at least 60 members.
    if (kept.front().count <= 59)
        return false;
    double sum = 0.0;
    for (double r : kept.front().ratios)
        sum += r;
    ratio = sum / double(kept.front().ratios.size());
    return true;
}

cv::Rect PlainJingShen::alignToFirst(double scale, cv::Mat& frame)
{
    cv::Mat r, result;
    cv::resize(frame, r, cv::Size(), scale, scale, cv::INTER_AREA);
    cv::Point p;
    // An enlarged frame is cropped back to its own size at the spot where the base matches inside
    // it, so it covers the whole picture. A shrunk or unchanged frame is pasted, on black, where
    // it best matches the base, and covered is that rectangle.
    if (r.cols > frame.cols) {
        cv::matchTemplate(r, m_records.front()->aligned, result, cv::TM_CCOEFF_NORMED);
        cv::minMaxLoc(result, nullptr, nullptr, nullptr, &p);
        r(cv::Rect(p, frame.size())).copyTo(frame);
        return cv::Rect(cv::Point(), frame.size());
    }
    frame.setTo(cv::Scalar::all(0));
    cv::matchTemplate(m_records.front()->aligned, r, result, cv::TM_CCOEFF_NORMED);
    cv::minMaxLoc(result, nullptr, nullptr, nullptr, &p);
    r.copyTo(frame(cv::Rect(p, r.size())));
    return cv::Rect(p, r.size());
}

void PlainJingShen::append(const cv::Mat& current, double scale, bool anchor)
{
    auto record = std::make_unique<Record>();
    record->image = current.clone();
    record->aligned = current.clone();
    // The scale is the frame's size relative to the base, so alignment always works against the
    // base's picture.
    record->covered = alignToFirst(scale, record->aligned);
    record->scale = scale;
    record->level = levelOf(scale);
    record->anchor = anchor;
    // The next frame registers first against this newest record.
    m_pRef = record.get();
    m_records.push_back(std::move(record));
}

bool PlainJingShen::addFrame(Record* record, const cv::Mat& current, double scale, bool ok)
{
    if (!ok)
        return false;
    m_pRef = record;
    // A frame at a level that is already stored is held for the next frame to settle rather than
    // added. The call still counts as handled, so run stops.
    const int level = levelOf(scale);
    for (const auto& r : m_records) {
        if (r->level == level) {
            m_held = current.clone();
            return true;
        }
    }
    append(current, scale, false);
    fuseImages();
    return true;
}

bool PlainJingShen::replaceLevel(const cv::Mat& current, double scale, bool ok)
{
    if (!ok)
        return false;
    const int level = levelOf(scale);
    // Walks backwards so erasing doesn't shift records not yet visited; anchors, the base among
    // them, are never removed.
    for (int i = int(m_records.size()) - 1; i >= 0; --i) {
        if (!m_records[std::size_t(i)]->anchor && m_records[std::size_t(i)]->level == level)
            m_records.erase(m_records.begin() + i);
    }
    append(current, scale, true);
    fuseImages();
    return true;
}

void PlainJingShen::run(const cv::Mat& current)
{
    double ratio = 1.0;
    // Compares by the captured ratio, so each sort uses the estimate at the time it runs.
    auto byDistance = [&ratio](Record* a, Record* b) { return std::fabs(a->scale - ratio) < std::fabs(b->scale - ratio); };
    if (!m_held.empty()) {
        // A held frame is only settled by a next frame that loosely matches it; otherwise the held
        // frame is dropped and the current frame is not used.
        if (!matchScore(m_held, current, false)) {
            m_held.release();
            return;
        }
        std::vector<Record*> anchors;
        for (const auto& r : m_records)
            if (r->anchor)
                anchors.push_back(r.get());
        Record* last = anchors.back();
        bool ok = registerHomography(last, current, ratio, true);
        // A failed registration leaves ratio as it was, and ok carries the failure on to
        // replaceLevel, which then changes nothing.
        ratio = last->scale * ratio;
        std::stable_sort(anchors.begin(), anchors.end(), byDistance);
        Record* nearest = anchors.front();
        // A frame that strictly matches the nearest anchor's picture adds nothing and is dropped.
        if (matchScore(nearest->image, current, true)) {
            m_held.release();
            return;
        }
        if (nearest != last) {
            ok = registerHomography(nearest, current, ratio, true);
            ratio = nearest->scale * ratio;
        }
        replaceLevel(current, ratio, ok);
        m_held.release();
        return;
    }
    // Strict registration first, against the record the last frame was added to or matched, then
    // against the record nearest in scale to that estimate.
    bool ok = registerHomography(m_pRef, current, ratio, false);
    ratio = m_pRef->scale * ratio;
    std::vector<Record*> sorted;
    for (const auto& r : m_records)
        sorted.push_back(r.get());
    std::stable_sort(sorted.begin(), sorted.end(), byDistance);
    Record* nearest = sorted.front();
    if (nearest != m_pRef) {
        ok = registerHomography(nearest, current, ratio, false);
        ratio = nearest->scale * ratio;
    }
    if (addFrame(nearest, current, ratio, ok))
        return;
    // When that fails, every record is tried in order of scale distance with the looser half mean,
    // until one is accepted.
    for (Record* record : sorted) {
        ok = registerHomography(record, current, ratio, true);
        ratio = record->scale * ratio;
        if (addFrame(record, current, ratio, ok))
            return;
    }
}

cv::Mat PlainJingShen::detail(const Record& r) const
{
    // Every frame but the base is measured with its black frame filled
    // from the base, and has no detail on its black frame.
    cv::Mat frame(r.aligned.size(), CV_8U, cv::Scalar(255));
    frame(r.covered).setTo(0);
    // The base, and a record whose frame covers the whole picture, are measured as they are.
    const bool framed = &r != m_records.front().get() && cv::countNonZero(frame) > 0;
    cv::Mat measured = r.aligned.clone();
    if (framed)
        m_records.front()->aligned.copyTo(measured, frame);
    cv::Mat grey, blur, a, b, s;
    cv::cvtColor(measured, grey, cv::COLOR_BGR2GRAY);
    cv::boxFilter(grey, blur, -1, cv::Size(25, 25), cv::Point(-1, -1), true, cv::BORDER_REFLECT_101);
    // The two saturating differences hold |blur - grey| between them, since at each pixel one of
    // them is zero.
    cv::subtract(blur, grey, a);
    cv::subtract(grey, blur, b);
    // A guided filter with radius 10 and eps 2.0 smooths the detail map, with the grey picture as
    // its guide.
    cv::ximgproc::guidedFilter(grey, a + b, s, 10, 2.0);
    if (framed)
        s.setTo(0, frame);
    return s;
}

void PlainJingShen::fuseImages()
{
    std::vector<cv::Mat> smooth;
    for (const auto& r : m_records) {
        // A record's pictures, and the base's, never change once it is
        // appended: its detail is the same at every fusion.
        if (r->detail.empty())
            r->detail = detail(*r);
        smooth.push_back(r->detail);
    }
    // most is the highest detail at each pixel over all records.
    cv::Mat most = smooth.front().clone();
    for (const cv::Mat& s : smooth)
        most = cv::max(most, s);
    cv::Mat result = m_records.front()->aligned.clone();
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        cv::Mat diff, mask, black;
        cv::subtract(most, smooth[i], diff);
        // Mask is 1 where this record's detail equals the highest; pixels black in all three
        // channels are left out.
        cv::threshold(diff, mask, 0, 1, cv::THRESH_BINARY_INV);
        cv::inRange(m_records[i]->aligned, cv::Scalar::all(0), cv::Scalar::all(0), black);
        mask.setTo(0, black);
        // Records are copied in order, so on equal detail a later record wins; pixels no record
        // claims keep the base's colour.
        m_records[i]->aligned.copyTo(result, mask);
    }
    m_result = result;
}
