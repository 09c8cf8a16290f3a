// Prints, for every emulated model and size: the one-time cost of drawing and
// encoding the target, the frame size, and the rate a reader gets over one
// second against the model's nominal rate.
#include "CaptureModes.h"
#include "TargetPicture.h"
#include "VirtualCaptureDevice.h"

#include <QElapsedTimer>

#include <cstdio>
#include <vector>

int main()
{
    std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
    std::printf("%-6s %-11s %-6s %10s %10s %8s %8s\n", "model", "size", "format", "prepare ms", "bytes", "nominal",
                "fps");
    for (const char* d : {"Q31", "Q33", "Q41", "Q43", "Q47", "Q53", "Q57", "Q61", "Q71", "Q71LZ", "Q73", "Q75"}) {
        const QString designation = QString::fromLatin1(d);
        for (const CaptureMode& mode : captureModesFor(designation)) {
            QElapsedTimer timer;
            timer.start();
            const auto frame = specimen::frame(mode.format, mode.width, mode.height);
            const qint64 prepare = timer.elapsed();

            VirtualCaptureDevice device;
            device.openModel(designation);
            device.set(CaptureDevice::FrameWidth, mode.width);
            int length = 0;
            int frames = 0;
            device.readRawFrame(buffer.data(), buffer.size(), length); // the clock starts at a frame
            timer.restart();
            while (timer.elapsed() < 1000) {
                if (device.readRawFrame(buffer.data(), buffer.size(), length))
                    ++frames;
            }
            std::printf("%-6s %5dx%-5d %-6s %10lld %10zu %8.1f %8.1f\n", d, mode.width, mode.height,
                        formatName(mode.format), static_cast<long long>(prepare), frame->size(), mode.fps,
                        frames * 1000.0 / double(timer.elapsed()));
        }
    }
    return 0;
}
