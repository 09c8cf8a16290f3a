#pragma once

#include "CapturePanel.h"

#include <QWidget>

namespace Ui {
class VideoSet;
}

// The recording settings panel: automatic names with their prefix or a name
// typed at each start, the recording folder, and barcode-scanner mode, in
// which a scanned code starts a recording named after it. Every change is
// written to "./VideoSet.ini" at once; the tool bar reads the file at every
// recording start.
class VideoSet : public QWidget
{
    Q_OBJECT

public:
    explicit VideoSet(QWidget* parent = nullptr);
    ~VideoSet() override;

    static QString fileName() { return QStringLiteral("./VideoSet.ini"); }

protected:
    // Stores the name prefix when its field loses the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void rbtnAUTOToggle(bool on);
    void btnPathClick();
    void changeLanguageSLOT(int language);
    void checkBoxGunToggle(bool on);
    void checkBoxGunToggleSLOT(bool videoScannerOn);
    void GunReturnVideoSLOT(QString code);

private:
    void adaptToResolution();

    Ui::VideoSet* ui = nullptr;
    CapturePanel::TextMap m_mapText;
};
