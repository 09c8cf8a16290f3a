#pragma once

struct SwsContext;

// A swscale context kept while its sizes, formats and flags stay. Full-range
// ("J") formats are handed to swscale by their plain names with the range
// set: swscale renames them inside, which would make its own cache miss on
// every frame and warn each time. One per thread (or per lock).
class ScaleContext
{
public:
    ScaleContext() = default;
    ScaleContext(const ScaleContext&) = delete;
    ScaleContext& operator=(const ScaleContext&) = delete;
    ~ScaleContext();

    // The context for this conversion (formats are AVPixelFormat values);
    // null, logged, when swscale refuses it.
    SwsContext* get(int sourceWidth, int sourceHeight, int sourceFormat, int targetWidth, int targetHeight,
                    int targetFormat, int flags);

private:
    SwsContext* m_pSws = nullptr;
    int m_nKey[7] = {};
};
