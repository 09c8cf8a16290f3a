#pragma once

#include "CapturePanel.h"

#include <QWidget>

namespace Ui {
class SnapOpenSave;
}

// The strip of four icon buttons right of the camera tool bar: Open a still
// picture, Save it back with the measurements drawn in, Save as a new file
// that then becomes the picture being edited, and Auto Size. The strip only
// asks: the hub and the picture area load and write.
class SnapOpenSave : public QWidget
{
    Q_OBJECT

public:
    explicit SnapOpenSave(QWidget* parent = nullptr);
    ~SnapOpenSave() override;

    // Hover hints of the buttons; never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The base and extension a save sends for path: split at the last "." of
    // its file name (none: the whole path and an empty extension).
    static void splitPath(const QString& path, QString* base, QString* extension);

private slots:
    void btnOpenClick();
    void btnSaveClick();
    void btnSaveAsClick();
    void btnScaleOKClick();
    void imageModeSaveSLOT();
    void changeLanguageSLOT(int language);
    void setIsCameraModeSLOT(bool cameraMode);

private:
    void adaptToResolution();

    Ui::SnapOpenSave* ui = nullptr;
    CapturePanel::TextMap m_mapHoverText;
    bool m_bSaveAs = false;
    QString m_strSaveAsPath;
};
