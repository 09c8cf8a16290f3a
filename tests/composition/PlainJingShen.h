#pragma once

#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <memory>
#include <vector>

// The focus-sweep fusion done the plain way, step by step as described, with
// none of the worker's savings: features found at every registration, whole
// template matches, every record fused anew after every accepted frame (only
// a record's detail, a function of pictures that never change, is measured
// once). The worker's results must match it byte for byte.
class PlainJingShen
{
public:
    PlainJingShen();
    ~PlainJingShen();

    void beginSweep(const QImage& first);
    // One run: the fused picture after the frame.
    QImage processFrame(const QImage& frame);
    int frameCount() const { return int(m_records.size()); }

private:
    struct Record
    {
        cv::Mat image, aligned;
        cv::Rect covered; // where aligned holds the frame; black outside
        double scale = 1.0;
        int level = 1000;
        bool anchor = false;
        bool hasFeatures = false;
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        cv::Mat detail; // measured at the record's first fusion
    };

    void run(const cv::Mat& frame);
    bool matchScore(const cv::Mat& a, const cv::Mat& b, bool strict);
    void features(const cv::Mat& frame, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors, cv::Size& reduced);
    bool registerHomography(Record* record, const cv::Mat& current, double& ratio, bool halfMean);
    cv::Rect alignToFirst(double scale, cv::Mat& frame);
    bool addFrame(Record* record, const cv::Mat& current, double scale, bool ok);
    bool replaceLevel(const cv::Mat& current, double scale, bool ok);
    void append(const cv::Mat& current, double scale, bool anchor);
    cv::Mat detail(const Record& r) const;
    void fuseImages();

    std::vector<std::unique_ptr<Record>> m_records;
    Record* m_pRef = nullptr;
    cv::Mat m_held;
    cv::Mat m_result;
    cv::Ptr<cv::SIFT> m_sift;
    cv::Ptr<cv::DescriptorMatcher> m_matcher;
};
