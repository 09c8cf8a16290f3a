#pragma once

#include "ThreadPinJie.h"

#include <QVector>

// The relocation's agreement of two vote searches over the same features.
namespace shiftvotes {

// The bins of first (in its order) that second also holds, each with the two
// counts summed; empty when the two share no bin.
QVector<ShiftVote> agreed(const QVector<ShiftVote>& first, const QVector<ShiftVote>& second);

} // namespace shiftvotes
