#include "ThreadPinJie.h"
#include "DebugLog.h"

#include "ShiftVotes.h"

#include <QDebug>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// A picture needs more descriptors than this for its features to mean anything.
constexpr int kFewDescriptors = 100;
// Shifts within this many pixels on both axes count as no movement.
constexpr int kStill = 30;
// No shift found yet.
constexpr int kNoShift = -10000;

// The caller may replace or free pictures that merely wrap its pixels (a
// QImage's, say) while the search runs: those are copied. Pictures that own
// their pixels are shared by reference count.
cv::Mat held(const cv::Mat& picture, bool* copied)
{
    *copied = picture.u == nullptr;
    return *copied ? picture.clone() : picture;
}

bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type() || a.empty())
        return false;
    const std::size_t rowBytes = std::size_t(a.cols) * a.elemSize();
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), rowBytes) != 0)
            return false;
    }
    return true;
}

bool found(int result)
{
    return result == 2 || result == 3;
}

} // namespace

QVector<ShiftVote> shiftvotes::agreed(const QVector<ShiftVote>& first, const QVector<ShiftVote>& second)
{
    QVector<ShiftVote> both;
    for (ShiftVote v : first) {
        const auto same = std::find_if(second.cbegin(), second.cend(),
                                       [&v](const ShiftVote& s) { return s.dx == v.dx && s.dy == v.dy; });
        if (same == second.cend())
            continue;
        v.count += same->count;
        both.append(v);
    }
    return both;
}

ThreadPinJie::ThreadPinJie(QObject* parent)
    : QThread(parent)
    , m_matcher(cv::BFMatcher::create(cv::NORM_HAMMING, false))
{
    connect(this, &QThread::finished, this, &ThreadPinJie::finishedSLOT);
}

ThreadPinJie::~ThreadPinJie()
{
    qCDebug(lcZeltora) << "ThreadPinJie::~ThreadPinJie";
    // The owner waits for a running search first; should it not, a QThread
    // destroyed while running would abort the program.
    wait();
    // A search that ended without its finished signal being delivered: its
    // writes are ours from here on too.
    m_bSearchEnded.load(std::memory_order_acquire);
}

bool ThreadPinJie::startFind(const cv::Mat& reference, const cv::Mat& frame, bool precise, int shiftX, int shiftY,
                             const QVector<ShiftVote>& votes)
{
    if (m_bInFlight)
        return false;
    m_bInFlight = true;
    m_bMode = false;
    m_bPrecise = precise;
    m_matA = held(reference, &m_bOwnA);
    m_matB = held(frame, &m_bOwnB);
    m_work = ShiftSearch();
    m_work.shiftX = shiftX;
    m_work.shiftY = shiftY;
    m_work.votes = votes;
    start();
    return true;
}

bool ThreadPinJie::startFindMax(const cv::Mat& canvas, const cv::Mat& frame, bool precise, const cv::Rect& rect,
                                int shiftX, int shiftY, const QVector<ShiftVote>& votes)
{
    if (m_bInFlight)
        return false;
    m_bInFlight = true;
    m_bMode = true;
    m_bPrecise = precise;
    m_matA = held(canvas, &m_bOwnA);
    m_matB = held(frame, &m_bOwnB);
    m_work = ShiftSearch();
    m_work.shiftX = shiftX;
    m_work.shiftY = shiftY;
    m_work.votes = votes;
    m_work.rect = rect;
    start();
    return true;
}

void ThreadPinJie::run()
{
    try {
        if (m_bMode)
            findShiftInCanvas();
        else
            findShift();
    } catch (const cv::Exception& e) {
        qWarning() << "[Stitching] offset search failed:" << e.what();
        m_work.result = 1;
    }
    m_bSearchEnded.store(true, std::memory_order_release);
}

void ThreadPinJie::finishedSLOT()
{
    m_bSearchEnded.load(std::memory_order_acquire);
    m_result = m_work;
    // The pictures are not needed any more; the caller may change them now.
    m_matA.release();
    m_matB.release();
    m_bInFlight = false;
    if (m_bMode)
        emit startFindMaxFinish();
    else
        emit startFindFinish();
}

void ThreadPinJie::detectORB(const cv::Mat& picture, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors,
                             int budget)
{
    cv::Ptr<cv::ORB> orb = cv::ORB::create(budget, 1.33f, 3, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 9);
    keypoints.clear();
    // A matrix of its own: a kept copy of earlier descriptors must not be written over.
    cv::Mat computed;
    orb->detect(picture, keypoints);
    orb->compute(picture, keypoints, computed);
    descriptors = computed;
}

void ThreadPinJie::detectSeen(const cv::Mat& picture, bool own, std::vector<cv::KeyPoint>& keypoints,
                              cv::Mat& descriptors, int budget)
{
    // ORB gives the same features for the same pixels, so a picture seen in
    // the previous search (the reference, or the frame that became it) needs
    // no second detection.
    for (SeenPicture& seen : m_seen) {
        if (seen.budget == budget && samePixels(seen.pixels, picture)) {
            keypoints = seen.keypoints;
            descriptors = seen.descriptors;
            seen.lastUse = ++m_nUses;
            return;
        }
    }
    detectORB(picture, keypoints, descriptors, budget);
    SeenPicture& oldest = m_seen[0].lastUse <= m_seen[1].lastUse ? m_seen[0] : m_seen[1];
    // The caller may change pixels it shares with the worker later: those are
    // copied (into a buffer reused from search to search). A copy made at the
    // start is the worker's own already.
    if (own)
        oldest.pixels = picture;
    else
        picture.copyTo(oldest.pixels);
    oldest.budget = budget;
    oldest.keypoints = keypoints;
    oldest.descriptors = descriptors;
    oldest.lastUse = ++m_nUses;
}

void ThreadPinJie::findShift()
{
    const int budget = m_bPrecise ? 2000 : 1000;
    detectSeen(m_matA, m_bOwnA, m_vecKeyPointsA, m_matDescriptorsA, budget);
    detectSeen(m_matB, m_bOwnB, m_vecKeyPointsB, m_matDescriptorsB, budget);
    if (m_matDescriptorsA.rows <= kFewDescriptors || m_matDescriptorsB.rows <= kFewDescriptors) {
        m_work.result = 0;
        return;
    }
    m_work.result = voteShift(m_work.shiftX, m_work.shiftY, m_work.votes);
}

void ThreadPinJie::findShiftInCanvas()
{
    const int budget = m_bPrecise ? 2000 : 1000;
    const int reduction = m_bPrecise ? 8 : 4;
    const cv::Mat& canvas = m_matA;
    const cv::Mat& frame = m_matB;
    cv::Rect& rect = m_work.rect;
    const cv::Size smallCanvas(int(std::lround(double(canvas.cols) / reduction)),
                               int(std::lround(double(canvas.rows) / reduction)));
    const cv::Size smallFrame(int(std::lround(double(frame.cols) / reduction)),
                              int(std::lround(double(frame.rows) / reduction)));
    if (rect.width <= 0 || rect.height <= 0 || smallCanvas.empty() || smallFrame.empty()) {
        m_work.result = 0;
        return;
    }

    // Coarse: the whole canvas, reduced, with a budget as many times larger
    // as the canvas holds frames.
    cv::Mat canvasReduced, frameReduced;
    cv::resize(canvas, canvasReduced, smallCanvas, 0, 0, cv::INTER_AREA);
    cv::resize(frame, frameReduced, smallFrame, 0, 0, cv::INTER_AREA);
    const long long ratio = (long long)canvas.rows * canvas.cols / ((long long)rect.width * rect.height);
    const int canvasBudget = int(std::clamp(budget * std::max(1LL, ratio), 1LL, (long long)INT_MAX));
    detectORB(canvasReduced, m_vecKeyPointsA, m_matDescriptorsA, canvasBudget);
    detectORB(frameReduced, m_vecKeyPointsB, m_matDescriptorsB, budget);
    if (m_matDescriptorsA.rows <= kFewDescriptors || m_matDescriptorsB.rows <= kFewDescriptors) {
        m_work.result = 0;
        return;
    }
    m_work.result = voteShift(m_work.shiftX, m_work.shiftY, m_work.votes);
    if (!found(m_work.result))
        return;

    int x = -m_work.shiftX * reduction, y = -m_work.shiftY * reduction;
    if (x < 0)
        x = 0;
    else if (x + rect.width > canvas.cols)
        x = canvas.cols - rect.width;
    if (y < 0)
        y = 0;
    else if (y + rect.height > canvas.rows)
        y = canvas.rows - rect.height;
    rect.x = x;
    rect.y = y;
    // A canvas smaller than the frame has no region to compare.
    if (x < 0 || y < 0) {
        m_work.result = 1;
        return;
    }

    // Fine: the frame against the canvas region at full resolution.
    detectORB(canvas(rect), m_vecKeyPointsA, m_matDescriptorsA, budget);
    detectORB(frame, m_vecKeyPointsB, m_matDescriptorsB, budget);
    if (m_matDescriptorsA.rows <= kFewDescriptors || m_matDescriptorsB.rows <= kFewDescriptors) {
        m_work.result = 1;
        return;
    }
    // Two runs must agree: only bins both hold count, with both counts.
    QVector<ShiftVote> first, second;
    const int r1 = voteShift(m_work.shiftX, m_work.shiftY, first);
    const int r2 = voteShift(m_work.shiftX, m_work.shiftY, second);
    if (!found(r1) || !found(r2)) {
        m_work.result = 1;
        return;
    }
    const QVector<ShiftVote> agreed = shiftvotes::agreed(first, second);
    // No common bin is no location, whatever the two runs returned.
    if (agreed.isEmpty()) {
        m_work.result = 1;
        return;
    }
    m_work.votes = agreed;
    m_work.result = 3;
}

int ThreadPinJie::voteShift(int& shiftX, int& shiftY, QVector<ShiftVote>& votes)
{
    m_vecMatches.clear();
    m_vecInliers.clear();
    m_vecGood.clear();
    m_matcher->match(m_matDescriptorsA, m_matDescriptorsB, m_vecMatches);
    std::sort(m_vecMatches.begin(), m_vecMatches.end(),
              [](const cv::DMatch& a, const cv::DMatch& b) { return a.distance < b.distance; });
    m_vecMatches.resize(std::size_t(double(m_vecMatches.size()) * 0.3));
    filterGoodMatches(m_vecMatches, m_vecGood);
    if (m_vecGood.size() < 5)
        return 1;
    keepHomographyInliers(m_vecGood, m_vecKeyPointsA, m_vecKeyPointsB, m_vecInliers);

    shiftX = kNoShift;
    shiftY = kNoShift;
    int best = 0;
    // The central region of the frame as handed in; its features weigh double.
    const int w = m_matB.cols, h = m_matB.rows;
    const int left = w / 4, right = w / 2 + w / 4, top = h / 4, bottom = h / 2 + h / 4;
    if (m_vecInliers.empty())
        return 1;
    for (const cv::DMatch& m : m_vecInliers) {
        const cv::Point2f pb = m_vecKeyPointsB[std::size_t(m.trainIdx)].pt;
        const cv::Point2f d = pb - m_vecKeyPointsA[std::size_t(m.queryIdx)].pt;
        const int dx = int(std::lround(10.0 * double(d.x)));
        const int dy = int(std::lround(10.0 * double(d.y)));
        const int weight = (pb.x > left && pb.x < right && pb.y > top && pb.y < bottom) ? 2 : 1;
        auto bin = std::find_if(votes.begin(), votes.end(),
                                [dx, dy](const ShiftVote& v) { return v.dx == dx && v.dy == dy; });
        if (bin == votes.end()) {
            votes.append(ShiftVote{dx, dy, weight});
            continue;
        }
        bin->count += weight;
        if (bin->count > best) {
            best = bin->count;
            shiftX = int(d.x);
            shiftY = int(d.y);
        }
    }
    if (shiftX >= -kStill && shiftX <= kStill && shiftY >= -kStill && shiftY <= kStill)
        return 2;
    return best > 3 ? 3 : 1;
}

void ThreadPinJie::filterGoodMatches(const std::vector<cv::DMatch>& matches, std::vector<cv::DMatch>& kept)
{
    float smallest = 10000.0f;
    for (const cv::DMatch& m : matches)
        smallest = std::min(smallest, m.distance);
    const float limit = std::max(2.0f * smallest, 20.0f);
    for (const cv::DMatch& m : matches) {
        if (m.distance <= limit)
            kept.push_back(m);
    }
}

void ThreadPinJie::keepHomographyInliers(const std::vector<cv::DMatch>& matches, const std::vector<cv::KeyPoint>& a,
                                         const std::vector<cv::KeyPoint>& b, std::vector<cv::DMatch>& inliers)
{
    std::vector<cv::Point2f> pointsA, pointsB;
    pointsA.reserve(matches.size());
    pointsB.reserve(matches.size());
    for (const cv::DMatch& m : matches) {
        pointsA.push_back(a[std::size_t(m.queryIdx)].pt);
        pointsB.push_back(b[std::size_t(m.trainIdx)].pt);
    }
    cv::Mat mask;
    cv::findHomography(pointsA, pointsB, cv::RHO, 3.0, mask, 2000, 0.995);
    if (mask.total() != matches.size())
        return;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (mask.at<uchar>(int(i)) != 0)
            inliers.push_back(matches[i]);
    }
}

#include "moc_ThreadPinJie.cpp"
