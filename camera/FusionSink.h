#pragma once

#include <QtGlobal>

class LiveFrameRef;

// Receiver of the real-time depth-of-field stream (snapshot type 7). The
// fusion thread implements it and sets itself as the camera's sink.
class FusionSink
{
public:
    virtual ~FusionSink() = default;

    // Called on a decoder thread with the camera's frame lock held; never
    // waits (it only tries its own lock). rgb888 is the full picture, valid
    // during the call only. shared, when set, is the same frame as decoded: a
    // sink may keep a reference to it instead of copying rgb888 and make the
    // picture from it later, on a thread of its own. Such a frame is never
    // refilled while referenced. A reference the sink lets go of here gives the
    // frame back to its pool, whose lock is the only one it may take.
    virtual void feedFrame(const uchar* rgb888, int width, int height, const LiveFrameRef& shared) = 0;
};
