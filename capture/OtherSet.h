#pragma once

#include "CapturePanel.h"

#include <QWidget>

#include <functional>

class QUrl;
class UVCCamera;

namespace Ui {
class OtherSet;
}

// The "Other Setting" page: the interface language, the Fast Mode of the USB
// cameras (1920 x 1080 instead of the full size), the frame-rate choice of two
// network models, the network share button and the list of network cameras.
// It also answers the stitching page's requests for the 1920 x 1080 picture
// and back, each exactly once, and restarts the USB capture when the main
// window asks. Keeps "./OtherSet.ini" ("language", "Resolution").
class OtherSet : public QWidget
{
    Q_OBJECT

public:
    explicit OtherSet(QWidget* parent = nullptr);
    ~OtherSet() override;

    // After a camera has been opened: the rows that suit the current camera.
    void goIn();

    static QString fileName() { return QStringLiteral("./OtherSet.ini"); }
    // Opens the network share; the desktop's URL handler unless a test sets another.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

    // Steps of the timed chains.
    static constexpr int kFastStepMs = 200;
    static constexpr int kReturnAnswerMs = 67;
    static constexpr int kFpsStepMs = 500;

    // Whether a Fast Mode sequence or a frame-rate chain is under way.
    bool isFastModeRunning() const { return m_bFastRunning; }
    bool isFpsRunning() const { return m_bFpsRunning; }

private slots:
    void comboIndexChanged(int index);
    void comboFPSIndexChanged(int index);
    void comboFPSDelay_1();
    void comboFPSDelay_2();
    void checkBoxFastToggled(bool);
    void checkBoxFastDelay_1();
    void checkBoxFastDelay_2();
    void checkBoxFastDelay_3();
    void checkBoxFastDelay_4();
    void comboCameraListIndexChanged(int index);
    void btnSMBClick();
    void changeLanguageSLOT(int language);
    void setVideoStateSLOT(bool recording);
    void changeFenBianLv1080pSLOT();
    void changeFenBianLv1080pReturnSLOT();
    void changeFenBianLv1080pReturnDelay();
    void restartCameraSLOT();

private:
    void adaptToResolution();
    void initTexts();
    // The sequence cannot go on (no USB camera, or none at all): the stitching
    // page's waiting requests and returns are answered all the same.
    void endSequenceEarly();
    void answerPending(bool ownAnswer);
    void endFpsChain();

    Ui::OtherSet* ui = nullptr;
    CapturePanel::TextMap m_mapText;
    bool m_bFastBefore = false;
    bool m_bFenBianPending = false;
    // One Fast Mode sequence runs at a time: a toggle or restart during it
    // runs it once more when it reaches its end, and the stitching page's
    // returns wait for that end.
    bool m_bFastRunning = false;
    bool m_bFastRerun = false;
    int m_nReturnsPending = 0;
    // The sequence whose last step may enable the box.
    int m_nFastGeneration = 0;
    bool m_bFpsRunning = false;
};
