/*
 * Turns a VirtualScene into raw camera frames. It maps scene names to values, works out which step
 * of a moving scene a given time shows, renders the scene as a BGR picture and encodes it as
 * MJPEG, YUYV or NV12 bytes. virtualSceneFrame ties these together and keeps encoded frames in a
 * process-wide cache keyed by scene, step, format and size, so a repeated frame costs only a
 * lookup. The YUV conversions average chroma over pixel pairs or 2 x 2 blocks and need even sizes,
 * which virtualSceneFrame checks before encoding.
 */
#include "VirtualScene.h"

#include "FocusScene.h"
#include "StageScene.h"
#include "TargetPicture.h"

#include <QDebug>

#include <opencv2/imgcodecs.hpp>

#include <iterator>
#include <map>
#include <mutex>
#include <tuple>

namespace {

std::uint8_t clampByte(double v)
{
    // Rounds to the nearest value and saturates, so -3.2 gives 0 and 300 gives 255.
    return std::uint8_t(v < 0.0 ? 0 : (v > 255.0 ? 255 : std::lround(v)));
}

struct Yuv
{
    double y, u, v;
};

Yuv toYuv(const cv::Vec3b& bgr)
{
    const double b = bgr[0], g = bgr[1], r = bgr[2];
    // BT.601 limited-range coefficients: white (255, 255, 255) gives Y 235 with U and V 128, and
    // black gives Y 16.
    return {16.0 + (65.738 * r + 129.057 * g + 25.064 * b) / 256.0,
            128.0 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256.0,
            128.0 + (112.439 * r - 94.154 * g - 18.285 * b) / 256.0};
}

std::vector<std::uint8_t> toYuyv(const cv::Mat& bgr)
{
    std::vector<std::uint8_t> out(std::size_t(bgr.cols) * bgr.rows * 2);
    std::uint8_t* p = out.data();
    for (int y = 0; y < bgr.rows; ++y) {
        const cv::Vec3b* row = bgr.ptr<cv::Vec3b>(y);
        // Each pixel pair becomes four bytes, Y0 U Y1 V, and the two pixels share the mean of
        // their chroma; a row of 640 pixels fills 1280 bytes.
        for (int x = 0; x + 1 < bgr.cols; x += 2) {
            const Yuv a = toYuv(row[x]), b = toYuv(row[x + 1]);
            *p++ = clampByte(a.y);
            *p++ = clampByte((a.u + b.u) / 2);
            *p++ = clampByte(b.y);
            *p++ = clampByte((a.v + b.v) / 2);
        }
    }
    return out;
}

std::vector<std::uint8_t> toNv12(const cv::Mat& bgr)
{
    const std::size_t w = std::size_t(bgr.cols), h = std::size_t(bgr.rows);
    // A full-resolution luma plane followed by one interleaved U, V plane of half the height: 4 x
    // 2 pixels take 8 luma and 4 chroma bytes, 12 in all.
    std::vector<std::uint8_t> out(w * h * 3 / 2);
    std::uint8_t* luma = out.data();
    std::uint8_t* chroma = out.data() + w * h;
    for (std::size_t y = 0; y + 1 < h; y += 2) {
        const cv::Vec3b* r0 = bgr.ptr<cv::Vec3b>(int(y));
        const cv::Vec3b* r1 = bgr.ptr<cv::Vec3b>(int(y + 1));
        for (std::size_t x = 0; x + 1 < w; x += 2) {
            const Yuv q[4] = {toYuv(r0[x]), toYuv(r0[x + 1]), toYuv(r1[x]), toYuv(r1[x + 1])};
            luma[y * w + x] = clampByte(q[0].y);
            luma[y * w + x + 1] = clampByte(q[1].y);
            luma[(y + 1) * w + x] = clampByte(q[2].y);
            luma[(y + 1) * w + x + 1] = clampByte(q[3].y);
            // Each 2 x 2 block yields one U and one V, averaged over its four pixels and stored
            // side by side in chroma row y / 2, with the same stride w as luma.
            chroma[(y / 2) * w + x] = clampByte((q[0].u + q[1].u + q[2].u + q[3].u) / 4);
            chroma[(y / 2) * w + x + 1] = clampByte((q[0].v + q[1].v + q[2].v + q[3].v) / 4);
        }
    }
    return out;
}

std::vector<std::uint8_t> encode(const cv::Mat& bgr, RawFormat format)
{
    // A format that no case handles returns an empty vector, which readRawFrame refuses.
    std::vector<std::uint8_t> bytes;
    switch (format) {
    case RawFormat::Mjpeg:
        cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, 92});
        break;
    case RawFormat::Yuyv:
        bytes = toYuyv(bgr);
        break;
    case RawFormat::Nv12:
        bytes = toNv12(bgr);
        break;
    }
    return bytes;
}

struct SceneEntry
{
    QString name;
    VirtualScene scene;
};

// Names are lowercase; virtualSceneFromEnvironment trims and lowercases the variable before
// looking it up.
const SceneEntry kScenes[] = {
    {QStringLiteral("target"), VirtualScene::Target},
    {QStringLiteral("focus"), VirtualScene::Focus},
    {QStringLiteral("stage"), VirtualScene::Stage},
    {QStringLiteral("flat"), VirtualScene::Flat},
};

} // namespace

QString virtualSceneName(VirtualScene scene)
{
    for (const SceneEntry& e : kScenes) {
        if (e.scene == scene)
            return e.name;
    }
    // A value missing from the table gives an empty name.
    return QString();
}

bool virtualSceneFromName(const QString& name, VirtualScene& scene)
{
    for (const SceneEntry& e : kScenes) {
        if (e.name == name) {
            scene = e.scene;
            return true;
        }
    }
    return false;
}

VirtualScene virtualSceneFromEnvironment()
{
    const QString name = qEnvironmentVariable("ZELTORA_VIRTUAL_SCENE").trimmed().toLower();
    VirtualScene scene = VirtualScene::Target;
    // An unset or blank variable selects the target without a message; an unknown name also falls
    // back to the target, with a warning logged once per process.
    if (!name.isEmpty() && !virtualSceneFromName(name, scene)) {
        static std::once_flag logged;
        std::call_once(logged, [&name] { qWarning() << "[Camera] ZELTORA_VIRTUAL_SCENE names no scene:" << name; });
    }
    return scene;
}

int virtualSceneStepAt(VirtualScene scene, std::chrono::milliseconds elapsed)
{
    switch (scene) {
    case VirtualScene::Target:
    case VirtualScene::Flat:
        return 0;
    case VirtualScene::Focus:
        // Elapsed time divided by the scene's step length and wrapped by its cycle, so the scene
        // repeats endlessly.
        return int((elapsed.count() / focusscene::kStepMs) % focusscene::stepsPerCycle());
    case VirtualScene::Stage:
        return int((elapsed.count() / stagescene::kStepMs) % stagescene::stepsPerCycle());
    }
    return 0;
}

cv::Mat renderVirtualScene(VirtualScene scene, int step, int width, int height)
{
    switch (scene) {
    case VirtualScene::Target:
        return specimen::render(width, height);
    case VirtualScene::Focus:
        return focusscene::render(focusscene::positionOfStep(step), width, height).frame;
    case VirtualScene::Stage:
        return stagescene::render(step, width, height);
    case VirtualScene::Flat:
        return stagescene::renderFlat(width, height);
    }
    return cv::Mat();
}

// Focus steps are reduced to their position, stage steps are wrapped into one cycle (with a cycle
// of 10, step -3 becomes 7 and 23 becomes 3), and static scenes always use step 0.
std::shared_ptr<const std::vector<std::uint8_t>> virtualSceneFrame(VirtualScene scene, int step, RawFormat format,
                                                                   int width, int height)
{
    // Steps that show the same picture share one entry. Every step of the
    // stage is a picture of its own (the noise differs even where it rests),
    // so only its latest step is kept per format and size.
    if (scene == VirtualScene::Focus)
        step = focusscene::positionOfStep(step);
    else if (scene == VirtualScene::Stage)
        step = ((step % stagescene::stepsPerCycle()) + stagescene::stepsPerCycle()) % stagescene::stepsPerCycle();
    else
        step = 0;
    using Key = std::tuple<int, int, int, int, int>;
    // The cache lives for the whole process and is shared by every device; only stage entries are
    // ever removed.
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<const std::vector<std::uint8_t>>> cache;

    const Key key(int(scene), step, int(format), width, height);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(key);
        // The returned pointer shares ownership, so a caller keeps its bytes even if the entry is
        // erased later.
        if (it != cache.end())
            return it->second;
    }
    // Rendering runs outside the lock, so other threads can be served from the cache meanwhile.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    // Odd sizes or sizes below 2 get an empty frame, which is cached too and refused by
    // readRawFrame.
    if (width >= 2 && height >= 2 && width % 2 == 0 && height % 2 == 0)
        *bytes = encode(renderVirtualScene(scene, step, width, height), format);
    std::lock_guard<std::mutex> lock(mutex);
    // Erases the other stage steps with this format and size, so at most one stage picture per
    // format and size stays cached.
    if (scene == VirtualScene::Stage) {
        for (auto it = cache.begin(); it != cache.end();) {
            const bool older = std::get<0>(it->first) == int(scene) && std::get<1>(it->first) != step &&
                               std::get<2>(it->first) == int(format) && std::get<3>(it->first) == width &&
                               std::get<4>(it->first) == height;
            it = older ? cache.erase(it) : std::next(it);
        }
    }
    // Two threads may have rendered the same picture at once: keep the first.
    auto inserted = cache.emplace(key, std::move(bytes));
    return inserted.first->second;
}
