#include "ThreadJingShen.h"
#include "DebugLog.h"

#include "AreaResize.h"
#include "FusionPicture.h"
#include "TemplateMatch.h"

#include <QDebug>

#include <opencv2/calib3d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The KD-trees of the matcher are randomised from OpenCV's per-thread
// generator; the same generator state before every match makes a sweep repeatable.
constexpr unsigned kTreeState = 0xffffffffu;

cv::Ptr<cv::DescriptorMatcher> makeMatcher()
{
    return cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::KDTreeIndexParams>(4),
                                              cv::makePtr<cv::flann::SearchParams>(32, 0.0f, true));
}

int levelOf(double scale)
{
    return int(std::lround(scale * 1000.0));
}

bool isBlack(const uchar* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// The parts of a picture outside a rectangle within it: at most four strips.
template<typename Apply>
void forEachOutside(const cv::Size& size, const cv::Rect& inside, Apply apply)
{
    const cv::Rect strips[] = {cv::Rect(0, 0, size.width, inside.y),
                               cv::Rect(0, inside.br().y, size.width, size.height - inside.br().y),
                               cv::Rect(0, inside.y, inside.x, inside.height),
                               cv::Rect(inside.br().x, inside.y, size.width - inside.br().x, inside.height)};
    for (const cv::Rect& strip : strips) {
        if (!strip.empty())
            apply(strip);
    }
}

void clearOutside(cv::Mat& picture, const cv::Rect& inside)
{
    forEachOutside(picture.size(), inside, [&picture](const cv::Rect& r) { picture(r).setTo(cv::Scalar::all(0)); });
}

} // namespace

ThreadJingShen::ThreadJingShen(QObject* parent)
    : QThread(parent)
    , m_pDetector(cv::SIFT::create(0, 3, 0.04, 10, 1.6))
{
    connect(this, &QThread::finished, this, &ThreadJingShen::finishedSLOT);
}

ThreadJingShen::~ThreadJingShen()
{
    qCDebug(lcZeltora) << "ThreadJingShen::~ThreadJingShen";
    // The owner waits before it destroys us; this only keeps a forgotten run from outliving the records.
    wait();
    clearSweep();
}

void ThreadJingShen::beginSweep(const QImage& first)
{
    if (m_bBusy)
        return;
    clearSweep();
    const QImage picture = fusionpicture::rgb888(first);
    if (picture.isNull()) {
        m_imgResult = QImage();
        return;
    }
    auto* base = new FusionFrame;
    base->image = fusionpicture::toMat(picture);
    base->aligned = base->image.clone();
    base->covered = cv::Rect(0, 0, base->image.cols, base->image.rows);
    base->anchor = true;
    m_listFrame.append(base);
    m_pRef = base;
    m_imgResult = picture.copy();
}

bool ThreadJingShen::startFrame(const QImage& frame)
{
    if (m_bBusy)
        return false;
    m_imgInput = frame;
    m_bBusy = true;
    start();
    return true;
}

QList<double> ThreadJingShen::frameScales() const
{
    QList<double> scales;
    for (const FusionFrame* f : m_listFrame)
        scales.append(f->scale);
    return scales;
}

QList<bool> ThreadJingShen::frameAnchors() const
{
    QList<bool> anchors;
    for (const FusionFrame* f : m_listFrame)
        anchors.append(f->anchor);
    return anchors;
}

void ThreadJingShen::finishedSLOT()
{
    m_imgInput = QImage();
    m_bBusy = false;
    emit startAutoFinish(m_imgResult);
}

void ThreadJingShen::clearSweep()
{
    qDeleteAll(m_listFrame);
    m_listFrame.clear();
    m_pRef = nullptr;
    m_pHeld.reset();
    m_nComposed = 0;
    m_matMaxDetail.release();
    m_matComposite.release();
    m_matBaseQuarter.release();
}

void ThreadJingShen::run()
{
    try {
        processFrame();
    } catch (const cv::Exception& e) {
        // The frame is dropped; the fused picture stays as it was.
        qWarning() << "[Fusion] frame dropped:" << e.what();
        m_nComposed = 0;
    }
    // It points into the input, which the owner may drop once the run is over.
    m_matCurrent = cv::Mat();
}

void ThreadJingShen::processFrame()
{
    m_bCurrentFeatures = false;
    if (m_listFrame.isEmpty())
        return;
    m_imgInput = fusionpicture::rgb888(m_imgInput);
    const cv::Mat& base = m_listFrame.first()->image;
    if (m_imgInput.width() != base.cols || m_imgInput.height() != base.rows) {
        // The camera changed its resolution within the sweep.
        qWarning() << "[Fusion] frame of" << m_imgInput.size() << "dropped: the sweep is" << base.cols << "x"
                   << base.rows;
        return;
    }
    // The owner keeps the frame unchanged until the run has ended: read in place.
    m_matCurrent = fusionpicture::wrap(m_imgInput);
    double ratio = 1.0;

    if (m_pHeld) {
        double score = 0.0;
        if (!templatematch::similar(*m_pHeld, m_matCurrent, templatematch::Lenient, score)) {
            m_pHeld.reset();
            return;
        }
        QList<FusionFrame*> anchors;
        for (FusionFrame* f : m_listFrame) {
            if (f->anchor)
                anchors.append(f);
        }
        FusionFrame* last = anchors.last();
        bool ok = registerHomography(last, ratio, true);
        ratio = last->scale * ratio;
        std::stable_sort(anchors.begin(), anchors.end(), [ratio](const FusionFrame* a, const FusionFrame* b) {
            return std::fabs(a->scale - ratio) < std::fabs(b->scale - ratio);
        });
        FusionFrame* nearest = anchors.first();
        if (templatematch::similar(nearest->image, m_matCurrent, templatematch::Strict, score)) {
            m_pHeld.reset();
            return;
        }
        if (nearest != last) {
            ok = registerHomography(nearest, ratio, true);
            ratio = nearest->scale * ratio;
        }
        replaceLevel(ratio, ok);
        m_pHeld.reset();
        return;
    }

    bool ok = registerHomography(m_pRef, ratio, false);
    ratio = m_pRef->scale * ratio;
    QList<FusionFrame*> sorted = m_listFrame;
    std::stable_sort(sorted.begin(), sorted.end(), [ratio](const FusionFrame* a, const FusionFrame* b) {
        return std::fabs(a->scale - ratio) < std::fabs(b->scale - ratio);
    });
    FusionFrame* nearest = sorted.first();
    if (nearest != m_pRef) {
        ok = registerHomography(nearest, ratio, false);
        ratio = nearest->scale * ratio;
    }
    if (addFrame(nearest, ratio, ok))
        return;
    for (FusionFrame* record : sorted) {
        ok = registerHomography(record, ratio, true);
        ratio = record->scale * ratio;
        if (addFrame(record, ratio, ok))
            return;
    }
}

void ThreadJingShen::findFeatures(const cv::Mat& frame, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors)
{
    cv::resize(frame, m_matReduced, cv::Size(), m_fFeatureScale, m_fFeatureScale, cv::INTER_AREA);
    m_sizeReduced = m_matReduced.size();
    keypoints.clear();
    m_pDetector->detectAndCompute(m_matReduced, cv::noArray(), keypoints, descriptors);
}

bool ThreadJingShen::registerHomography(FusionFrame* record, double& ratio, bool halfMean)
{
    // The current frame's features are the same at every attempt of a run.
    if (!m_bCurrentFeatures) {
        findFeatures(m_matCurrent, m_vecCurrentKeypoints, m_matCurrentDescriptors);
        m_sizeCurrentReduced = m_sizeReduced;
        m_bCurrentFeatures = true;
    }
    if (!record->hasFeatures) {
        findFeatures(record->image, record->keypoints, record->descriptors);
        record->hasFeatures = true;
    }
    if (m_matCurrentDescriptors.rows <= 4 || record->descriptors.rows <= 4)
        return false;
    if (m_matCurrentDescriptors.type() != CV_32F)
        m_matCurrentDescriptors.convertTo(m_matCurrentDescriptors, CV_32F);
    if (record->descriptors.type() != CV_32F)
        record->descriptors.convertTo(record->descriptors, CV_32F);

    if (!record->matcher) {
        // The index is the same at every registration against the record:
        // built once, from the same generator state as ever.
        record->matcher = makeMatcher();
        record->matcher->add(std::vector<cv::Mat>{record->descriptors});
        cv::theRNG() = cv::RNG(kTreeState);
        record->matcher->train();
    }
    m_vecKnn.clear();
    record->matcher->knnMatch(m_matCurrentDescriptors, m_vecKnn, 2);
    m_vecGood.clear();
    for (const std::vector<cv::DMatch>& pair : m_vecKnn) {
        if (pair.size() == 2 && pair[0].distance / pair[1].distance < 0.6666667f)
            m_vecGood.push_back(pair[0]);
    }
    if (m_vecGood.size() < 5)
        return false;

    m_vecQueryPoints.clear();
    m_vecTrainPoints.clear();
    for (const cv::DMatch& m : m_vecGood) {
        m_vecQueryPoints.push_back(m_vecCurrentKeypoints[std::size_t(m.queryIdx)].pt);
        m_vecTrainPoints.push_back(record->keypoints[std::size_t(m.trainIdx)].pt);
    }
    m_vecInliers.clear();
    cv::findHomography(m_vecQueryPoints, m_vecTrainPoints, cv::RANSAC, 3.0, m_vecInliers, 2000, 0.995);
    if (m_vecInliers.size() != m_vecGood.size())
        return false;

    const float cx = m_sizeCurrentReduced.width * 0.5f - 0.5f;
    const float cy = m_sizeCurrentReduced.height * 0.5f - 0.5f;
    m_listRatios.clear();
    for (std::size_t i = 0; i < m_vecInliers.size(); ++i) {
        if (!m_vecInliers[i])
            continue;
        const double qx = double(m_vecQueryPoints[i].x) - cx, qy = double(m_vecQueryPoints[i].y) - cy;
        const double tx = double(m_vecTrainPoints[i].x) - cx, ty = double(m_vecTrainPoints[i].y) - cy;
        const double query = std::sqrt(qx * qx + qy * qy);
        // A feature on the centre itself tells nothing of the magnification.
        if (query == 0.0)
            continue;
        m_listRatios.append(std::sqrt(tx * tx + ty * ty) / query);
    }
    return ratioFromGroups(groupRatios(m_listRatios), halfMean, ratio);
}

QList<RatioGroup> ThreadJingShen::groupRatios(const QList<double>& ratios)
{
    QList<RatioGroup> groups;
    for (double r : ratios) {
        const double key = std::nearbyint(r * 100.0);
        // Far outside the kept keys anyway; never let it overflow an int.
        if (!(std::fabs(key) < 1.0e6))
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [key](const RatioGroup& g) { return g.key == int(key); });
        if (it != groups.end()) {
            it->ratios.append(r);
            ++it->count;
        } else {
            RatioGroup g;
            g.ratios.append(r);
            g.key = int(key);
            g.count = 1;
            groups.append(g);
        }
    }
    return groups;
}

bool ThreadJingShen::ratioFromGroups(QList<RatioGroup> groups, bool halfMean, double& ratio)
{
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const RatioGroup& g) { return g.count < 4 || g.key < 90 || g.key > 110; }),
                 groups.end());
    int b = 0;
    for (const RatioGroup& g : groups)
        b += g.count;
    std::stable_sort(groups.begin(), groups.end(), [](const RatioGroup& a, const RatioGroup& g) { return a.count > g.count; });
    if (groups.isEmpty())
        return false;
    if (halfMean) {
        const int n = int(0.5f * float(b));
        double sum = 0.0;
        int taken = 0;
        for (const RatioGroup& g : groups) {
            for (double r : g.ratios) {
                if (taken == n)
                    break;
                sum += r;
                ++taken;
            }
        }
        if (n <= 0)
            return false;
        ratio = sum / n;
        return true;
    }
    if (groups.first().count <= 59)
        return false;
    double sum = 0.0;
    for (double r : groups.first().ratios)
        sum += r;
    ratio = sum / groups.first().ratios.size();
    return true;
}

cv::Rect ThreadJingShen::alignToFirst(double scale, const cv::Mat& frame, cv::Mat& aligned)
{
    cv::Mat& r = m_matResized;
    arearesize::resize(frame, r, scale);
    const cv::Mat& base = m_listFrame.first()->aligned;
    // Every frame is matched against the base: its reduction is made once a sweep.
    if (m_matBaseQuarter.empty())
        m_matBaseQuarter = templatematch::quarter(base);
    aligned.create(frame.size(), frame.type());
    if (r.cols > frame.cols) {
        const cv::Point p = templatematch::bestOffset(r, base, cv::Mat(), m_matBaseQuarter);
        r(cv::Rect(p, frame.size())).copyTo(aligned);
        return cv::Rect(0, 0, frame.cols, frame.rows);
    }
    const cv::Rect covered(templatematch::bestOffset(base, r, m_matBaseQuarter), r.size());
    r.copyTo(aligned(covered));
    clearOutside(aligned, covered);
    return covered;
}

bool ThreadJingShen::addFrame(FusionFrame* record, double scale, bool ok)
{
    if (!ok)
        return false;
    m_pRef = record;
    const int level = levelOf(scale);
    for (const FusionFrame* f : m_listFrame) {
        if (f->level == level) {
            m_pHeld = std::make_unique<cv::Mat>(m_matCurrent.clone());
            return true;
        }
    }
    appendRecord(scale, false);
    fuseImages();
    return true;
}

bool ThreadJingShen::replaceLevel(double scale, bool ok)
{
    if (!ok)
        return false;
    const int level = levelOf(scale);
    for (int i = m_listFrame.size() - 1; i >= 0; --i) {
        FusionFrame* f = m_listFrame.at(i);
        if (!f->anchor && f->level == level) {
            m_listFrame.removeAt(i);
            delete f;
            m_nComposed = 0; // the composite has to be made anew
        }
    }
    appendRecord(scale, true);
    fuseImages();
    return true;
}

FusionFrame* ThreadJingShen::appendRecord(double scale, bool anchor)
{
    auto* record = new FusionFrame;
    // The record's features are those of this run's frame: keep them rather than find them again.
    if (m_bCurrentFeatures) {
        record->keypoints = m_vecCurrentKeypoints;
        record->descriptors = m_matCurrentDescriptors.clone();
        record->hasFeatures = true;
    }
    if (anchor || !record->hasFeatures)
        record->image = m_matCurrent.clone();
    record->covered = alignToFirst(scale, m_matCurrent, record->aligned);
    record->scale = scale;
    record->level = levelOf(scale);
    record->anchor = anchor;
    m_listFrame.append(record);
    m_pRef = record;
    return record;
}

void ThreadJingShen::fuseImages()
{
    for (FusionFrame* f : m_listFrame) {
        if (f->detail.empty())
            measureDetail(f);
    }
    if (m_nComposed > 0 && m_nComposed == m_listFrame.size() - 1)
        composeLast();
    else
        composeAll();
    m_nComposed = m_listFrame.size();
    // Into the picture emitted the run before last when nobody holds it any
    // more (the owner has usually replaced it by the last one), else a new one.
    std::swap(m_imgResult, m_imgSpare);
    fusionpicture::copyToImage(m_matComposite, m_imgResult);
}

void ThreadJingShen::measureDetail(FusionFrame* record)
{
    const bool isBase = record == m_listFrame.first();
    const bool framed = !isBase && record->covered != cv::Rect(0, 0, record->aligned.cols, record->aligned.rows);
    // OpenCV's blue-green-red weights on the bytes as stored.
    if (framed) {
        // The step from the picture to its black frame would read as strong
        // detail along the frame's inner edge and win the frame a strip there:
        // the base frame continues the picture instead. Grey is per pixel, so
        // the base's grey fills the frame.
        m_matGrey.create(record->aligned.size(), CV_8U);
        cv::Mat inside = m_matGrey(record->covered);
        cv::cvtColor(record->aligned(record->covered), inside, cv::COLOR_BGR2GRAY);
        forEachOutside(m_matGrey.size(), record->covered,
                       [this](const cv::Rect& r) { m_matBaseGrey(r).copyTo(m_matGrey(r)); });
    } else {
        cv::cvtColor(record->aligned, m_matGrey, cv::COLOR_BGR2GRAY);
    }
    if (isBase)
        m_matGrey.copyTo(m_matBaseGrey);
    cv::boxFilter(m_matGrey, m_matBlur, -1, cv::Size(25, 25), cv::Point(-1, -1), true, cv::BORDER_REFLECT_101);
    // The sum of both saturated differences.
    cv::absdiff(m_matGrey, m_matBlur, m_matDifference);
    cv::ximgproc::guidedFilter(m_matGrey, m_matDifference, record->detail, 10, 2.0);
    // The frame has nothing to give where it is black.
    if (framed)
        clearOutside(record->detail, record->covered);
}

// Every pixel from the last record whose detail is the largest there and
// that is not pure black; the first record where none qualifies.
void ThreadJingShen::composeAll()
{
    const FusionFrame* first = m_listFrame.first();
    m_matMaxDetail = first->detail.clone();
    for (const FusionFrame* f : m_listFrame)
        cv::max(m_matMaxDetail, f->detail, m_matMaxDetail);
    m_matComposite = first->aligned.clone();
    const int rows = m_matComposite.rows, cols = m_matComposite.cols;
    for (const FusionFrame* f : m_listFrame) {
        for (int y = 0; y < rows; ++y) {
            const uchar* detail = f->detail.ptr<uchar>(y);
            const uchar* most = m_matMaxDetail.ptr<uchar>(y);
            const uchar* src = f->aligned.ptr<uchar>(y);
            uchar* dst = m_matComposite.ptr<uchar>(y);
            for (int x = 0; x < cols; ++x) {
                if (detail[x] == most[x] && !isBlack(src + 3 * x)) {
                    dst[3 * x] = src[3 * x];
                    dst[3 * x + 1] = src[3 * x + 1];
                    dst[3 * x + 2] = src[3 * x + 2];
                }
            }
        }
    }
}

// The same for a record appended to records already composed: it wins where
// its detail reaches the maximum; where it raises the maximum but is black,
// no earlier record qualifies any more and the first one shows.
void ThreadJingShen::composeLast()
{
    const FusionFrame* first = m_listFrame.first();
    const FusionFrame* last = m_listFrame.last();
    const int rows = m_matComposite.rows, cols = m_matComposite.cols;
    for (int y = 0; y < rows; ++y) {
        const uchar* detail = last->detail.ptr<uchar>(y);
        uchar* most = m_matMaxDetail.ptr<uchar>(y);
        const uchar* src = last->aligned.ptr<uchar>(y);
        const uchar* fallback = first->aligned.ptr<uchar>(y);
        uchar* dst = m_matComposite.ptr<uchar>(y);
        for (int x = 0; x < cols; ++x) {
            if (detail[x] < most[x])
                continue;
            const uchar* from = src + 3 * x;
            if (isBlack(from)) {
                if (detail[x] == most[x])
                    continue;
                from = fallback + 3 * x;
            }
            most[x] = detail[x];
            dst[3 * x] = from[0];
            dst[3 * x + 1] = from[1];
            dst[3 * x + 2] = from[2];
        }
    }
}

#include "moc_ThreadJingShen.cpp"
