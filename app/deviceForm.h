#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace Ui {
class deviceForm;
}

// The camera chooser at the top of the side panels: lists the USB cameras found
// at start-up and the discovered network cameras, the last opened first, and
// opens the chosen one once per run. 500 ms after an opening it asks for the
// camera panels.
class deviceForm : public QWidget
{
    Q_OBJECT

public:
    explicit deviceForm(QWidget* parent = nullptr);
    ~deviceForm() override;

    // names[i] is the designation of the USB camera at capture index indexes[i];
    // cameras are created as children of cameraParent.
    void setCameraList(const QStringList& names, const QList<int>& indexes, QObject* cameraParent);

signals:
    void newCameraParaForm();

private slots:
    void btnOpenClick();
    void oneSecondDelay();
    void changeLanguageSLOT(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scaleToResolution();
    void addLensForm();
    // Opens entry i of the USB list; false when nothing became current.
    bool openUsbCamera(int position);
    void showError(const char* zh, const char* en, const char* tw, const QString& arg) const;

    Ui::deviceForm* ui = nullptr;
    QStringList m_listCameraName;
    QList<int> m_listCameraIndex;
    QObject* m_pCameraParent = nullptr;
    QMap<QString, QStringList> m_mapLanguage;
    QPixmap m_pixInfo;
};
