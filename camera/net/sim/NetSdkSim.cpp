// The network camera SDK, simulated: cameras listed in ZELTORA_SIM_NETCAMS
// answer discovery, stream the specimen target from a thread of their own
// through the registered callback, keep a parameter record, write snapshots
// and hand over the photos they keep. See NetSim.h for the test side.
#include "NetSdk.h"
#include "NetSim.h"

#include "TargetPicture.h"

#include <QByteArray>
#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Size = std::pair<int, int>;

// Same count as WF_AllParam's nValue, so the whole record copies across.
constexpr int kFields = 64;
// The frame counter is stamped into the first 32 pixels of each frame.
constexpr int kCounterBits = 32;
// Resolution indices 0, 1 and 2 are accepted.
constexpr int kResolutionCount = 3;

// Record fields. 0..12 are the ones the program reads; the switch fields 11
// and 12 mean different things per model (see bwField and friends).
enum Field {
    kExposure = 0,
    kGain = 1,
    kRed = 2,
    kBlue = 3,
    kContrast = 4,
    kHdr = 5,
    kSharpness = 6,
    kSaturation = 7,
    kAeTarget = 8,
    kMirror = 9,
    kFlip = 10,
    // Meaning depends on the model; see bwModeField.
    kSwitchA = 11,
    kSwitchB = 12,
    // The field WF_GetParam answers for selector 2.
    kGreen = 13,
    // Temperature field of the non-stepped models; the stepped ones use kSwitchB.
    kTemperature = 14,
    kNoise = 15,
    // 1 or 0 as last set by WF_SetDoAE.
    kAutoExposure = 16,
    // Counts WF_SetDoAWB calls made with run nonzero.
    kWhiteBalanceRuns = 17,
};

struct Model
{
    const char* designation;
    int type;
};

// Each type number equals its position; the designation is what the environment variable names.
const Model kModels[] = {{"N41", 0}, {"N21", 1}, {"N67", 2}, {"N61", 3}, {"N63", 4},
                         {"N27", 5}, {"N25", 6}, {"Q73", 7}, {"Q71", 8}};

// Models whose exposure is stepped (long and short scale).
bool isStepped(int type) { return type == 0 || type == 7 || type == 8; }

// Where each model keeps the switches its program reads back: the stepped
// models and N25 read black-and-white or exposure type from field 11, the
// others black-and-white from field 12; N25 reads noise reduction from 12.
int bwModeField(int type) { return isStepped(type) || type == 6 ? kSwitchA : kSwitchB; }
// Q71's WF_SetTemperature writes field 12, while N63's writes field 14.
int temperatureField(int type) { return isStepped(type) ? kSwitchB : kTemperature; }
// Only N25 (type 6) keeps noise reduction in field 12.
int noiseField(int type) { return type == 6 ? kSwitchB : kNoise; }

std::array<std::int32_t, kFields> defaultRecord(int type)
{
    std::array<std::int32_t, kFields> r{};
    // Exposure in each model's own scale: microseconds on the stepped models
    // and N21, slider units on the others.
    switch (type) {
    case 0:
    case 7:
    case 8:
        // 10000 us is long stepped position 40.
        r[kExposure] = 10000;
        break;
    case 1:
        // 3*1000 + 32, which is position 1000 on N21's scale.
        r[kExposure] = 3032;
        break;
    case 2:
        r[kExposure] = 10000;
        break;
    default:
        // Slider units, inside every remaining model's exposure range.
        r[kExposure] = 500;
        break;
    }
    r[kGain] = 10;
    r[kRed] = 128;
    r[kBlue] = 128;
    r[kGreen] = 128;
    r[kContrast] = 50;
    r[kSharpness] = 10;
    r[kSaturation] = 8;
    r[kAeTarget] = 120;
    // Every field not set here starts at 0.
    return r;
}

struct Photo
{
    // Taken as given by the camera or test; writePhoto keeps only its last path part.
    std::string name;
    std::vector<char> jpeg;
    // Set when a receiver takes the photo; the photo stays in the list.
    bool received = false;
};

struct Camera
{
    int type = 0;
    std::uint32_t address = 0;

    // Set by tests.
    bool reportOwnType = true;
    // What WF_BroadcastResultType reports, starting as the real type.
    int reportedType = 0;
    // When set, the type call succeeds without writing *type.
    bool typeUnwritten = false;
    // 0 uses the resolution's nominal rate; a positive value sets the stream period (at least 1
    // fps) and is what WF_GetCameraFrameRate reports.
    float fps = 0.0f;
    // A manual stream sends only requested frames.
    bool manual = false;
    // Run on the stream thread, outside the lock, with the frame counter, just before and just
    // after the callback.
    NetSimHook before = nullptr;
    NetSimHook after = nullptr;
    void* hookContext = nullptr;

    // Stream.
    int resolution = 0;
    WF_FrameCallBack callback = nullptr;
    void* context = nullptr;
    bool live = false;
    // Bumped on every start and stop; a loop whose generation no longer matches exits, so an old
    // thread cannot go on after a restart.
    unsigned generation = 0;
    std::thread thread;
    // True while the callback runs with the lock released; WF_SetFrameCallBack waits on it.
    bool inCallback = false;
    // Incremented once per frame and stamped into it.
    unsigned counter = 0;
    // Counts only frames that reached a callback.
    int framesSent = 0;
    // One buffer per size, made on the calling thread before the stream needs
    // it and kept until reset, so the stream never allocates and a buffer in
    // use is never freed.
    std::map<Size, std::vector<std::uint8_t>> buffers;
    // A manual or stale frame asked for: its size and serial number.
    bool requested = false;
    Size requestedSize;
    // Serial of the newest request; a waiter is done once deliveredSerial has caught up with it.
    unsigned requestSerial = 0;
    unsigned deliveredSerial = 0;

    std::array<std::int32_t, kFields> record{};
    std::vector<Photo> photos;
    // Numbers unnamed photos, and counts every photo the camera takes.
    unsigned photoNumber = 0;

    // Reception.
    std::thread receiver;
    bool receiving = false;
    // Same role as generation, for the receiver thread.
    unsigned receiveGeneration = 0;
};

Size sizeFor(int type, int resolution)
{
    // Index 2 is always 3840 x 2160, and so is Q71 (type 8) at index 0; Q71 at index 1 and every
    // other case is 1920 x 1080.
    if (resolution == 2 || (type == 8 && resolution == 0))
        return {3840, 2160};
    return {1920, 1080};
}

Size sizeOf(const Camera& c) { return sizeFor(c.type, c.resolution); }

// 20 fps at resolution 1, 10 fps otherwise.
float nominalFps(const Camera& c) { return c.resolution == 1 ? 20.0f : 10.0f; }

Clock::duration periodOf(const Camera& c)
{
    // A test rate below 1 is raised to 1 fps, giving a 1 s period; 25 fps gives 40 ms; zero or
    // negative uses the nominal rate.
    const float fps = c.fps > 0.0f ? std::max(c.fps, 1.0f) : nominalFps(c);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / double(fps)));
}

// Declared ahead so that Sdk's destructor can call it.
struct Sdk;
void shutdownAll(Sdk& s);

struct Sdk
{
    // Guards every field of Sdk and of each Camera; threads and callers wait on wake under it.
    std::mutex mutex;
    // One wake-up for streams, receivers and callers waiting on them.
    std::condition_variable wake;
    std::vector<std::unique_ptr<Camera>> cameras;
    // The environment variable is read once, until netsim_reset.
    bool parsed = false;
    bool resourcesReady = false;
    // Camera number -> camera index, set by WF_InitCameraSingle.
    std::map<int, int> numbers;
    // Each logged call as "Name(arg,arg)".
    std::vector<std::string> log;
    // Function name mapped to the result it returns instead of running.
    std::map<std::string, int> results;
    // Counts WF_GetCameraFrameRate calls, which are not logged.
    int rateQueries = 0;

    // Stops every thread at static destruction; destroying a joinable std::thread would call
    // std::terminate.
    ~Sdk() { shutdownAll(*this); }
};

Sdk& sdk()
{
    // Built on first use.
    static Sdk s;
    return s;
}

using Lock = std::unique_lock<std::mutex>;

std::string utf8(const char16_t* text)
{
    // A null path is logged as "null".
    return text ? QString::fromUtf16(text).toStdString() : std::string("null");
}

void logCall(Sdk& s, const char* function, std::initializer_list<std::string> args)
{
    // For example ("WF_SetExposure", {"0","500"}) becomes "WF_SetExposure(0,500)".
    std::string entry = function;
    entry += '(';
    bool first = true;
    for (const std::string& a : args) {
        if (!first)
            entry += ',';
        entry += a;
        first = false;
    }
    entry += ')';
    s.log.push_back(std::move(entry));
}

std::string num(long long v) { return std::to_string(v); }

// When a test has set a result for the function, callers return it after logging and change
// nothing.
bool injected(const Sdk& s, const char* function, int& result)
{
    const auto it = s.results.find(function);
    if (it == s.results.end())
        return false;
    result = it->second;
    return true;
}

bool parseAddress(const QString& text, std::uint32_t& value)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const QString& p = parts.at(i);
        // One to three digits, so leading zeros pass and "010" is 10; signs and spaces fail on the
        // digit check.
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (const QChar ch : p) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return false;
        }
        const int octet = p.toInt();
        if (octet > 255)
            return false;
        // First octet in the lowest byte.
        value |= std::uint32_t(octet) << (8 * i);
    }
    return true;
}

void parseCameras(Sdk& s)
{
    if (s.parsed)
        return;
    s.parsed = true;
    const QString list = QString::fromLocal8Bit(qgetenv("ZELTORA_SIM_NETCAMS"));
    for (const QString& raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        const int at = entry.indexOf(QLatin1Char('@'));
        // No '@', or '@' first, leaves the designation empty, so the entry is skipped.
        const QString designation = at > 0 ? entry.left(at).trimmed() : QString();
        int type = -1;
        for (const Model& m : kModels) {
            // Exact, case-sensitive match.
            if (designation == QLatin1String(m.designation))
                type = m.type;
        }
        std::uint32_t address = 0;
        if (type < 0 || !parseAddress(entry.mid(at + 1).trimmed(), address)) {
            qWarning() << "[NetSim] skipped" << entry << "of ZELTORA_SIM_NETCAMS: expected MODEL@a.b.c.d with MODEL"
                       << "one of N41, N21, N67, N61, N63, N27, N25, Q73, Q71";
            continue;
        }
        auto camera = std::make_unique<Camera>();
        camera->type = type;
        camera->reportedType = type;
        camera->address = address;
        camera->record = defaultRecord(type);
        // The camera's index is its position among the accepted entries.
        s.cameras.push_back(std::move(camera));
    }
}

Camera* cameraAt(Sdk& s, int index)
{
    // Parses first, so any lookup works before discovery.
    parseCameras(s);
    if (index < 0 || index >= int(s.cameras.size()))
        return nullptr;
    return s.cameras[std::size_t(index)].get();
}

Camera* slotCamera(Sdk& s, int cameraNo)
{
    // Only numbers bound by WF_InitCameraSingle name a camera.
    const auto it = s.numbers.find(cameraNo);
    return it == s.numbers.end() ? nullptr : cameraAt(s, it->second);
}

// The target as the camera sends it, B, G, R, top row first; drawn once per size.
std::shared_ptr<const std::vector<std::uint8_t>> targetPixels(Size size)
{
    // One cache for every camera; each size is drawn once and then shared.
    static std::mutex mutex;
    static std::map<Size, std::shared_ptr<const std::vector<std::uint8_t>>> cache;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = cache.find(size);
        if (it != cache.end())
            return it->second;
    }
    // Rendered outside the lock, so two threads may draw the same size at once.
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(size.first) * std::size_t(size.second) * 3);
    if (size.first >= 1920 && size.second >= 1080) {
        const cv::Mat bgr = specimen::render(size.first, size.second);
        const std::size_t row = std::size_t(size.first) * 3;
        // Copies no more than the render's width and rows; anything beyond stays zero.
        for (int y = 0; y < size.second && y < bgr.rows; ++y)
            std::memcpy(pixels->data() + row * std::size_t(y), bgr.ptr(y), std::min(row, std::size_t(bgr.cols) * 3));
    } else {
        // Not a size of these cameras: a plain grey frame will do.
        std::fill(pixels->begin(), pixels->end(), std::uint8_t(128));
    }
    std::lock_guard<std::mutex> lock(mutex);
    // emplace keeps an entry another thread inserted first and returns that one.
    return cache.emplace(size, std::move(pixels)).first->second;
}

// Makes the camera's buffer of that size, outside the SDK lock.
void prepareBuffer(Sdk& s, int index, Size size)
{
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        Camera* c = cameraAt(s, index);
        if (!c || c->buffers.count(size))
            return;
    }
    // Drawn and copied with the SDK lock released, so the stream and other calls are not held up
    // meanwhile.
    const auto target = targetPixels(size);
    std::vector<std::uint8_t> copy(*target);
    std::lock_guard<std::mutex> lock(s.mutex);
    // Looked up again because a reset may have cleared the cameras while unlocked; emplace does
    // nothing if a buffer of that size arrived meanwhile.
    if (Camera* c = cameraAt(s, index))
        c->buffers.emplace(size, std::move(copy));
}

void stampCounter(std::uint8_t* frame, int width, unsigned counter)
{
    for (int k = 0; k < kCounterBits && k < width; ++k) {
        // Bit k makes pixel k white or black: counter 5 whitens pixels 0 and 2. A frame narrower
        // than 32 pixels carries fewer bits.
        const std::uint8_t v = (counter >> k) & 1u ? 255 : 0;
        frame[3 * k] = v;
        frame[3 * k + 1] = v;
        frame[3 * k + 2] = v;
    }
}

// The stream: one frame per period (or per request), the callback run
// outside the lock so that it may ask for the frame rate.
void streamLoop(Camera* c, unsigned generation)
{
    Sdk& s = sdk();
    Lock lock(s.mutex);
    // The first frame is due at once.
    Clock::time_point due = Clock::now();
    // Ends on stop, or when a restart has changed the generation.
    while (c->live && c->generation == generation) {
        Size size;
        bool asked = false;
        // A request goes first, even in manual mode, and ignores the period.
        if (c->requested) {
            size = c->requestedSize;
            asked = true;
        } else if (c->manual) {
            // Waits without a deadline, for a request, a mode change or a stop.
            s.wake.wait(lock);
            continue;
        } else {
            const Clock::time_point now = Clock::now();
            if (now < due) {
                s.wake.wait_until(lock, due);
                continue;
            }
            // A slow receiver does not get a burst of frames to catch up.
            due += periodOf(*c);
            if (due < now)
                due = now + periodOf(*c);
            size = sizeOf(*c);
        }

        const auto it = c->buffers.find(size);
        if (it == c->buffers.end()) {
            // A request whose size has no buffer is marked delivered anyway, so its waiter wakes.
            if (asked) {
                c->requested = false;
                c->deliveredSerial = c->requestSerial;
                s.wake.notify_all();
            }
            continue;
        }
        std::uint8_t* frame = it->second.data();
        const int length = size.first * size.second * 3;
        // Stamped into the camera's own buffer while still locked.
        stampCounter(frame, size.first, ++c->counter);
        const unsigned counter = c->counter;
        // Copied under the lock so this frame uses the values of this moment even if a test
        // changes them during the call.
        const WF_FrameCallBack callback = c->callback;
        void* context = c->context;
        const NetSimHook before = c->before;
        const NetSimHook after = c->after;
        void* hookContext = c->hookContext;
        c->inCallback = true;
        // Released so the callback and the hooks may call back into the SDK, which locks.
        lock.unlock();

        if (before)
            before(hookContext, counter);
        if (callback)
            callback(frame, length, context, 0);
        if (after)
            after(hookContext, counter);

        lock.lock();
        c->inCallback = false;
        // Counted only when a callback received the frame.
        if (callback)
            ++c->framesSent;
        if (asked) {
            c->requested = false;
            c->deliveredSerial = c->requestSerial;
        }
        // Wakes callers waiting on inCallback or on a request.
        s.wake.notify_all();
    }
}

// Ends the stream and waits for a callback in progress; the lock is released meanwhile.
void stopStream(Sdk& s, Camera* c, Lock& lock)
{
    c->live = false;
    // The new generation makes the loop exit even if a new start sets live again before the old
    // thread looks.
    ++c->generation;
    // Moved out so that a new start may assign c->thread while this one is being joined.
    std::thread thread = std::move(c->thread);
    s.wake.notify_all();
    lock.unlock();
    if (thread.joinable()) {
        // Called from the stream thread itself, from inside a callback; a thread cannot join
        // itself, so it is detached and exits at its next check.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    // The caller holds the lock again on return.
    lock.lock();
}

// Writes a received photo into the folder under the last part of its name,
// never over an existing file.
void writePhoto(const std::string& folder, const std::string& name, const std::vector<char>& jpeg)
{
    // Only the part after the last slash or backslash, so every file lands directly in the folder.
    const std::size_t slash = name.find_last_of("/\\");
    const QString base = QString::fromStdString(slash == std::string::npos ? name : name.substr(slash + 1));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) {
        qWarning() << "[NetSim] photo" << QString::fromStdString(name) << "has no usable file name; not received";
        return;
    }
    const QDir dir(QString::fromStdString(folder));
    const QFileInfo info(base);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 0; n < 1000; ++n) {
        // If "IMG_0001.jpg" exists, "IMG_0001_1.jpg" is tried, then _2 and so on up to _999.
        const QString candidate = n == 0 ? base : QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(suffix);
        QFile file(dir.filePath(candidate));
        // NewOnly fails when the file exists, so an existing file is never opened.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.write(jpeg.data(), qint64(jpeg.size())) != qint64(jpeg.size()))
                qWarning() << "[NetSim] cannot write" << file.fileName() << file.errorString();
            return;
        }
        // The open failed but no file is there, so the cause is not a name clash and further names
        // are not tried.
        if (!file.exists()) {
            qWarning() << "[NetSim] cannot create" << file.fileName() << file.errorString();
            return;
        }
    }
    qWarning() << "[NetSim] no free name for" << base << "in" << dir.path();
}

void receiveLoop(Camera* c, unsigned generation, std::string folder)
{
    Sdk& s = sdk();
    Lock lock(s.mutex);
    while (c->receiving && c->receiveGeneration == generation) {
        // Photos go out in the order they were taken.
        auto next = std::find_if(c->photos.begin(), c->photos.end(), [](const Photo& p) { return !p.received; });
        if (next == c->photos.end()) {
            // Woken by a new photo or by a stop.
            s.wake.wait(lock);
            continue;
        }
        // Marked before unlocking, so the photo is taken once only.
        next->received = true;
        const std::string name = next->name;
        // Copied because the list may grow, and move its elements, while unlocked.
        const std::vector<char> jpeg = next->jpeg;
        lock.unlock();
        writePhoto(folder, name, jpeg);
        lock.lock();
    }
}

void stopReceiving(Sdk& s, Camera* c, Lock& lock)
{
    c->receiving = false;
    ++c->receiveGeneration;
    std::thread thread = std::move(c->receiver);
    s.wake.notify_all();
    lock.unlock();
    // The receiver never calls the SDK, so this join is not made from its own thread.
    if (thread.joinable())
        thread.join();
    lock.lock();
}

void shutdownAll(Sdk& s)
{
    Lock lock(s.mutex);
    for (const auto& c : s.cameras) {
        stopStream(s, c.get(), lock);
        stopReceiving(s, c.get(), lock);
    }
}

// The camera's current frame in true colours; null when there is no camera.
QImage framePicture(Sdk& s, int index)
{
    Size size;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        Camera* c = cameraAt(s, index);
        if (!c)
            return QImage();
        // The current resolution's size.
        size = sizeOf(*c);
    }
    // Makes the buffer if the stream has not yet, so a snapshot works before or without streaming.
    prepareBuffer(s, index, size);
    QImage picture(size.first, size.second, QImage::Format_RGB888);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        Camera* c = cameraAt(s, index);
        // Checked again after the unlocked prepare.
        if (!c || !c->buffers.count(size))
            return QImage();
        // The buffer holds the last streamed frame, counter pixels included.
        const std::uint8_t* pixels = c->buffers[size].data();
        const std::size_t row = std::size_t(size.first) * 3;
        for (int y = 0; y < size.second; ++y)
            std::memcpy(picture.scanLine(y), pixels + row * std::size_t(y), row);
    }
    // The buffer is blue, green, red, so copying it as RGB888 and swapping gives true colours.
    return std::move(picture).rgbSwapped();
}

bool writeJpeg(const QImage& picture, QIODevice* device)
{
    if (picture.isNull())
        return false;
    QImageWriter writer(device, "jpg");
    // JPEG quality 95.
    writer.setQuality(95);
    return writer.write(picture);
}

QByteArray jpegOf(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array when the picture is null or cannot be written.
    return writeJpeg(picture, &buffer) ? bytes : QByteArray();
}

// field picks the record index from the camera's type; fixedField ignores the type. The call is
// logged before the injected-result check, so injected calls appear in the log too.
int setField(const char* function, int cameraNo, int value, int (*field)(int type))
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCall(s, function, {num(cameraNo), num(value)});
    int result = 0;
    if (injected(s, function, result))
        return result;
    Camera* c = slotCamera(s, cameraNo);
    if (!c)
        return -1;
    // An unknown camera number returns -1 before this.
    c->record[std::size_t(field(c->type))] = value;
    return 0;
}

template<int F>
int fixedField(int)
{
    // Always field F, whatever the model.
    return F;
}

} // namespace

// --- SDK ---------------------------------------------------------------------

extern "C" {

int WF_BroadcastCamera(void)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only parses the environment variable; no injected result applies to it.
    parseCameras(s);
    logCall(s, "WF_BroadcastCamera", {});
    return 0;
}

int WF_BroadcastResult(int* count, uint32_t* addresses)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    parseCameras(s);
    logCall(s, "WF_BroadcastResult", {});
    int result = 0;
    if (injected(s, "WF_BroadcastResult", result))
        return result;
    const int n = int(s.cameras.size());
    // count is every camera, even above WF_MAX_BROADCAST; addresses stop at that many.
    if (count)
        *count = n;
    for (int i = 0; addresses && i < n && i < WF_MAX_BROADCAST; ++i)
        addresses[i] = s.cameras[std::size_t(i)]->address;
    return 0;
}

int WF_BroadcastResultType(int index, int* type)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCall(s, "WF_BroadcastResultType", {num(index)});
    int result = 0;
    if (injected(s, "WF_BroadcastResultType", result))
        return result;
    Camera* c = cameraAt(s, index);
    if (!c)
        return -1;
    // Left unwritten, *type keeps whatever the caller set before the call.
    if (type && !c->typeUnwritten)
        *type = c->reportedType;
    return 0;
}

int WF_InitRes(int mode, int channels)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCall(s, "WF_InitRes", {num(mode), num(channels)});
    int result = 0;
    if (injected(s, "WF_InitRes", result))
        return result;
    s.resourcesReady = true;
    return 0;
}

int WF_UnInitRes(void)
{
    Sdk& s = sdk();
    Lock lock(s.mutex);
    logCall(s, "WF_UnInitRes", {});
    int result = 0;
    if (injected(s, "WF_UnInitRes", result))
        return result;
    // Stops every stream and receiver, then forgets the camera numbers, so per-camera calls return
    // -1 until WF_InitCameraSingle runs again.
    for (const auto& c : s.cameras) {
        stopStream(s, c.get(), lock);
        stopReceiving(s, c.get(), lock);
    }
    s.numbers.clear();
    s.resourcesReady = false;
    return 0;
}

int WF_InitCameraSingle(int cameraNo, int index, uint32_t address, int port)
{
    Sdk& s = sdk();
    Lock lock(s.mutex);
    logCall(s, "WF_InitCameraSingle", {num(cameraNo), num(index), num(address), num(port)});
    int result = 0;
    if (injected(s, "WF_InitCameraSingle", result))
        return result;
    Camera* c = cameraAt(s, index);
    // Fails when the address is not the one discovered at that index, or when the port is not
    // WF_CAMERA_PORT.
    if (!c || c->address != address || port != WF_CAMERA_PORT)
        return -1;
    // The number now names another camera: the one it named stops.
    Camera* previous = slotCamera(s, cameraNo);
    // Opening the same camera again under its number leaves its stream running.
    if (previous && previous != c) {
        stopStream(s, previous, lock);
        previous->callback = nullptr;
        previous->context = nullptr;
    }
    s.numbers[cameraNo] = index;
    return 0;
}

int WF_SetFrameCallBack(int cameraNo, WF_FrameCallBack callback, void* context)
{
    Sdk& s = sdk();
    Lock lock(s.mutex);
    logCall(s, "WF_SetFrameCallBack", {num(cameraNo)});
    int result = 0;
    if (injected(s, "WF_SetFrameCallBack", result))
        return result;
    Camera* c = slotCamera(s, cameraNo);
    if (!c)
        return -1;
    // The previous receiver is not called once this returns.
    s.wake.wait(lock, [c] { return !c->inCallback || c->thread.get_id() == std::this_thread::get_id(); });
    c->callback = callback;
    c->context = context;
    return 0;
}

int WF_SetResolution(int cameraNo, int index)
{
    Sdk& s = sdk();
    int camera = -1;
    Size size;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        logCall(s, "WF_SetResolution", {num(cameraNo), num(index)});
        int result = 0;
        if (injected(s, "WF_SetResolution", result))
            return result;
        Camera* c = slotCamera(s, cameraNo);
        // Indices outside 0..2 return -1 without any change.
        if (!c || index < 0 || index >= kResolutionCount)
            return -1;
        camera = s.numbers[cameraNo];
        size = sizeFor(c->type, index);
    }
    // Made before the switch so the stream finds a buffer of the new size.
    prepareBuffer(s, camera, size);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (Camera* c = cameraAt(s, camera))
        c->resolution = index;
    // The stream picks up the new size on its next frame.
    s.wake.notify_all();
    return 0;
}

int WF_LiveStart(int cameraNo)
{
    Sdk& s = sdk();
    int camera = -1;
    Size size;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        logCall(s, "WF_LiveStart", {num(cameraNo)});
        int result = 0;
        if (injected(s, "WF_LiveStart", result))
            return result;
        Camera* c = slotCamera(s, cameraNo);
        if (!c)
            return -1;
        // Starting a live camera is a no-op that succeeds.
        if (c->live)
            return 0;
        camera = s.numbers[cameraNo];
        size = sizeOf(*c);
    }
    prepareBuffer(s, camera, size);
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera* c = cameraAt(s, camera);
    // Rechecked after the unlocked prepare, in case another start got there first.
    if (!c || c->live)
        return 0;
    c->live = true;
    const unsigned generation = ++c->generation;
    // The thread carries its generation so it can tell when it has been superseded.
    c->thread = std::thread(streamLoop, c, generation);
    return 0;
}

int WF_LiveStop(int cameraNo)
{
    Sdk& s = sdk();
    Lock lock(s.mutex);
    logCall(s, "WF_LiveStop", {num(cameraNo)});
    int result = 0;
    if (injected(s, "WF_LiveStop", result))
        return result;
    Camera* c = slotCamera(s, cameraNo);
    if (!c)
        return -1;
    stopStream(s, c, lock);
    return 0;
}

int WF_GetCameraFrameRate(int cameraNo, float* fps)
{
    // Not logged: the frame callback asks once per frame.
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.rateQueries;
    Camera* c = slotCamera(s, cameraNo);
    if (!c || !fps)
        return -1;
    // A rate set by a test holds; 0 means the rate of the resolution.
    const bool set = c->fps > 0.0f || c->fps < 0.0f;
    *fps = !c->live ? 0.0f : set ? c->fps : nominalFps(*c);
    return 0;
}

int WF_GetParam(int cameraNo, int* value)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCall(s, "WF_GetParam", {num(cameraNo), value ? num(*value) : std::string("null")});
    int result = 0;
    if (injected(s, "WF_GetParam", result))
        return result;
    Camera* c = slotCamera(s, cameraNo);
    // Only selector 2 (green gain) is answered; any other returns -1.
    if (!c || !value || *value != 2)
        return -1;
    *value = c->record[kGreen];
    return 0;
}

int WF_GetAllParam(int cameraNo, WF_AllParam* record)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCall(s, "WF_GetAllParam", {num(cameraNo)});
    int result = 0;
    if (injected(s, "WF_GetAllParam", result))
        return result;
    Camera* c = slotCamera(s, cameraNo);
    if (!c || !record)
        return -1;
    // All 64 fields are copied.
    std::copy(c->record.begin(), c->record.end(), record->nValue);
    return 0;
}

int WF_SetExposure(int cameraNo, int value) { return setField("WF_SetExposure", cameraNo, value, fixedField<kExposure>); }
int WF_SetBestAe(int cameraNo, int value) { return setField("WF_SetBestAe", cameraNo, value, fixedField<kAeTarget>); }
int WF_SetGain_A(int cameraNo, int value) { return setField("WF_SetGain_A", cameraNo, value, fixedField<kGain>); }
int WF_SetGainR(int cameraNo, int value) { return setField("WF_SetGainR", cameraNo, value, fixedField<kRed>); }
int WF_SetGainG(int cameraNo, int value) { return setField("WF_SetGainG", cameraNo, value, fixedField<kGreen>); }
int WF_SetGainB(int cameraNo, int value) { return setField("WF_SetGainB", cameraNo, value, fixedField<kBlue>); }
int WF_SetSaturation(int cameraNo, int value)
{
    return setField("WF_SetSaturation", cameraNo, value, fixedField<kSaturation>);
}
int WF_SetContrast(int cameraNo, int value) { return setField("WF_SetContrast", cameraNo, value, fixedField<kContrast>); }
int WF_SetSharpness(int cameraNo, int value)
{
    return setField("WF_SetSharpness", cameraNo, value, fixedField<kSharpness>);
}
int WF_SetHDR(int cameraNo, int value) { return setField("WF_SetHDR", cameraNo, value, fixedField<kHdr>); }
int WF_SetHFlip(int cameraNo, int value) { return setField("WF_SetHFlip", cameraNo, value, fixedField<kMirror>); }
int WF_SetVFlip(int cameraNo, int value) { return setField("WF_SetVFlip", cameraNo, value, fixedField<kFlip>); }
int WF_SetBWMode(int cameraNo, int value) { return setField("WF_SetBWMode", cameraNo, value, bwModeField); }
int WF_SetTemperature(int cameraNo, int value)
{
    return setField("WF_SetTemperature", cameraNo, value, temperatureField);
}
int WF_Set3DNR(int cameraNo, int value) { return setField("WF_Set3DNR", cameraNo, value, noiseField); }

int WF_SetDoAWB(int cameraNo, int a, int run, int c, int d)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCall(s, "WF_SetDoAWB", {num(cameraNo), num(a), num(run), num(c), num(d)});
    int result = 0;
    if (injected(s, "WF_SetDoAWB", result))
        return result;
    Camera* camera = slotCamera(s, cameraNo);
    if (!camera)
        return -1;
    // Only calls with run nonzero are counted.
    if (run)
        ++camera->record[kWhiteBalanceRuns];
    return 0;
}

int WF_SetDoAE(int cameraNo, int a, int on, int c, int d)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    logCall(s, "WF_SetDoAE", {num(cameraNo), num(a), num(on), num(c), num(d)});
    int result = 0;
    if (injected(s, "WF_SetDoAE", result))
        return result;
    Camera* camera = slotCamera(s, cameraNo);
    if (!camera)
        return -1;
    // Any nonzero on is stored as 1.
    camera->record[kAutoExposure] = on ? 1 : 0;
    return 0;
}

int WF_GetFrameToImage(int cameraNo, const char16_t* path, int a, int b, int c)
{
    Sdk& s = sdk();
    int index = -1;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        logCall(s, "WF_GetFrameToImage", {num(cameraNo), utf8(path), num(a), num(b), num(c)});
        int result = 0;
        if (injected(s, "WF_GetFrameToImage", result))
            return result;
        if (!slotCamera(s, cameraNo) || !path)
            return -1;
        index = s.numbers[cameraNo];
    }
    // Exactly at the path, in place: a private file stays private.
    QFile file(QString::fromUtf16(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "[NetSim] cannot write" << file.fileName() << file.errorString();
        return -2;
    }
    // When there is no picture or the write fails, the partial file is removed and -2 returned.
    if (!writeJpeg(framePicture(s, index), &file)) {
        file.close();
        file.remove();
        return -2;
    }
    return 0;
}

int WF_GetFrameFromCamera(int cameraNo, const char16_t* path)
{
    Sdk& s = sdk();
    int index = -1;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        logCall(s, "WF_GetFrameFromCamera", {num(cameraNo), utf8(path)});
        int result = 0;
        if (injected(s, "WF_GetFrameFromCamera", result))
            return result;
        if (!slotCamera(s, cameraNo))
            return -1;
        index = s.numbers[cameraNo];
    }
    // Taken with the lock released.
    const QByteArray jpeg = jpegOf(framePicture(s, index));
    if (jpeg.isEmpty())
        return -2;
    QString name = path ? QString::fromUtf16(path) : QString();
    // Keeps what follows the last slash or backslash; with neither, both searches give -1 and the
    // whole name stays.
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera* camera = cameraAt(s, index);
    if (!camera)
        return -1;
    ++camera->photoNumber;
    if (name.isEmpty())
        name = QStringLiteral("IMG_%1").arg(camera->photoNumber, 4, 10, QLatin1Char('0'));
    Photo photo;
    // ".jpg" is always appended, so "shot" becomes "shot.jpg".
    photo.name = (name + QStringLiteral(".jpg")).toStdString();
    photo.jpeg.assign(jpeg.constData(), jpeg.constData() + jpeg.size());
    camera->photos.push_back(std::move(photo));
    // Wakes a waiting receiver.
    s.wake.notify_all();
    return 0;
}

int WF_ReceiveFile(int cameraNo, int on, const char16_t* folder)
{
    Sdk& s = sdk();
    Lock lock(s.mutex);
    logCall(s, "WF_ReceiveFile", {num(cameraNo), num(on), utf8(folder)});
    int result = 0;
    if (injected(s, "WF_ReceiveFile", result))
        return result;
    Camera* c = slotCamera(s, cameraNo);
    if (!c)
        return -1;
    // Any earlier reception is stopped first, so calling with on 1 again restarts it in the new
    // folder.
    stopReceiving(s, c, lock);
    if (!on)
        return 0;
    // The folder must already be a directory.
    if (!folder || !QFileInfo(QString::fromUtf16(folder)).isDir())
        return -2;
    c->receiving = true;
    const unsigned generation = ++c->receiveGeneration;
    // The thread gets its own copy of the folder path.
    c->receiver = std::thread(receiveLoop, c, generation, QString::fromUtf16(folder).toStdString());
    return 0;
}

} // extern "C"

// --- Test side ---------------------------------------------------------------

void netsim_reset()
{
    Sdk& s = sdk();
    Lock lock(s.mutex);
    for (const auto& c : s.cameras) {
        stopStream(s, c.get(), lock);
        stopReceiving(s, c.get(), lock);
    }
    // Cameras forgotten; the next access reads the environment variable again.
    s.cameras.clear();
    s.parsed = false;
    s.resourcesReady = false;
    s.numbers.clear();
    s.log.clear();
    // Injected results cleared, so every call runs normally again.
    s.results.clear();
    s.rateQueries = 0;
}

std::vector<std::string> netsim_callLog()
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.log;
}

void netsim_clearLog()
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.clear();
}

int netsim_frameRateQueries()
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.rateQueries;
}

void netsim_setResult(const std::string& function, int result)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.results[function] = result;
}

void netsim_clearResult(const std::string& function)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.results.erase(function);
}

int netsim_cameraCount()
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    parseCameras(s);
    return int(s.cameras.size());
}

void netsim_setType(int index, int type)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (Camera* c = cameraAt(s, index))
        c->reportedType = type;
}

void netsim_leaveTypeUnwritten(int index, bool unwritten)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (Camera* c = cameraAt(s, index))
        c->typeUnwritten = unwritten;
}

void netsim_setFps(int index, float fps)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (Camera* c = cameraAt(s, index))
        c->fps = fps;
    s.wake.notify_all();
}

void netsim_setManual(int index, bool manual)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (Camera* c = cameraAt(s, index))
        c->manual = manual;
    s.wake.notify_all();
}

bool netsim_deliverFrame(int index, int width, int height, int timeoutMs)
{
    Sdk& s = sdk();
    Size size;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        Camera* c = cameraAt(s, index);
        if (!c)
            return false;
        // A zero or negative width or height means the camera's current size.
        size = width > 0 && height > 0 ? Size(width, height) : sizeOf(*c);
    }
    prepareBuffer(s, index, size);
    Lock lock(s.mutex);
    Camera* c = cameraAt(s, index);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // One request at a time.
    if (!s.wake.wait_until(lock, deadline, [c] { return !c->live || !c->requested; }) || !c->live)
        return false;
    c->requested = true;
    c->requestedSize = size;
    const unsigned serial = ++c->requestSerial;
    s.wake.notify_all();
    // True only when this request was delivered before the deadline; a stop ends the wait with
    // false.
    return s.wake.wait_until(lock, deadline, [c, serial] { return c->deliveredSerial >= serial || !c->live; })
           && c->deliveredSerial >= serial;
}

void netsim_setFrameHooks(int index, NetSimHook before, NetSimHook after, void* context)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (Camera* c = cameraAt(s, index)) {
        c->before = before;
        c->after = after;
        c->hookContext = context;
    }
}

bool netsim_isLive(int index)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera* c = cameraAt(s, index);
    return c && c->live;
}

int netsim_resolution(int index)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera* c = cameraAt(s, index);
    return c ? c->resolution : -1;
}

int netsim_framesSent(int index)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera* c = cameraAt(s, index);
    return c ? c->framesSent : 0;
}

unsigned netsim_frameCounter(const unsigned char* bgrFrame)
{
    unsigned counter = 0;
    for (int k = 0; k < kCounterBits; ++k) {
        // Reads the green byte of each of the first 32 pixels; a value above 127 counts as 1,
        // inverting stampCounter.
        if (bgrFrame[3 * k + 1] > 127)
            counter |= 1u << k;
    }
    return counter;
}

int netsim_param(int index, int field)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera* c = cameraAt(s, index);
    // An unknown camera or a field outside 0..63 gives 0.
    return c && field >= 0 && field < kFields ? c->record[std::size_t(field)] : 0;
}

void netsim_setParam(int index, int field, int value)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera* c = cameraAt(s, index);
    if (c && field >= 0 && field < kFields)
        c->record[std::size_t(field)] = value;
}

void netsim_addPhoto(int index, const std::string& name)
{
    Sdk& s = sdk();
    // The photo is the camera's current frame, as JPEG.
    const QByteArray jpeg = jpegOf(framePicture(s, index));
    if (jpeg.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera* c = cameraAt(s, index);
    if (!c)
        return;
    Photo photo;
    photo.name = name;
    photo.jpeg.assign(jpeg.constData(), jpeg.constData() + jpeg.size());
    c->photos.push_back(std::move(photo));
    s.wake.notify_all();
}

std::vector<std::string> netsim_photos(int index)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::string> names;
    if (Camera* c = cameraAt(s, index)) {
        for (const Photo& p : c->photos)
            names.push_back(p.name);
    }
    return names;
}

bool netsim_isReceiving(int index)
{
    Sdk& s = sdk();
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera* c = cameraAt(s, index);
    return c && c->receiving;
}
