#pragma once

#include <QImage>
#include <QList>
#include <QThread>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <memory>
#include <vector>

// One accepted frame of a focus sweep.
struct FusionFrame
{
    // The frame as received, RGB bytes as the picture holds them. Kept for the
    // base and the anchors only: the held-frame test compares frames with
    // them, while any other record is only ever matched by its features.
    cv::Mat image;
    cv::Mat aligned; // brought to the base frame's magnification and position
    // Where aligned holds the frame: a frame shrunk onto the base is framed
    // with black outside this rectangle; otherwise the whole picture.
    cv::Rect covered;
    double scale = 1.0;
    int level = 1000; // scale x 1000, rounded half away from zero
    bool anchor = false;
    // Features of image reduced to the feature scale, found at the first
    // registration against the record (or taken over from the run that added it).
    bool hasFeatures = false;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    // The matcher's index over descriptors, built at the first registration
    // against the record and searched at every later one.
    cv::Ptr<cv::DescriptorMatcher> matcher;
    // Guided-filtered local detail of aligned: what the fusion compares, 0 on
    // the black frame. Made once, at the record's first fusion.
    cv::Mat detail;
};

// One bin of the magnification histogram of a registration.
struct RatioGroup
{
    QList<double> ratios;
    int key = 0; // ratio x 100, rounded half to even
    int count = 0;
};

// Turns a focus sweep into one picture sharp everywhere. The owner makes the
// first frame of a sweep the base (beginSweep) and hands every later frame to
// startFrame, which processes it in one run of the thread: the frame's
// magnification relative to accepted frames is measured from SIFT features,
// an accepted frame is brought onto the base frame's geometry, and the
// accepted frames are fused pixel by pixel, each pixel from the frame with the
// strongest smoothed local detail there. After every run, whatever became of
// the frame, startAutoFinish carries the fused picture.
//
// Frames are QImage::Format_RGB888; the fused picture has the base frame's
// size and byte order. Only the owner's thread calls the public operations.
class ThreadJingShen : public QThread
{
    Q_OBJECT

public:
    explicit ThreadJingShen(QObject* parent = nullptr);
    ~ThreadJingShen() override;

    // Starts a new sweep from this frame, which becomes the fused picture.
    // Ignored while a run is under way.
    void beginSweep(const QImage& first);
    // Processes one frame in a run of the thread. The worker keeps its own
    // reference to the picture. Returns false (nothing started) while a run is
    // under way or its result has not been delivered yet.
    bool startFrame(const QImage& frame);
    // A run is under way or its startAutoFinish has not been emitted yet.
    bool isBusy() const { return m_bBusy; }

    // For tests and the benchmark: the sweep's records and the fused picture.
    int frameCount() const { return m_listFrame.size(); }
    QList<double> frameScales() const;
    QList<bool> frameAnchors() const;
    QImage result() const { return m_imgResult; }

    // The magnification rule of a registration over the ratios of its inliers:
    // groups by ratio x 100 (rounded half to even) in the order found.
    static QList<RatioGroup> groupRatios(const QList<double>& ratios);
    // Drops groups under 4 members or with a key outside 90..110, orders the
    // rest by size (stable), and gives the ratio: with halfMean the mean of the
    // first half (truncated) of all kept ratios taken group by group, without
    // it the mean of the largest group when it has more than 59 members.
    static bool ratioFromGroups(QList<RatioGroup> groups, bool halfMean, double& ratio);

signals:
    // The fused picture after a run; emitted on the owner's thread.
    void startAutoFinish(QImage picture);

protected:
    void run() override;

private slots:
    void finishedSLOT();

private:
    void processFrame();
    void clearSweep();
    bool registerHomography(FusionFrame* record, double& ratio, bool halfMean);
    void findFeatures(const cv::Mat& frame, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors);
    cv::Rect alignToFirst(double scale, const cv::Mat& frame, cv::Mat& aligned);
    bool addFrame(FusionFrame* record, double scale, bool ok);
    bool replaceLevel(double scale, bool ok);
    FusionFrame* appendRecord(double scale, bool anchor);
    void fuseImages();
    void measureDetail(FusionFrame* record);
    void composeAll();
    void composeLast();

    QImage m_imgInput; // the frame of the current run, as RGB888
    QList<FusionFrame*> m_listFrame;
    QImage m_imgResult;
    // The picture emitted the run before last: written again once its
    // receivers have let it go.
    QImage m_imgSpare;
    std::unique_ptr<cv::Mat> m_pHeld;
    FusionFrame* m_pRef = nullptr;
    cv::Ptr<cv::SIFT> m_pDetector;
    float m_fFeatureScale = 0.25f;
    bool m_bBusy = false;

    // The current frame of a run (the input's bytes, not a copy) and its
    // features, found once per run.
    cv::Mat m_matCurrent;
    bool m_bCurrentFeatures = false;
    cv::Size m_sizeReduced;        // of the last frame reduced for features
    cv::Size m_sizeCurrentReduced; // of the current frame reduced
    std::vector<cv::KeyPoint> m_vecCurrentKeypoints;
    cv::Mat m_matCurrentDescriptors;

    // The fusion so far: per-pixel maximum detail and the composite, valid
    // for the first m_nComposed records.
    cv::Mat m_matMaxDetail;
    cv::Mat m_matComposite;
    int m_nComposed = 0;
    // Pictures of a run, kept from run to run: the frame resized for the
    // alignment and the steps of the detail measure. The base frame's grey
    // fills the black frame of the others.
    cv::Mat m_matReduced;
    cv::Mat m_matResized;
    cv::Mat m_matGrey;
    cv::Mat m_matBlur;
    cv::Mat m_matDifference;
    cv::Mat m_matBaseGrey;
    cv::Mat m_matBaseQuarter; // the base reduced for the coarse template match

    // Scratch lists reused from run to run.
    std::vector<std::vector<cv::DMatch>> m_vecKnn;
    std::vector<cv::DMatch> m_vecGood;
    std::vector<cv::Point2f> m_vecQueryPoints;
    std::vector<cv::Point2f> m_vecTrainPoints;
    std::vector<unsigned char> m_vecInliers;
    QList<double> m_listRatios;
};
