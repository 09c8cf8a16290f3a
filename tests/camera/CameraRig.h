#pragma once

#include "FakeCaptureDevice.h"
#include "FrameForm.h"
#include "FusionSink.h"
#include "UVCCamera.h"

#include <QWidget>

#include <atomic>
#include <memory>

// A UVCCamera whose type name the test chooses, opened through the shared open path.
class TestCamera : public UVCCamera
{
public:
    TestCamera(const QString& type, QObject* parent)
        : UVCCamera(parent)
        , m_strType(type)
    {
    }
    QString typeName() override { return m_strType; }
    bool open(int index, int width, int height, bool mjpg = false, int resolutionIndex = 0)
    {
        return openDevice(index, width, height, mjpg, resolutionIndex);
    }
    // What a model's setResolution does: the size first, then the base.
    void switchSize(int width, int height, int index)
    {
        m_nWidth = width;
        m_nHeight = height;
        setResolution(index);
    }

private:
    QString m_strType;
};

// Looks at every frame of the type-7 stream: counts them and those that do
// not show the fake device's bands at the expected size.
class FrameProbe : public FusionSink
{
public:
    void feedFrame(const uchar* rgb888, int width, int height, const LiveFrameRef&) override
    {
        ++m_nFrames;
        m_nLastWidth.store(width);
        if (!FakeCaptureDevice::showsBands(rgb888, width, height, width * 3))
            ++m_nBad;
    }
    std::atomic<int> m_nFrames{0};
    std::atomic<int> m_nBad{0};
    std::atomic<int> m_nLastWidth{0};
};

// A view with the picture area in it, a camera on a fake device, and the probe
// fed with every frame the camera processes.
struct CameraRig
{
    CameraRig(const QString& type, FakeCaptureDevice::Format format, int width, int height, int intervalMs = 10)
    {
        view.resize(640, 360);
        frameForm = new FrameForm(&view);
        frameForm->resize(320, 180);
        auto device = std::make_unique<FakeCaptureDevice>(format, width, height, intervalMs);
        fake = device.get();
        auto shared = std::make_shared<std::unique_ptr<FakeCaptureDevice>>(std::move(device));
        UVCCamera::setCaptureFactory([shared]() -> std::unique_ptr<CaptureDevice> { return std::move(*shared); });
        camera = new TestCamera(type, frameForm);
        camera->open(0, width, height);
        UVCCamera::setCaptureFactory(nullptr);
        camera->m_pJingShenHigh.store(&probe);
        camera->snap(QString(), 7, true, false, QColor(), 0, 0);
        // Shown, so that the picture area's size reaches the frame threads.
        view.show();
    }
    ~CameraRig() { delete frameForm; }

    void start() { camera->startCapture(); }

    QWidget view;
    FrameForm* frameForm = nullptr;
    TestCamera* camera = nullptr;
    FakeCaptureDevice* fake = nullptr;  // owned by the camera
    FrameProbe probe;
};
