/*
 * Runs the export panel in two stages. A press on either export button records which button it was
 * and, when pictures are wanted, asks the camera or the hub for one inside a private temporary
 * folder, guarded by a single-shot timer. Then exportImageSLOT, exportImageFailedSLOT or the timer
 * ends the wait, and exportStep builds the workbook or the report. The hub's receiver writes
 * workbooks into a hidden folder beside the target, and they are then renamed onto it. Reports
 * arrive as HTML and are written on a worker thread.
 */
#include "XlsSet.h"
#include "ui_XlsSet.h"

#include "BaseCamera.h"
#include "ErrorBox.h"
#include "Globals.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TemplateFiles.h"
#include "TextFit.h"
#include "WordEditDialog.h"
#include "XlsEditDialog.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kSettingsFile = QStringLiteral("./XlsSet.ini");

XlsSet::FileOpener& fileOpener()
{
    // A function-local static is made once on first use, so a replacement set through
    // setFileOpener lasts for the whole run.
    static XlsSet::FileOpener opener = [](const QString& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    return opener;
}

int truncScaled(int value)
{
    // Scales by g_nResolutionType tenths, cutting off the fraction: with 15 there, 245 becomes
    // int(367.5) = 367.
    return int(float(value * g_nResolutionType) * 0.1f);
}

int roundScaled(int value)
{
    // Same scaling but rounded: with 15, 245 becomes 368.
    return qRound(float(value * g_nResolutionType) * 0.1f);
}

QString exportName()
{
    // A 17-digit time stamp down to milliseconds, so automatic names taken in quick succession
    // differ.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

} // namespace

XlsSet::FileOpener XlsSet::setFileOpener(FileOpener opener)
{
    FileOpener previous = fileOpener();
    fileOpener() = std::move(opener);
    return previous;
}

XlsSet::XlsSet(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::XlsSet)
{
    ui->setupUi(this);
    scaleUi();
    // Both side widgets get the same background picture.
    for (QWidget* line : {ui->widgetLeft, ui->widgetRight})
        line->setStyleSheet(QStringLiteral("QWidget{background:url(:/res/MeasureForm/line.png);}"));
    initTexts();

    MessagePassing* hub = MessagePassing::instance();
    {
        // Shown before the buttons are connected, so showing writes nothing.
        SettingsFile settings(kSettingsFile);
        // A missing key counts as true, so a fresh install names automatically and exports the
        // picture.
        const bool autoName = settings.value(QStringLiteral("isAutoName"), true).toBool();
        ui->rbtnAUTO->setChecked(autoName);
        ui->rbtnHAND->setChecked(!autoName);
        // toggled is connected only after both radio buttons are set from the file. This way
        // loading fires rbtnAUTOToggle no times and nothing is stored or broadcast.
        connect(ui->rbtnAUTO, &QRadioButton::toggled, this, &XlsSet::rbtnAUTOToggle);
        const bool picture = settings.value(QStringLiteral("isExport"), true).toBool();
        ui->rbtnExportOK->setChecked(picture);
        ui->rbtnExportNO->setChecked(!picture);
        connect(ui->rbtnExportOK, &QRadioButton::toggled, this, &XlsSet::rbtnExportToggle);
        ui->lineEditPath->setText(hub->xlsPath(&settings));
    }

    connect(ui->btnPath, &QToolButton::clicked, this, &XlsSet::btnPathClick);
    connect(ui->btnEdit, &QToolButton::clicked, this, &XlsSet::btnEditClick);
    connect(ui->btnEditWord, &QToolButton::clicked, this, &XlsSet::btnEditWordClick);
    connect(ui->btnExcelExport, &QToolButton::clicked, this, &XlsSet::btnExportClick);
    connect(ui->btnWordExport, &QToolButton::clicked, this, &XlsSet::btnExportClick);
    initTemplateCombos();

    // Owned by the panel; it runs once per picture request.
    m_pPictureTimer = new QTimer(this);
    m_pPictureTimer->setSingleShot(true);
    m_pPictureTimer->setInterval(kPictureWaitMs);
    // The camera never delivered: the request ends without an export.
    connect(m_pPictureTimer, &QTimer::timeout, this, [this] { m_bWaitingForPicture = false; });

    connect(hub, &MessagePassing::exportImageSIGNAL, this, &XlsSet::exportImageSLOT);
    connect(hub, &MessagePassing::exportImageFailedSIGNAL, this, &XlsSet::exportImageFailedSLOT);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &XlsSet::changeLanguageSLOT);
    connect(hub, &MessagePassing::setVideoStateSIGNAL, this, &XlsSet::setVideoStateSLOT);
    connect(hub, &MessagePassing::XlsSet_rbtnAUTOToggleSIGNAL, this, &XlsSet::rbtnAUTOToggleSLOT);
    connect(hub, &MessagePassing::XlsSet_rbtnExportToggleSIGNAL, this, &XlsSet::rbtnExportToggleSLOT);
    connect(hub, &MessagePassing::XlsSet_btnPathClickSIGNAL, this, &XlsSet::btnPathClickSLOT);
    connect(hub, &MessagePassing::XlsEditDialogCloseSIGNAL, this, &XlsSet::XlsEditDialogCloseSLOT);
    connect(hub, &MessagePassing::WordEditDialogCloseSIGNAL, this, &XlsSet::WordEditDialogCloseSLOT);
    connect(hub, &MessagePassing::XlsSet_comboCurrentIndexChangedSIGNAL, this, &XlsSet::comboCurrentIndexChangedSLOT);
    // Applies the hub's current language straight away, so the panel never shows the designer's
    // texts.
    changeLanguageSLOT(hub->language());
}

XlsSet::~XlsSet()
{
    for (QThread* writer : qAsConst(m_listReportWriters)) {
        writer->wait();
        delete writer;
    }
    delete ui;
}

void XlsSet::setPictureWait(int ms)
{
    m_pPictureTimer->setInterval(ms);
}

int XlsSet::pictureWait() const
{
    return m_pPictureTimer->interval();
}

void XlsSet::scaleUi()
{
    resize(truncScaled(width()), truncScaled(height()));
    ui->widgetTitle->setMaximumHeight(truncScaled(ui->widgetTitle->maximumHeight()));
    // Geometry of every widget in the content area is scaled by hand, since those widgets are
    // placed at fixed positions.
    for (QWidget* w : ui->widgetContent->findChildren<QWidget*>()) {
        w->resize(roundScaled(w->width()), roundScaled(w->height()));
        w->move(roundScaled(w->x()), roundScaled(w->y()));
    }
    MessagePassing* hub = MessagePassing::instance();
    for (QRadioButton* button : findChildren<QRadioButton*>())
        button->setStyleSheet(hub->radioButtonStyle());
    const auto fixHeight = [](QWidget* w) {
        w->setMinimumHeight(truncScaled(w->minimumHeight()));
        w->setMaximumHeight(truncScaled(w->maximumHeight()));
    };
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        fixHeight(edit);
        edit->setStyleSheet(hub->lineEditStyle());
    }
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        fixHeight(combo);
        combo->setStyleSheet(hub->comboBoxStyle());
    }
    for (QToolButton* button : findChildren<QToolButton*>()) {
        fixHeight(button);
        button->setStyleSheet(hub->toolButtonStyle());
    }
    for (QLayout* layout : findChildren<QLayout*>()) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(truncScaled(m.left()), truncScaled(m.top()), truncScaled(m.right()),
                                   truncScaled(m.bottom()));
        // A negative spacing means the style decides, so it is left alone rather than scaled.
        if (layout->spacing() >= 0)
            layout->setSpacing(truncScaled(layout->spacing()));
    }
}

void XlsSet::initTexts()
{
    const auto add = [this](const QWidget* w, const char* zh, const char* en, const char* tw) {
        // The three texts are stored in the order Chinese, English, Traditional Chinese, which is
        // the index changeLanguageSLOT uses.
        m_mapText.insert(w->objectName(), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add(ui->labTitle, "导出设置", "Export Setting", "導出設置");
    add(ui->labName, "导出命名", "Export Name", "導出");
    add(ui->rbtnAUTO, "自动", "Auto", "自動");
    add(ui->rbtnHAND, "手动", "Manual", "手動");
    add(ui->labExport, "导入图片", "Add Image", "導入圖片");
    add(ui->rbtnExportOK, "导入", "Yes", "導入");
    add(ui->rbtnExportNO, "不导入", "No", "不導入");
    add(ui->labPath, "文件导出路径：", "Excel Path：", "文件導出路徑：");
    add(ui->btnPath, "选择", "Select", "選擇");
    add(ui->btnExcelExport, "导出Excel", "Export Excel", "導出Excel");
    add(ui->btnWordExport, "导出Word", "Export Word", "導出Word");
    add(ui->labExcel, "Excel模板", "Excel Temp", "Excel模板");
    add(ui->labWord, "Word模板", "Word Temp", "Word模板");
    add(ui->btnEdit, "编辑", "Edit", "編輯");
    add(ui->btnEditWord, "编辑", "Edit", "編輯");
}

void XlsSet::changeLanguageSLOT(int language)
{
    // An index outside 0..2 falls back to the first text.
    if (language < 0 || language > 2)
        language = 0;
    for (auto it = m_mapText.constBegin(); it != m_mapText.constEnd(); ++it) {
        // Widgets are found again by object name; one that is neither a label nor a button keeps
        // its text.
        QWidget* w = findChild<QWidget*>(it.key());
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(it.value().at(language));
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(it.value().at(language));
    }
    TextFit::fitTexts(this);
}

bool XlsSet::storeSetting(const QString& key, const QVariant& value)
{
    // A new settings object each time, synced at once, so status() reports this very write.
    SettingsFile settings(kSettingsFile);
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    const QString why = settings.writeError();
    // The failure is logged and shown, but the caller still goes on to broadcast the change.
    qWarning() << "[Export] cannot store" << key << "in" << kSettingsFile << why;
    showSaveFailedBox(this, QFileInfo(kSettingsFile).absoluteFilePath(), why);
    return false;
}

// ---- Settings and their twins in every instance ---------------------------------------------

void XlsSet::rbtnAUTOToggle(bool on)
{
    // Not stored, it still holds for this session and every instance.
    storeSetting(QStringLiteral("isAutoName"), on);
    // This panel gets its own broadcast too; its slot sets the same state with signals blocked, so
    // nothing is stored twice.
    MessagePassing::instance()->emitXlsSet_rbtnAUTOToggle(on);
}

void XlsSet::rbtnAUTOToggleSLOT(bool on)
{
    // Blocking both buttons keeps setChecked from firing rbtnAUTOToggle, which would store again
    // and re-broadcast between panels without end.
    const QSignalBlocker a(ui->rbtnAUTO);
    const QSignalBlocker b(ui->rbtnHAND);
    ui->rbtnAUTO->setChecked(on);
    ui->rbtnHAND->setChecked(!on);
}

void XlsSet::rbtnExportToggle(bool on)
{
    storeSetting(QStringLiteral("isExport"), on);
    MessagePassing::instance()->emitXlsSet_rbtnExportToggle(on);
}

void XlsSet::rbtnExportToggleSLOT(bool on)
{
    const QSignalBlocker a(ui->rbtnExportOK);
    const QSignalBlocker b(ui->rbtnExportNO);
    ui->rbtnExportOK->setChecked(on);
    ui->rbtnExportNO->setChecked(!on);
}

void XlsSet::btnPathClick()
{
    // Cancelling, or accepting with nothing chosen, leaves the path, the file and the other panels
    // unchanged.
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::Directory);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    ui->lineEditPath->setText(path);
    storeSetting(QStringLiteral("xlsPath"), path);
    MessagePassing::instance()->emitXlsSet_btnPathClick(path);
}

void XlsSet::btnPathClickSLOT(QString path)
{
    ui->lineEditPath->setText(path);
}

void XlsSet::btnEditClick()
{
    // No parent and no pointer kept: the dialog deletes itself when closed. Its close signal then
    // reloads the template lists through XlsEditDialogCloseSLOT.
    auto* dialog = new XlsEditDialog(nullptr);
    dialog->show();
}

void XlsSet::btnEditWordClick()
{
    auto* dialog = new WordEditDialog(nullptr);
    dialog->show();
}

// ---- Template lists --------------------------------------------------------------------------

void XlsSet::initTemplateCombos()
{
    // Both combos share one handler, which tells them apart by sender().
    for (QComboBox* combo : {ui->comboBox, ui->comboBoxWord})
        connect(combo, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
                &XlsSet::comboCurrentIndexChanged);
    // The close slots double as the first fill of both lists.
    XlsEditDialogCloseSLOT();
    WordEditDialogCloseSLOT();
}

void XlsSet::XlsEditDialogCloseSLOT()
{
    refreshList(templatefiles::listFile(templatefiles::workbookFolder()), ui->comboBox);
}

void XlsSet::WordEditDialogCloseSLOT()
{
    refreshList(templatefiles::listFile(templatefiles::reportFolder()), ui->comboBoxWord);
}

void XlsSet::refreshList(const QString& listFile, QComboBox* combo)
{
    // Blocking keeps clear, addItems and setCurrentIndex from reaching comboCurrentIndexChanged,
    // which would rewrite "curKey" and broadcast.
    const QSignalBlocker blocker(combo);
    const templatefiles::TemplateList list = templatefiles::readTemplateList(listFile);
    combo->clear();
    combo->addItems(list.names);
    // Example: names {"default", "A"} with "curKey" "B" give -1. The file then gets kDefaultName
    // and the first entry is shown.
    int index = list.names.indexOf(list.current);
    if (index < 0) {
        // Housekeeping nobody asked for: a failure is only logged.
        templatefiles::writeCurrentTemplate(listFile, templatefiles::kDefaultName, nullptr);
        index = 0;
    }
    combo->setCurrentIndex(index);
}

void XlsSet::comboCurrentIndexChanged(QString text)
{
    // A direct call has no sender and does nothing.
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (!combo)
        return;
    const QString folder = combo == ui->comboBox ? templatefiles::workbookFolder() : templatefiles::reportFolder();
    const QString listFile = templatefiles::listFile(folder);
    QString reason;
    if (!templatefiles::writeCurrentTemplate(listFile, text, &reason))
        showSaveFailedBox(this, listFile, reason);
    // Only the index travels, so the other panels pick the same position in their own lists.
    MessagePassing::instance()->emitXlsSet_comboCurrentIndexChanged(combo, combo->currentIndex());
}

void XlsSet::comboCurrentIndexChangedSLOT(QObject* combo, int index)
{
    // Matched by object name because the pointer comes from another panel's combo. Anything else,
    // null included, means the Word list.
    QComboBox* own = combo && combo->objectName() == ui->comboBox->objectName() ? ui->comboBox : ui->comboBoxWord;
    const QSignalBlocker blocker(own);
    own->setCurrentIndex(index);
}

void XlsSet::setVideoStateSLOT(bool recording)
{
    // Both exports are unavailable while recording.
    ui->btnExcelExport->setEnabled(!recording);
    ui->btnWordExport->setEnabled(!recording);
}

// ---- Exports ---------------------------------------------------------------------------------

void XlsSet::btnExportClick()
{
    // One picture at a time per panel.
    if (m_bWaitingForPicture)
        return;
    // Remembered for exportStep, which runs later from a slot where sender() is no longer the
    // button.
    m_pExportButton = sender();
    m_strImagePath.clear();
    m_strPictureError.clear();
    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* camera = hub->camera();
    // In live view without a camera no picture can come: the export goes without it.
    if (!ui->rbtnExportOK->isChecked() || (hub->isCameraMode() && !camera)) {
        exportStep();
        return;
    }

    // The folder is made once per panel and reused. It goes away with the panel when m_pPictureDir
    // is destroyed.
    if (!m_pPictureDir) {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zeltora-export-XXXXXX"));
        if (!dir->isValid()) {
            showSaveFailedBox(this, dir->path(), dir->errorString());
            return;
        }
        m_pPictureDir = std::move(dir);
    }
    // A counter gives each request a name of its own. A picture that arrives after its request
    // timed out can then never satisfy a newer request.
    m_strImagePath = m_pPictureDir->filePath(QStringLiteral("image_%1").arg(++m_nPictureCount));
    // The flag and timer are set before the request because the answer may come back inside snap
    // or emitSnapImageMode, and both slots ignore answers while not waiting.
    m_bWaitingForPicture = true;
    m_pPictureTimer->start();
    // A network camera and a still picture answer before this returns.
    if (hub->isCameraMode())
        camera->snap(m_strImagePath, 2, true, false, QColor(Qt::red), 0, 0);
    else
        hub->emitSnapImageMode(m_strImagePath, QStringLiteral("jpg"), 2);
}

QString XlsSet::picturePath() const
{
    // The requested path has no suffix; the picture is looked for with ".jpg". With no picture
    // requested, the export gets an empty path.
    return m_strImagePath.isEmpty() ? QString() : m_strImagePath + QStringLiteral(".jpg");
}

void XlsSet::exportImageSLOT()
{
    // Every picture of type 2 is announced to every panel: only ours counts.
    if (!m_bWaitingForPicture || !QFileInfo::exists(picturePath()))
        return;
    m_bWaitingForPicture = false;
    m_pPictureTimer->stop();
    exportStep();
}

void XlsSet::exportImageFailedSLOT(QString file, QString reason)
{
    if (!m_bWaitingForPicture || file != picturePath())
        return;
    m_bWaitingForPicture = false;
    m_pPictureTimer->stop();
    // The export fails as it would on a full export folder: named, then refused.
    m_strPictureError = reason.isEmpty() ? QStringLiteral("The picture could not be made.") : reason;
    // Goes on to the export anyway, so the target is still chosen before the error is shown.
    exportStep();
}

void XlsSet::exportStep()
{
    if (m_pExportButton == ui->btnWordExport)
        btnWordExportClick();
    else
        exportWorkbook();
    // The picture is removed after either export, whether or not it succeeded.
    if (!m_strImagePath.isEmpty())
        QFile::remove(picturePath());
}

QString XlsSet::askFileName(const QString& proposed, const QString& filter)
{
    QFileDialog dialog(this, QStringLiteral("保存文件"), ui->lineEditPath->text(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void XlsSet::exportWorkbook()
{
    MessagePassing* hub = MessagePassing::instance();
    // Automatic naming puts a time-stamped file straight into the chosen folder; manual naming
    // offers that name in a save dialog.
    QString target = ui->lineEditPath->text() + QStringLiteral("/%1.xlsx").arg(exportName());
    if (!ui->rbtnAUTO->isChecked()) {
        target = askFileName(target, QStringLiteral("XLSX(*.xlsx)"));
        if (target.isEmpty())
            return;
    }
    // Checked only after naming, so the refusal names the file the user chose.
    if (!m_strPictureError.isEmpty()) {
        showSaveFailedBox(this, target, m_strPictureError);
        return;
    }

    // Written privately beside the target and moved onto it once complete.
    const QFileInfo info(target);
    // The hidden folder sits beside the target so the rename stays within one folder tree. The
    // folder and anything left in it are removed when temp goes out of scope.
    QTemporaryDir temp(info.absolutePath() + QStringLiteral("/.zeltora-export-XXXXXX"));
    if (!temp.isValid()) {
        showSaveFailedBox(this, target, temp.errorString());
        return;
    }
    const QString written = temp.filePath(info.fileName());
    // The check right after relies on the receiver having written the file by the time the emit
    // returns.
    hub->emitGetAllMeasureData(written, picturePath(), target);
    if (!QFileInfo(written).isFile()) {
        // The overlay has shown why; without one nothing was written at all.
        if (!hub->hasMeasureDataWriter())
            showSaveFailedBox(this, target, QStringLiteral("No workbook was written."));
        return;
    }
    // Only a complete file reaches the target name.
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(info.absoluteFilePath()).constData())
        != 0) {
        showSaveFailedBox(this, target, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    openFile(target);
}

void XlsSet::btnWordExportClick()
{
    // The report is HTML under a .doc name.
    QString target = ui->lineEditPath->text() + QStringLiteral("/%1.doc").arg(exportName());
    QString html;
    // The HTML is asked for only when the picture succeeded; otherwise the flow goes straight on
    // to naming and then the picture error.
    if (m_strPictureError.isEmpty()) {
        MessagePassing::instance()->emitGetAllMeasureDataWord(html, picturePath());
        if (html.isEmpty()) {
            showSaveFailedBox(this, target, QStringLiteral("No report was written."));
            return;
        }
    }
    if (!ui->rbtnAUTO->isChecked()) {
        target = askFileName(target, QStringLiteral("Word(*.doc)"));
        if (target.isEmpty())
            return;
    }
    if (!m_strPictureError.isEmpty()) {
        showSaveFailedBox(this, target, m_strPictureError);
        return;
    }
    // UTF-8 with its byte-order mark, so word processors read every language.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += html.toUtf8();
    bytes += '\n';
    // The bytes are copied into the writer, so the panel need not keep them.
    writeReport(target, bytes);
}

void XlsSet::writeReport(const QString& path, const QByteArray& bytes)
{
    // Shared between the thread, which fills it, and the finished handler, which reads it after
    // the thread has ended.
    auto reason = std::make_shared<QString>();
    QThread* writer = QThread::create([path, bytes, reason] {
        // Replaces an old file only once the new one is complete.
        QSaveFile file(path);
        QString why;
        // Any failed step leaves a reason: the stream's error if writeWhole gave none, else a
        // fixed text.
        if (!file.open(QIODevice::WriteOnly) || !writeWhole(file, bytes, &why) || !file.commit()) {
            if (why.isEmpty())
                why = file.errorString();
            *reason = why.isEmpty() ? QStringLiteral("Write failed.") : why;
        }
    });
    // Listed so the destructor can wait for it and isWritingReport reports it.
    m_listReportWriters.append(writer);
    // The handler runs in the panel's thread because the panel is its context. It opens the file
    // or shows the reason there.
    connect(writer, &QThread::finished, this, [this, writer, path, reason] {
        m_listReportWriters.removeOne(writer);
        writer->deleteLater();
        if (reason->isEmpty())
            openFile(path);
        else
            showSaveFailedBox(this, path, *reason);
    });
    writer->start();
}

void XlsSet::openFile(const QString& file)
{
    // An empty opener, as a test may set, opens nothing.
    if (fileOpener())
        fileOpener()(file);
}

#include "moc_XlsSet.cpp"
