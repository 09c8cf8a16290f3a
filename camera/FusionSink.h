#pragma once

#include <QtGlobal>

// Receiver of the real-time depth-of-field stream (snapshot type 7). The
// fusion thread implements it and sets itself as the camera's sink.
class FusionSink
{
public:
    virtual ~FusionSink() = default;

    // Called on a decoder thread with the camera's frame lock held. Copies what
    // it keeps before returning and never waits (it only tries its own lock).
    virtual void feedFrame(const uchar* rgb888, int width, int height) = 0;
};
