// Wheel zoom on the live 4K picture of the virtual Q71 in a whole main window:
// the time from one wheel step to the repainted picture and overlay, against
// the 35 ms repaint period. Runs headless (offscreen) unless a display is set.

#include "BaseCamera.h"
#include "CaptureDevices.h"
#include "FrameForm.h"
#include "Globals.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MessagePassing.h"
#include "UVCCamera.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs a local event loop instead of sleeping, so timers, queued signals and paints keep being
// delivered while the benchmark waits.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls done every 10 ms, with events handled between polls. Returns true as soon as done holds,
// at once if it already does, and false once more than ms have passed without it.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        pause(10);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is forced only when neither a display nor a platform was chosen, so a desktop run
    // still shows the window.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    QTemporaryDir home;
    // The temporary directory serves as home and working directory, and is removed when home goes
    // out of scope at the return.
    qputenv("ZELTORA_HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
    QApplication app(argc, argv);
    g_nResolutionType = 10;
    UVCCamera::setCaptureFactory(&createCaptureDevice);

    // The window lives in this block, so it is destroyed before the capture factory is cleared
    // after the block.
    int result = 0;
    {
        MainWindow window;
        MainWidget* main = window.mainWidget();
        if (!waitFor([main] { return main->isVisible(); }, 5000))
            return 1;
        auto* combo = main->findChild<QComboBox*>(QStringLiteral("comboBox"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("Q71")));
        auto* chooser = main->findChild<QWidget*>(QStringLiteral("deviceForm"));
        chooser->findChild<QToolButton*>(QStringLiteral("btnOpen"))->click();
        BaseCamera* camera = MessagePassing::instance()->camera();
        QWidget* overlay = main->findChild<QWidget*>(QStringLiteral("itemLayer"));
        // The overlay becoming visible within 5 s is taken as the sign that the camera opened;
        // otherwise the exit code is 1.
        if (!camera || !waitFor([overlay] { return overlay->isVisible(); }, 5000)) {
            std::printf("the virtual camera did not open\n");
            return 1;
        }
        // Frames flowing before measuring.
        waitFor([camera] { return camera->getFps() > 1.0f; }, 5000);
        const QSize frame = camera->getFrameSize();
        auto* slider = main->findChild<QSlider*>(QStringLiteral("slider"));
        FrameForm* picture = window.frameForm();
        std::printf("live picture %dx%d, window %dx%d, fit index %d\n", frame.width(), frame.height(), window.width(),
                    window.height(), camera->getZoomIndex());

        std::vector<double> steps;
        const QPoint cursor(picture->width() / 3, picture->height() / 3);
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 20; ++i) {
                // Steps 0 to 9 zoom in and 10 to 19 zoom out, so each round ends near its starting
                // zoom; three rounds give 60 samples.
                const bool in = (i / 10) % 2 == 0;
                QElapsedTimer t;
                t.start();
                // Each sample covers the wheel handling plus the forced synchronous repaints of
                // picture and overlay.
                if (in)
                    MessagePassing::instance()->emitWheelEventAdd(cursor);
                else
                    MessagePassing::instance()->emitWheelEventSub(cursor);
                picture->repaint();
                overlay->repaint();
                steps.push_back(double(t.nsecsElapsed()) / 1e6);
                pause(40); // one frame and one repaint tick between steps
            }
        }
        std::sort(steps.begin(), steps.end());
        double sum = 0;
        for (double s : steps)
            sum += s;
        // With 60 sorted samples the median is index 30 and the 95th percentile is index 60 * 95 /
        // 100 = 57.
        const double median = steps[steps.size() / 2];
        const double p95 = steps[steps.size() * 95 / 100];
        std::printf("wheel step to repainted picture and overlay, %zu steps (slider ends at %d):\n", steps.size(),
                    slider->value());
        std::printf("  mean %.2f ms  median %.2f ms  95%% %.2f ms  max %.2f ms  (period 35 ms)\n", sum / steps.size(),
                    median, p95, steps.back());
        std::printf("  %s\n", p95 < 35.0 ? "within one repaint period" : "SLOWER than one repaint period");
        // Exit code 2 marks a 95th percentile of 35 ms or more.
        result = p95 < 35.0 ? 0 : 2;
        // The hub stops pointing at the camera before the window is destroyed at the close of the
        // block.
        MessagePassing::instance()->setCamera(nullptr);
    }
    UVCCamera::setCaptureFactory(nullptr);
    return result;
}
