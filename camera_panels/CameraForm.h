#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

namespace Ui {
class CameraForm;
}

// The strip of seven icon buttons above the picture: play, pause, snapshot,
// record, stop recording, one-push white balance and auto exposure. It keeps
// no camera state of its own: actions go to the hub's current camera, states
// come back through the hub's signals. Multi-step actions are chains of
// single shots owned by the tool bar.
class CameraForm : public QWidget
{
    Q_OBJECT

public:
    explicit CameraForm(QWidget* parent = nullptr);
    ~CameraForm() override;

    // After a camera has been opened: a camera already in auto exposure checks
    // the AE button and tells the hub; one that is not leaves both alone.
    void syncAEState();

    // Hover hints of the buttons; never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Steps of the chains, from their clicks.
    static constexpr int kAWBReleaseMs = 3100;
    static constexpr int kAWBSyncMs = 1000;
    static constexpr int kStopRecordMs = 1000;

private slots:
    void btnPlayClick();
    void btnPauseClick();
    void btnCameraClick();
    void addIconCameraSLOT();
    void removeIconCameraSLOT();
    void btnVideoClick();
    void btnVideoStopClick();
    void btnVideoStopDelay();
    void btnAWBClick();
    void addIconAWBSLOT();
    void removeIconAWBSLOT();
    void btnAWBClickDelay();
    void btnAWBClickDelay1();
    void btnAEClick();
    void changeLanguageSLOT(int language);
    void setVideoStateSLOT(bool recording);
    void stopVideoSLOT();
    void snapCtrlQSLOT();
    void setEditImageSLOT(QString path);
    void setIsCameraModeSLOT(bool cameraMode);
    void GunReturnVideoSLOT(QString code);
    // The recorder could not open its file: the recording is over.
    void videoOpenFailedSLOT(QString file, QString reason);

private:
    void adaptToResolution();
    void initHoverText();
    // Asks for a video name; false when cancelled, left empty or unusable.
    bool askVideoName(const QString& proposal, QString* name);

    Ui::CameraForm* ui = nullptr;
    // Object name to its hover texts in language order: zh, en, zh-TW.
    QMap<QString, QStringList> m_mapHoverText;
    // Time-stamp colours of the snapshot settings' colour choice, in its order.
    QList<QColor> m_listTimeColor;
};
