#pragma once

#include "CapturePanel.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>

namespace Ui {
class CameraSet;
}

// The snapshot settings panel: PC or camera side, automatic or manual names
// with their prefix, the image folder, the picture size and file type of the
// 4K models, the time stamp, and barcode-scanner naming, in which the panel
// takes a snapshot named after each scanned code. Every change is written to
// "./CameraSet.ini" at once; the tool bar reads the file at every snapshot.
class CameraSet : public QWidget
{
    Q_OBJECT

public:
    explicit CameraSet(QWidget* parent = nullptr);
    ~CameraSet() override;

    // After a camera has been opened: the rows, image type and height that
    // suit the current camera (or no camera).
    void updateForCamera();

    // The scanned name shows this long.
    static constexpr int kGunClearMs = 2000;
    static QString fileName() { return QStringLiteral("./CameraSet.ini"); }

private slots:
    void rbtnPCToggle(bool on);
    void comboSizeIndexChanged(int index);
    void GunReturnSLOT(QString code);
    void GunReturnDelay();
    void changeLanguageSLOT(int language);
    void comboImgTypeIndexChanged(int index);
    void checkBoxTimeSignToggle(bool on);
    void comboBoxTimeColorChanged(int index);
    void comboBoxTimePosChanged(int index);

private:
    void adaptToResolution();
    void initTexts();
    void fillTimeColors();

    Ui::CameraSet* ui = nullptr;
    CapturePanel::TextMap m_mapText;
    int m_nFullHeight = -1;
    QList<QColor> m_listTimeColor;
    // Stores the name prefix when its field loses the focus.
    std::unique_ptr<QObject> m_pPrefixKeeper;
};
