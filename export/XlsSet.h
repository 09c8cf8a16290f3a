#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QTemporaryDir;
class QThread;
class QTimer;

namespace Ui {
class XlsSet;
}

// The export settings panel: how exported files are named (automatic time
// stamp or a save dialog), whether the picture with its measurements goes in,
// the export folder, the workbook and report templates with their editors,
// and the two exports. Settings live in "./XlsSet.ini" ("isAutoName",
// "isExport", "xlsPath"); the chosen templates in the "curKey" of the two
// template lists. Every change made here is stored, then sent through the
// hub so that other instances follow with their signals blocked.
//
// The overlay writes the workbook and the report's HTML; this panel asks for
// the picture, names, places and opens the files.
class XlsSet : public QWidget
{
    Q_OBJECT

public:
    explicit XlsSet(QWidget* parent = nullptr);
    ~XlsSet() override;

    // Opens a finished export with the desktop's application. Tests put a
    // recorder in its place; returns the one it replaces.
    using FileOpener = std::function<void(const QString& file)>;
    static FileOpener setFileOpener(FileOpener opener);

    // A panel waits this long for the picture it asked for; presses meanwhile are ignored.
    static constexpr int kPictureWaitMs = 5000;
    void setPictureWait(int ms);
    int pictureWait() const;
    bool isWaitingForPicture() const { return m_bWaitingForPicture; }
    // Whether a report is still being written.
    bool isWritingReport() const { return !m_listReportWriters.isEmpty(); }

private slots:
    void rbtnAUTOToggle(bool on);
    void rbtnAUTOToggleSLOT(bool on);
    void rbtnExportToggle(bool on);
    void rbtnExportToggleSLOT(bool on);
    void btnPathClick();
    void btnPathClickSLOT(QString path);
    void btnEditClick();
    void btnEditWordClick();
    void XlsEditDialogCloseSLOT();
    void WordEditDialogCloseSLOT();
    void btnExportClick();
    void exportImageSLOT();
    void exportImageFailedSLOT(QString file, QString reason);
    void btnWordExportClick();
    void changeLanguageSLOT(int language);
    void comboCurrentIndexChanged(QString text);
    void comboCurrentIndexChangedSLOT(QObject* combo, int index);
    void setVideoStateSLOT(bool recording);

private:
    void scaleUi();
    void initTexts();
    void initTemplateCombos();
    // Fills combo from a list file, rewriting a "curKey" that names no entry.
    void refreshList(const QString& listFile, QComboBox* combo);
    bool storeSetting(const QString& key, const QVariant& value);
    // The export once the picture, if any, is there.
    void exportStep();
    void exportWorkbook();
    // The save dialog of manual naming; empty when cancelled.
    QString askFileName(const QString& proposed, const QString& filter);
    QString picturePath() const;
    void writeReport(const QString& path, const QByteArray& bytes);
    void openFile(const QString& file);

    Ui::XlsSet* ui;
    QMap<QString, QStringList> m_mapText;
    QString m_strImagePath;
    // Why the picture of the running export could not be made; empty when it was.
    QString m_strPictureError;
    QObject* m_pExportButton = nullptr;

    // The pictures this panel asked for, each under a name of its own in a private folder.
    std::unique_ptr<QTemporaryDir> m_pPictureDir;
    int m_nPictureCount = 0;
    bool m_bWaitingForPicture = false;
    QTimer* m_pPictureTimer = nullptr;
    QList<QThread*> m_listReportWriters;
};
