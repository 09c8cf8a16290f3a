// Linked into the tests that run the program's frame, snapshot, recording,
// fusion and stitching paths: when the program ends, any wait of Qt's picture
// code on its thread pool (a QImage conversion or smooth scaling of a large
// picture, made anywhere in the test) fails the test, with where the first
// one came from.
#include "PoolWaits.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct NoPoolWaits
{
    ~NoPoolWaits()
    {
        if (!poolwaits::inEffect()) {
            std::fprintf(stderr, "FAIL!  : the count of Qt's thread-pool waits is not in effect in this build\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
        const int waits = poolwaits::count();
        if (waits == 0)
            return;
        std::fprintf(stderr,
                     "FAIL!  : Qt's picture code waited %d time(s) on its thread pool; convert and scale pictures "
                     "through core/ImageConvert.h. The first wait came from (the test program's own frames: "
                     "addr2line -f -C -e PROGRAM +OFFSET):\n%s",
                     waits, poolwaits::trace(0).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
};

NoPoolWaits g_check;

} // namespace
