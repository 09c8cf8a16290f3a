#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class BaseCamera;
class ImageHistory;
class QSettings;

// The one object through which panels, cameras, worker threads and the
// measurement overlay talk: program-wide signals, shared state and a few
// shared services. Created by main() before any window or thread exists and
// never destroyed. Signals raised on worker threads reach the GUI-thread
// receivers queued.
class MessagePassing : public QObject
{
    Q_OBJECT

public:
    static MessagePassing* instance();

    // Shared state. Each setter stores, then raises its signal, changed or not.
    void setCamera(BaseCamera* camera) { m_pCamera.store(camera); }
    BaseCamera* camera() const { return m_pCamera.load(); }
    void setLanguage(int language);
    int language() const { return m_nLanguage; }
    void setVideoState(bool on);
    bool videoState() const { return m_bVideoState; }
    void setAEState(bool on);
    bool aeState() const { return m_bAEState; }
    void setIsCameraMode(bool on);
    bool isCameraMode() const { return m_bIsCameraMode; }
    void setEditImage(const QString& path);
    QString editImage() const { return m_strEditImage; }

    // Shared style sheets for the size index chosen at start-up.
    QString toolButtonStyle() const;
    QString pushButtonStyle() const;
    QString comboBoxStyle() const;
    QString checkBoxStyle() const;
    QString radioButtonStyle() const;
    QString lineEditStyle() const;
    QString spinBoxStyle() const;
    QString sliderStyle() const;

    // Export folders kept in the calling panel's own settings. An empty or
    // missing key gets the default folder, written back; a stored folder that
    // is not there gives the default for now but stays in the file (logged
    // once), so a drive plugged in again finds it.
    QString imgPath(QSettings* settings) const;
    QString videoPath(QSettings* settings) const;
    QString xlsPath(QSettings* settings) const;
    static QString exportFolder(QSettings* settings, const QString& key, const QString& defaultFolder);

    // Image history.
    void addImageHistory(const QString& path);
    // For picture writers: reserves the entry number, writes the picture's 528 x 297
    // thumbnail under it and records the entry as one step, so two writers can't swap
    // thumbnails. Returns the number or -1. The first failure in a row to write the
    // thumbnail (the entry then has none) or "ImageHistory.ini" (here or when removing:
    // the change then holds for this session only) shows the "Error" box.
    int addImageHistory(const QString& path, const QImage& picture);
    void removeImageHistory(int index, const QString& path);
    int imageHistoryCount() const;
    QString imageHistoryPath(int index) const;

    // Builds the stitching blend masks for the current camera's frame and
    // blend sizes (BaseCamera::getFrameSize and getBlendSize).
    void initPinJieData(QSize frame, QSize blend);
    // Publishes a flat-field gain map (CV_32FC1, as gainFromGrey makes it) and
    // arms it; the hub keeps its own reference and never changes it in place.
    void armYinYing(const cv::Mat& gain);
    // The armed map for frames of that size, shared and never changed in
    // place: the map itself, or for a map of another size but the frame's
    // aspect, its one resampling to the frame size; empty otherwise or when
    // nothing is armed. Any thread.
    cv::Mat yinYingFor(QSize frame);

    // Snapshot relay for pictures that leave with the measurement overlay burnt
    // in (types 2, 5, 8, 9). writtenFile is the file the producer wrote (a
    // private temporary file, or for type 5 the operator's still image); path
    // has no suffix and is completed in place. The hand-over file is removed
    // once loaded; the still image stays until its replacement is written.
    // One relay runs at a time; later ones wait their turn. Returns false when
    // the picture could not be loaded (nothing emitted, nothing removed).
    bool postProcessSnapshot(QString& path, int type, const QString& writtenFile);
    // Called by the overlay after drawing into m_image: saves or hands on.
    void saveItemImage(int type, const QString& path);

    // Barcode scanner input.
    void setGunMode(int mode);
    int gunMode() const { return m_nGunMode; }
    bool isGunMode() const { return m_nGunMode != 0; }
    void closeGunInput() { m_bGunInputOpen = false; }
    void appendGunKey(int key);
    QString gunCode() const { return m_strGunCode; }
    bool isGunInputOpen() const { return m_bGunInputOpen; }
    void deliverGunCode();
    // The character a scanner key adds to the code, or a null QChar.
    static QChar gunCharacter(int key);

    // Emit members: each raises its signal with the same arguments, nothing else.
    void emitQuitFullScreen() { emit quitFullScreenSIGNAL(); }
    void emitWheelEventAdd(QPoint p) { emit wheelEventAddSIGNAL(p); }
    void emitWheelEventSub(QPoint p) { emit wheelEventSubSIGNAL(p); }
    void emitSnapCtrlQ() { emit snapCtrlQSIGNAL(); }
    void emitInitImageScaleIndex(int i) { emit initImageScaleIndexSIGNAL(i); }
    void emitBewriteTextUpdate(bool show, QPoint point, QString text) { emit bewriteTextUpdateSIGNAL(show, point, text); }
    void emitForceSlider() { emit ForceSliderSIGNAL(); }
    void emitRenewScrollBar() { emit renewScrollBarSignal(); }
    void emitBtnScaleOK() { emit btnScaleOKSIGNAL(); }
    void emitSetEditImageOK() { emit setEditImageOKSIGNAL(); }
    void emitInitImgEffect() { emit initImgEffectSIGNAL(); }
    void emitSyncRGBGain() { emit syncRGBGainSINGAL(); }
    void emitSyncExposure() { emit syncExposureSINGAL(); }
    void emitRestartCamera() { emit restartCameraSIGNAL(); }
    void emitChangeResolution() { emit changeResolutionSIGNAL(); }
    void emitChangeFenBianLv1080p() { emit changeFenBianLv1080pSIGNAL(); }
    void emitChangeFenBianLv1080pFinish() { emit changeFenBianLv1080pFinishSIGNAL(); }
    void emitChangeFenBianLv1080pReturn() { emit changeFenBianLv1080pReturnSIGNAL(); }
    void emitChangeFenBianLv1080pReturnFinish() { emit changeFenBianLv1080pReturnFinishSIGNAL(); }
    void emitPaintAF() { emit paintAFSIGNAL(); }
    void emitArgsNew(QString name) { emit argsNewSIGNAL(name); }
    void emitArgsDel(QString name) { emit argsDelSIGNAL(name); }
    void emitArgsLoad(QString name) { emit argsLoadSIGNAL(name); }
    void emitSnapImageMode(QString a, QString b, int mode) { emit snapImageModeSIGNAL(a, b, mode); }
    void emitSaveImageByFileDialog(const QImage& img, const QString& name, bool b)
    {
        emit saveImageByFileDialogSIGNAL(img, name, b);
    }
    void emitStopVideo() { emit stopVideoSIGNAL(); }
    void emitVideoOpenFailed(const QString& file, const QString& reason) { emit videoOpenFailedSIGNAL(file, reason); }
    void emitExportImageFailed(const QString& file, const QString& reason) { emit exportImageFailedSIGNAL(file, reason); }
    void emitSaveFailedBox(const QString& file, const QString& reason) { emit saveFailedBoxSIGNAL(file, reason); }
    void emitCheckBoxGunToggle(bool on) { emit checkBoxGunToggleSIGNAL(on); }
    void emitAddIcon(QString name) { emit addIconSIGNAL(name); }
    void emitModifyIcon(QString name) { emit modifyIconSIGNAL(name); }
    void emitRemoveIcon() { emit removeIconSIGNAL(); }
    void emitAddIconProgressBar(int value) { emit addIconProgressBarSIGNAL(value); }
    void emitAddIconCamera() { emit addIconCameraSIGNAL(); }
    void emitRemoveIconCamera() { emit removeIconCameraSIGNAL(); }
    void emitAddIconAWB() { emit addIconAWBSIGNAL(); }
    void emitRemoveIconAWB() { emit removeIconAWBSIGNAL(); }
    void emitPinJieImage(const QImage& img) { emit pinJieImageSIGNAL(img); }
    void emitPinJieYinYingImage(const QImage& img) { emit pinJieYinYingImageSIGNAL(img); }
    void emitJingShenImage(const QImage& img) { emit jingShenImageSIGNAL(img); }
    void emitSnapJingShenBegin() { emit snapJingShenBeginSIGNAL(); }
    void emitGoOutPinJie() { emit goOutPinJieSIGNAL(); }
    void emitGoOutJingShen() { emit goOutJingShenSIGNAL(); }
    void emitGoOutJingShenHigh() { emit goOutJingShenHighSIGNAL(); }
    void emitUseMeasureTool(int index) { emit useMeasureToolSIGNAL(index); }
    void emitSetAutoEdgeState(bool on) { emit setAutoEdgeStateSIGNAL(on); }
    void emitSetIsCanMoveItem(bool on) { emit setIsCanMoveItemSIGNAL(on); }
    void emitSetMeasurePenSize(int v) { emit setMeasurePenSizeSIGNAL(v); }
    void emitSetMeasureFontSize(int v) { emit setMeasureFontSizeSIGNAL(v); }
    void emitSetMeasureChiSize(int v) { emit setMeasureChiSizeSIGNAL(v); }
    void emitSetMeasureItemColor(int v) { emit setMeasureItemColorSIGNAL(v); }
    void emitSetMeasureFontColor(int v) { emit setMeasureFontColorSIGNAL(v); }
    void emitSetMeasureChiColor(int v) { emit setMeasureChiColorSIGNAL(v); }
    void emitSetMeasureMode(int v) { emit setMeasureModeSIGNAL(v); }
    void emitSetMeasureMouseSize(int v) { emit setMeasureMouseSizeSIGNAL(v); }
    void emitSetPlottingScalVisible(bool on) { emit setPlottingScalVisibleSIGNAL(on); }
    void emitTQFreashWholeSys() { emit TQFreashWholeSysSIGNAL(); }
    void emitUpdateMeasureData(int start, int end, QList<QString> names, QList<QString> values)
    {
        emit updateMeasureDataSignal(start, end, names, values);
    }
    void emitSelectItemFromIndex(int index) { emit selectItemFromIndexSignal(index); }
    void emitSetMeasureItemData(int row, int column, double value, bool set)
    {
        emit setMeasureItemDataSignal(row, column, value, set);
    }
    // shownAs: the file the operator knows the workbook by, named if it fails
    // (path when empty).
    void emitGetAllMeasureData(QString path, QString image, QString shownAs = QString())
    {
        emit getAllMeasureDataSIGNAL(path, image, shownAs);
    }
    // Whether anything answers emitGetAllMeasureData (the overlay, once it exists).
    bool hasMeasureDataWriter() const
    {
        return isSignalConnected(QMetaMethod::fromSignal(&MessagePassing::getAllMeasureDataSIGNAL));
    }
    void emitGetAllMeasureDataWord(QString& html, QString image) { emit getAllMeasureDataWordSIGNAL(html, image); }
    void emitSendScaleInfo(QList<QString> names, QString current) { emit sendScaleInfoSIGNAL(names, current); }
    void emitSetCurScaleName(QString name) { emit setCurScaleNameSIGNAL(name); }
    void emitScaleUnitChanged(QString unit) { emit scaleUnitChangedSIGNAL(unit); }
    void emitScaleBitsChanged(int bits) { emit scaleBitsChangedSIGNAL(bits); }
    void emitDelScaleName(QString name) { emit delScaleNameSIGNAL(name); }
    void emitSetScaleUnit(QString unit, int count) { emit setScaleUnitSIGNAL(unit, count); }
    void emitStartAddScale() { emit startAddScaleSIGNAL(); }
    void emitStartAddCircleScale() { emit startAddCircleScaleSIGNAL(); }
    void emitSetLineNum(int n, bool b) { emit setLineNumSIGNAL(n, b); }
    void emitRemoveAllLine() { emit removeAllLineSIGNAL(); }
    void emitSetLineVisible(bool on) { emit setLineVisibleSIGNAL(on); }
    void emitSetLineColor(int c) { emit setLineColorSIGNAL(c); }
    void emitSetCrossLineInfo(int nIndex, bool bIsHer, float fPos, float fAngle, QColor col, bool bShow, bool bScale)
    {
        emit setCrossLineInfoSIGNAL(nIndex, bIsHer, fPos, fAngle, col, bShow, bScale);
    }
    void emitDelCrossLine(int index, bool isHer) { emit delCrossLineSIGNAL(index, isHer); }
    void emitSetCrossLineDatum(int index, double distance, bool isHer) { emit setCrossLineDatumSIGNAL(index, distance, isHer); }
    void emitGetCrossLineNum() { emit getCrossLineNumSIGNAL(); }
    void emitSendCrossLineInfo(int hor, int ver, QColor color) { emit sendCrossLineInfoSIGNAL(hor, ver, color); }
    void emitSetCrossLineData(int index, bool isHLine, float centerPos, float angle, QColor color, bool show, bool bScale)
    {
        emit setCrossLineDataSIGNAL(index, isHLine, centerPos, angle, color, show, bScale);
    }
    void emitSetTenVisible(bool isVisible) { emit setTenVisibleSIGNAL(isVisible); }
    void emitSetTenColorScale(QColor color, bool isScale) { emit setTenColorScaleSIGNAL(color, isScale); }
    void emitSetTenCenter(bool isCenter) { emit setTenCenterSIGNAL(isCenter); }
    void emitXlsSet_rbtnAUTOToggle(bool on) { emit XlsSet_rbtnAUTOToggleSIGNAL(on); }
    void emitXlsSet_rbtnExportToggle(bool on) { emit XlsSet_rbtnExportToggleSIGNAL(on); }
    void emitXlsSet_btnPathClick(QString path) { emit XlsSet_btnPathClickSIGNAL(path); }
    void emitXlsSet_comboCurrentIndexChanged(QObject* combo, int index) { emit XlsSet_comboCurrentIndexChangedSIGNAL(combo, index); }
    void emitXlsEditDialogClose() { emit XlsEditDialogCloseSIGNAL(); }
    void emitWordEditDialogClose() { emit WordEditDialogCloseSIGNAL(); }

signals:
    // View, keys, picture area and language
    void quitFullScreenSIGNAL();
    void wheelEventAddSIGNAL(QPoint);
    void wheelEventSubSIGNAL(QPoint);
    void snapCtrlQSIGNAL();
    void initImageScaleIndexSIGNAL(int);
    void bewriteTextUpdateSIGNAL(bool show, QPoint point, QString text);
    void ForceSliderSIGNAL();
    void renewScrollBarSignal();
    void btnScaleOKSIGNAL();
    void clickBtnMinSIGNAL();
    void setIsCameraModeSIGNAL(bool);
    void setEditImageSIGNAL(QString);
    void setEditImageOKSIGNAL();
    void changeLanguageSIGNAL(int);

    // Camera state and parameters
    void initImgEffectSIGNAL();
    void syncRGBGainSINGAL();
    void syncExposureSINGAL();
    void setAEStateSIGNAL();
    void restartCameraSIGNAL();
    void changeResolutionSIGNAL();
    void changeFenBianLv1080pSIGNAL();
    void changeFenBianLv1080pFinishSIGNAL();
    void changeFenBianLv1080pReturnSIGNAL();
    void changeFenBianLv1080pReturnFinishSIGNAL();
    void paintAFSIGNAL();
    void argsNewSIGNAL(QString);
    void argsDelSIGNAL(QString);
    void argsLoadSIGNAL(QString);

    // Capture, recording, snapshots and history
    void snapImageModeSIGNAL(QString, QString, int);
    void saveItemSIGNAL(QImage*, int, QString);
    void exportImageSIGNAL();
    // The picture of an export (type 2) could not be made: file is the path
    // it was asked for plus ".jpg". Raised instead of exportImageSIGNAL, on
    // whichever thread failed; the export that asked reports it.
    void exportImageFailedSIGNAL(QString file, QString reason);
    void imageModeSaveSIGNAL();
    void saveImageByFileDialogSIGNAL(QImage, QString, bool);
    void setVideoStateSIGNAL(bool);
    void stopVideoSIGNAL();
    // The recorder could not open or write its file and has ended; raised on
    // its thread.
    void videoOpenFailedSIGNAL(QString file, QString reason);
    // A file a writer thread could not save: the hub shows the "Error" box for
    // it on the GUI thread, always queued.
    void saveFailedBoxSIGNAL(QString file, QString reason);
    void GunReturnSIGNAL(QString);
    void GunReturnVideoSIGNAL(QString);
    void checkBoxGunToggleSIGNAL(bool);
    void addImageHistorySIGNAL(int, QString);
    void removeImageHistorySIGNAL(int);

    // Status icons
    void addIconSIGNAL(QString);
    void addIconCameraSIGNAL();
    void removeIconCameraSIGNAL();
    void addIconAWBSIGNAL();
    void removeIconAWBSIGNAL();
    void addIconProgressBarSIGNAL(int);
    void modifyIconSIGNAL(QString);
    void removeIconSIGNAL();

    // Stitching and depth of field
    void pinJieImageSIGNAL(QImage);
    void pinJieYinYingImageSIGNAL(QImage);
    void jingShenImageSIGNAL(QImage);
    void snapJingShenBeginSIGNAL();
    void goOutPinJieSIGNAL();
    void goOutJingShenSIGNAL();
    void goOutJingShenHighSIGNAL();

    // Measurement tools, settings and data
    void useMeasureToolSIGNAL(int);
    void setAutoEdgeStateSIGNAL(bool);
    void setIsCanMoveItemSIGNAL(bool);
    void setMeasurePenSizeSIGNAL(int);
    void setMeasureFontSizeSIGNAL(int);
    void setMeasureChiSizeSIGNAL(int);
    void setMeasureItemColorSIGNAL(int);
    void setMeasureFontColorSIGNAL(int);
    void setMeasureChiColorSIGNAL(int);
    void setMeasureModeSIGNAL(int);
    void setMeasureMouseSizeSIGNAL(int);
    void setPlottingScalVisibleSIGNAL(bool);
    void TQFreashWholeSysSIGNAL();
    void updateMeasureDataSignal(int start, int end, QList<QString> names, QList<QString> values);
    void selectItemFromIndexSignal(int index);
    void setMeasureItemDataSignal(int row, int column, double value, bool set);
    void getAllMeasureDataSIGNAL(QString path, QString image, QString shownAs);
    void getAllMeasureDataWordSIGNAL(QString& html, QString image);

    // Calibration
    void sendScaleInfoSIGNAL(QList<QString>, QString);
    void setCurScaleNameSIGNAL(QString);
    void scaleUnitChangedSIGNAL(QString);
    void scaleBitsChangedSIGNAL(int);
    void delScaleNameSIGNAL(QString);
    void setScaleUnitSIGNAL(QString unit, int count);
    void startAddScaleSIGNAL();
    void startAddCircleScaleSIGNAL();

    // Cross lines and centre cross
    void setLineNumSIGNAL(int, bool);
    void removeAllLineSIGNAL();
    void setLineVisibleSIGNAL(bool);
    void setLineColorSIGNAL(int);
    void setCrossLineInfoSIGNAL(int nIndex, bool bIsHer, float fPos, float fAngle, QColor col, bool bShow, bool bScale);
    void delCrossLineSIGNAL(int index, bool isHer);
    void setCrossLineDatumSIGNAL(int index, double distance, bool isHer);
    void getCrossLineNumSIGNAL();
    void sendCrossLineInfoSIGNAL(int hor, int ver, QColor color);
    void setCrossLineDataSIGNAL(int index, bool isHLine, float centerPos, float angle, QColor color, bool show, bool bScale);
    void setTenVisibleSIGNAL(bool isVisible);
    void setTenColorScaleSIGNAL(QColor color, bool isScale);
    void setTenCenterSIGNAL(bool isCenter);

    // Export settings
    void XlsSet_rbtnAUTOToggleSIGNAL(bool);
    void XlsSet_rbtnExportToggleSIGNAL(bool);
    void XlsSet_btnPathClickSIGNAL(QString);
    void XlsSet_comboCurrentIndexChangedSIGNAL(QObject*, int);
    void XlsEditDialogCloseSIGNAL();
    void WordEditDialogCloseSIGNAL();

private slots:
    void GunReturn();

private:
    MessagePassing();
    ~MessagePassing() override;
    void loadYinYing();
    void createExportFolders();
    void startRelay(const QImage& image, int type, const QString& path);

    struct PendingRelay
    {
        QImage image;
        int type;
        QString path;
    };

public:
    // Read and written directly by the panels and writers that use them.
    QString m_strImgType = QStringLiteral("jpg");
    // Written at start and by armYinYing under m_mutexYinYing; other threads
    // take the map through yinYingFor.
    bool m_bYinYingLoaded = false;
    cv::Mat m_matYinYing;
    cv::Mat m_matPinJieMask;
    cv::Mat m_matPinJieMask2;

private:
    mutable std::mutex m_mutexYinYing;
    cv::Mat m_matYinYingSized; // the map resampled once to the frames' size

    std::atomic<BaseCamera*> m_pCamera{nullptr};
    int m_nLanguage = 0;

public:
    QImage m_image;

private:
    int m_nGunMode = 0;
    QString m_strGunCode;
    QList<std::function<void()>> m_listGunTasks;
    bool m_bGunInputOpen = true;
    bool m_bVideoState = false;
    bool m_bAEState = false;
    bool m_bIsCameraMode = true;
    QString m_strEditImage;
    std::unique_ptr<ImageHistory> m_pHistory;
    // The relay's single working image is guarded: producers run on their own threads.
    std::mutex m_relayMutex;
    bool m_bRelayBusy = false;
    QList<PendingRelay> m_listPendingRelays;
};
