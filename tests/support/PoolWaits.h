#pragma once

#include <string>

// Counts the waits of Qt's picture code (libQt5Gui) on a QSemaphore: that is
// how QImage's conversions and smooth scalings of large pictures wait for the
// slices they hand to Qt's global thread pool, on the caller's stack, which
// the program must never do (see core/ImageConvert.h). Linking this file puts
// its own QSemaphore::acquire in front of QtCore's for the whole test program;
// every call still goes on to QtCore's.
namespace poolwaits {

// Waits so far in this process, on any thread.
int count();
// Where wait number index (from 0) was made from: a backtrace, one frame a line.
std::string trace(int index);
// Whether Qt's libraries reach QSemaphore::acquire through this file's, so
// that the count means something.
bool inEffect();

} // namespace poolwaits
