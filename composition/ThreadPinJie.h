#pragma once

#include <QThread>
#include <QVector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <atomic>
#include <vector>

// One bin of the displacement vote: a displacement in tenths of a pixel and
// the summed weight of the feature pairs that voted for it.
struct ShiftVote
{
    int dx = 0;
    int dy = 0;
    int count = 0;
};
Q_DECLARE_TYPEINFO(ShiftVote, Q_PRIMITIVE_TYPE);

// What one search wrote. Fields a search leaves untouched keep the values the
// caller handed to the start operation.
struct ShiftSearch
{
    int result = 0; // 0 too few features, 1 no reliable shift, 2 hardly moved, 3 shift found
    int shiftX = 0;
    int shiftY = 0;
    QVector<ShiftVote> votes;
    cv::Rect rect; // relocation: the frame's region in the canvas
};

// Finds how far a new frame has moved against a reference (startFind) or
// where it lies in the whole stitched canvas (startFindMax), on its own
// thread, one search at a time. The inputs are held by the worker for the
// search (pictures that do not own their pixels are copied), the results
// come back by value once the end signal has been emitted.
class ThreadPinJie : public QThread
{
    Q_OBJECT

public:
    explicit ThreadPinJie(QObject* parent = nullptr);
    ~ThreadPinJie() override;

    // Both return false, starting nothing, while a search is in flight.
    bool startFind(const cv::Mat& reference, const cv::Mat& frame, bool precise, int shiftX, int shiftY,
                   const QVector<ShiftVote>& votes);
    // rect: x = y = 0, width and height the frame's.
    bool startFindMax(const cv::Mat& canvas, const cv::Mat& frame, bool precise, const cv::Rect& rect, int shiftX,
                      int shiftY, const QVector<ShiftVote>& votes);

    // From a start until its end signal has been emitted.
    bool isSearching() const { return m_bInFlight; }
    // The last search's results; valid from its end signal on.
    const ShiftSearch& lastResult() const { return m_result; }

signals:
    void startFindFinish();
    void startFindMaxFinish();

protected:
    void run() override;

private slots:
    void finishedSLOT();

private:
    // The features of a picture seen lately, with a copy of its pixels.
    struct SeenPicture
    {
        cv::Mat pixels;
        int budget = 0;
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        quint64 lastUse = 0;
    };

    void findShift();
    void findShiftInCanvas();
    // A fresh ORB detector with the given feature budget, on picture.
    static void detectORB(const cv::Mat& picture, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors,
                          int budget);
    // detectORB, or the features found before on the same pixels with the same
    // budget; own: the pixels are the worker's copy, nobody else changes them.
    void detectSeen(const cv::Mat& picture, bool own, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors,
                    int budget);
    int voteShift(int& shiftX, int& shiftY, QVector<ShiftVote>& votes);
    static void filterGoodMatches(const std::vector<cv::DMatch>& matches, std::vector<cv::DMatch>& kept);
    static void keepHomographyInliers(const std::vector<cv::DMatch>& matches, const std::vector<cv::KeyPoint>& a,
                                      const std::vector<cv::KeyPoint>& b, std::vector<cv::DMatch>& inliers);

    bool m_bMode = false;
    bool m_bInFlight = false;
    bool m_bPrecise = true;
    cv::Mat m_matA;
    cv::Mat m_matB;
    bool m_bOwnA = false; // the pictures are copies made at the start
    bool m_bOwnB = false;
    ShiftSearch m_result;
    // Written by the search on the worker's thread; becomes m_result once it has ended.
    ShiftSearch m_work;
    // Set by the search as its last step and read where its results are taken:
    // QThread::finished reaches us through Qt's own lock, which thread checkers
    // cannot see, so the hand-over is made visible here.
    std::atomic<bool> m_bSearchEnded{false};
    std::vector<cv::KeyPoint> m_vecKeyPointsA;
    cv::Mat m_matDescriptorsA;
    std::vector<cv::KeyPoint> m_vecKeyPointsB;
    cv::Mat m_matDescriptorsB;
    std::vector<cv::DMatch> m_vecMatches;
    std::vector<cv::DMatch> m_vecInliers;
    std::vector<cv::DMatch> m_vecGood;
    cv::Ptr<cv::DescriptorMatcher> m_matcher;
    // The fast search's last two pictures: the next reference is mostly one of them.
    SeenPicture m_seen[2];
    quint64 m_nUses = 0;
};
