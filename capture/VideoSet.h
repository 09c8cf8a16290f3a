#pragma once

#include "CapturePanel.h"

#include <QWidget>

#include <memory>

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

private slots:
    void changeLanguageSLOT(int language);
    void GunReturnVideoSLOT(QString code);

private:
    void adaptToResolution();

    Ui::VideoSet* ui = nullptr;
    CapturePanel::TextMap m_mapText;
    // Stores the name prefix when its field loses the focus.
    std::unique_ptr<QObject> m_pPrefixKeeper;
};
