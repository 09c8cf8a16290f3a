#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class BaseCamera;
class QButtonGroup;
class QSettings;
class QSlider;
class QTimer;

namespace Ui {
class CameraParaForm;
}

// The side panel of the current camera's parameters: ten sliders (keys 0..9
// of the camera's store), seven switch rows (keys 10..16), Reset, Sync and the
// parameter sets behind Template. It keeps no camera value of its own: it
// refills from the store, with its signals blocked, whenever the camera says
// it has read its store, and sends every change of the operator at once.
// Rows the camera's store does not offer are hidden for good; the panel is
// built anew for each camera.
class CameraParaForm : public QWidget
{
    Q_OBJECT

public:
    explicit CameraParaForm(QWidget* parent = nullptr);
    ~CameraParaForm() override;

    // Right after the panel is built: the first synchronisation, once.
    void syncOnce();

    // Steps of the timed chains, from the action that starts them.
    static constexpr int kExposureReadBackMs = 1000;
    static constexpr int kAERefreshMs = 2000;
    static constexpr int kResetFirstMs = 500;
    static constexpr int kResetStepMs = 200;
    static constexpr int kResetSyncMs = 1000;
    static constexpr int kArgsStepMs = 100;

    // "./Args_<name>.ini" when the name is one plain file name that keeps the
    // file in the working folder; empty otherwise.
    static QString argsFilePath(const QString& name);

private slots:
    void sliderValueChanged(int value);
    void sliderValueChanged(QSlider* slider);
    void btnGroupAddSubClick(int index);
    void changeLanguageSLOT(int language);

    void btnGroupMirrClick(int b);
    void btnGroupFilpClick(int b);
    void btnGroupBwModeClick(int b);
    void btnGroup3DNRClick(int b);
    void btnGroupExposureClick(int b);
    void btnGroupExposureDelay();
    void btnGroupDerIvudiClick(int b);
    void btnGroupRmPurpleClick(int b);

    void initImgEffectSLOT();
    void btnSyncClick();
    void btnResetClick();
    void btnResetDelay_01();
    void btnResetDelay_02();
    void btnResetDelay_03();
    void setAEStateSLOT();
    void syncRGBGainSLOT();
    void syncExposureSLOT();
    void oneSecUpdate();

    void btnArgsClick();
    void argsNewSLOT(QString name);
    void argsDelSLOT(QString name);
    void argsLoadSLOT(QString name);
    void argsLoadSLOT_1();

private:
    void initTexts();
    void scaleToScreen();
    void buildSwitchGroups();

    // Send one switch value and remember it as the last one sent.
    void applyMirr(int b);
    void applyFilp(int b);
    void applyBwMode(int b);
    void apply3DNR(int b);
    void applyExposureType(int b);
    void applyCamMode(int b);
    void applyRmPurple(int b);

    // The switch part of the full refill: rows the store lacks are hidden.
    void refillSwitches(BaseCamera* camera);
    // Exposure slider and text from the store's value on the scale in use.
    void refillExposure(BaseCamera* camera, const QList<int>& entry);
    // Sets the key's slider to the store's current value with its signals active.
    void setSliderFromStore(BaseCamera* camera, int key);
    // The value field named like the slider, "Edit" in place of "Slider".
    QWidget* valueField(QSlider* slider) const;
    void hideSliderRows(int key);
    bool longExposure() const;

    // Parameter sets: one step of a load, and the eleven of them.
    void queueArgsSteps();
    void argsSwitchStep(int key);
    void argsCamModeStep();
    void argsSliderStep(const QList<int>& keys);
    int argsInt(int key) const;
    bool argsBool(int key) const;

    Ui::CameraParaForm* ui = nullptr;
    QButtonGroup* m_pGroupMirr = nullptr;
    QButtonGroup* m_pGroupFilp = nullptr;
    QButtonGroup* m_pGroup3DNR = nullptr;
    QButtonGroup* m_pGroupBwMode = nullptr;
    QButtonGroup* m_pGroupExposure = nullptr;
    QButtonGroup* m_pGroupDerIvudi = nullptr;
    QButtonGroup* m_pGroupRmPurple = nullptr;
    QButtonGroup* m_pGroupAddSub = nullptr;
    QMap<int, QSlider*> m_mapSliders;
    QMap<QString, QStringList> m_mapText;
    int m_nMirr = -1;
    int m_nFilp = -1;
    int m_nBwMode = -1;
    int m_n3DNR = -1;
    int m_nExposureType = -1;
    int m_nCamMode = -1;
    int m_nRmPurple = -1;
    bool m_bSynced = false;
    QTimer* m_pAETimer = nullptr;
    // The default exposure entry the camera's reset wrote into its store. The
    // read-back the reset's short-exposure click asked for can land before the
    // last step and put the camera's present exposure in its place.
    QList<int> m_listResetExposure;

    // The set being loaded, open only while a load runs, and its pending steps.
    std::unique_ptr<QSettings> m_pArgsSettings;
    QList<std::function<void()>> m_listArgsSteps;
    // The 100 ms follow-up of a load; a new load restarts it.
    QTimer* m_pArgsTimer = nullptr;
};
