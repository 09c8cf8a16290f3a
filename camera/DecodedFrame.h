#pragma once

#include "LiveFrame.h"

#include <QtGlobal>

// One frame as a decoder hands it to its camera's frame handler; valid
// during the call only. The full picture exists only once someone asks for
// it: the live picture is made from the frame as decoded.
class DecodedFrame
{
public:
    DecodedFrame(int width, int height)
        : m_nWidth(width)
        , m_nHeight(height)
    {
    }
    virtual ~DecodedFrame() = default;

    // The full picture's size, as the camera asked for it.
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    // The full picture as packed RGB24 without row gaps, converted on the
    // first call only; null when that failed.
    virtual const uchar* rgb() = 0;
    // The frame as decoded, in a frame of the camera's pool that the frame
    // cache and the picture area share, taken over rather than copied where
    // the decoder allows; null when the pool has none free. The same frame on
    // every call.
    virtual LiveFrameRef share() = 0;

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
};
