// Linked into every test of the ZELTORA_TSAN build. OpenCV's thread pool
// (TBB) synchronises in code the thread checker cannot see, which it would
// report as races in every picture handed between threads; there OpenCV's
// loops run on the calling thread instead.
#include <opencv2/core/utility.hpp>

namespace {

const bool kSequential = [] {
    cv::setNumThreads(0);
    return true;
}();

} // namespace
