#pragma once

#include "FrameForm.h"
#include "MessagePassing.h"
#include "NetCamera.h"
#include "NetCameras.h"
#include "NetSim.h"
#include "VideoRecorder.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// A recorder that notes what it is fed; its loop runs until asked to stop and
// ends with -2, as the real one does.
class FakeRecorder : public VideoRecorder
{
public:
    ~FakeRecorder() override
    {
        int recording = 1;
        m_nState.compare_exchange_strong(recording, 0);
        wait();
        ++s_nDestroyed;
        s_nLastStateAtDestruction = m_nState.load();
    }

    bool startRecord(const QString& path) override
    {
        m_strPath = path;
        m_nState.store(s_bSpace ? -1 : -2);
        return s_bSpace;
    }
    void setFrameMat(const cv::Mat&) override { ++m_nMatFrames; }
    void setFrameImage(const QImage& bgrFrame) override
    {
        ++m_nImageFrames;
        m_nLastWidth.store(bgrFrame.width());
        // Bytes of the red patch as they arrive: blue first means 0, 0, 255.
        if (bgrFrame.width() == 1920) {
            const uchar* p = bgrFrame.constScanLine(840) + 810 * 3;
            m_nRedPatch.store(p[0] << 16 | p[1] << 8 | p[2]);
        }
    }

    QString m_strPath;
    std::atomic<int> m_nMatFrames{0};
    std::atomic<int> m_nImageFrames{0};
    std::atomic<int> m_nLastWidth{0};
    std::atomic<int> m_nRedPatch{-1};

    static inline bool s_bSpace = true;
    static inline int s_nDestroyed = 0;
    static inline int s_nLastStateAtDestruction = 0;

protected:
    void run() override
    {
        while (m_nState.load() == 1)
            msleep(2);
        m_nState.store(-2);
    }
};

// A picture area in a view of its own size, and the network camera opened on
// it from the cameras of a ZELTORA_SIM_NETCAMS list.
struct NetRig
{
    explicit NetRig(QSize viewSize = QSize(960, 540))
        : view(std::make_unique<QWidget>())
    {
        view->resize(viewSize);
        form = new FrameForm(view.get());
        form->resize(viewSize);
        view->show();
    }

    // Discovers the list and opens list position index; null when that failed.
    NetCamera* open(const QByteArray& list, int index = 0)
    {
        qputenv("ZELTORA_SIM_NETCAMS", list);
        netsim_reset();
        discoverNetCameras();
        camera = createNetCamera(index, form);
        return camera;
    }

    // The shown picture's colour at a point of the 1920 x 1080 frame.
    QColor shownColour(int x, int y) const
    {
        const QImage shown = form->frameCopy();
        if (shown.isNull())
            return QColor();
        return shown.pixelColor(x * shown.width() / 1920, y * shown.height() / 1080);
    }

    std::unique_ptr<QWidget> view;
    FrameForm* form = nullptr;
    NetCamera* camera = nullptr;
};

inline bool wasCalled(const std::string& entry)
{
    const auto log = netsim_callLog();
    return std::find(log.begin(), log.end(), entry) != log.end();
}

inline int callCount(const std::string& prefix)
{
    const auto log = netsim_callLog();
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
}
