#pragma once

#include "CapturePanel.h"

#include <QWidget>

namespace Ui {
class ImageReceiveForm;
}

// The "Files receiving" page: a network camera delivers the photos taken on
// the camera into a folder of this computer. Verify starts receiving on the
// current camera, Close stops it; the label shows the state. The folder is
// kept in "./ImageReceiveForm.ini".
class ImageReceiveForm : public QWidget
{
    Q_OBJECT

public:
    explicit ImageReceiveForm(QWidget* parent = nullptr);
    ~ImageReceiveForm() override;

    static QString fileName() { return QStringLiteral("./ImageReceiveForm.ini"); }
    // 0 not connected, 1 receiving, 2 connection error.
    int linkState() const { return m_nLinkState; }

private slots:
    void btnPathClick();
    void btnYZClick();
    void btnCloseLinkClick();
    void changeLanguageSLOT(int language);

private:
    void adaptToResolution();

    Ui::ImageReceiveForm* ui = nullptr;
    CapturePanel::TextMap m_mapText;
    int m_nLinkState = 0;
};
