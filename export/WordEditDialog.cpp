/*
 * Editor of report templates, built on TemplateEditor. A template file holds a Logo key with the
 * file name of a picture in the report folder and seven texts under one-character keys from
 * textKey, one per field in fields() order, which matches kEnglishTexts. The constructor's order
 * matters: the form is built, scaled and given its texts before setUpList, because setUpList
 * already selects an entry and so calls loadTemplate. A chosen logo is copied into the folder at
 * once, but the template file changes only when Save is pressed.
 */
#include "WordEditDialog.h"
#include "DebugLog.h"
#include "ui_WordEditDialog.h"

#include "ErrorBox.h"
#include "Globals.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TemplateFiles.h"
#include "XlsLineEdit.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

namespace {

// One text per field of fields(), in the same order; shown for the default template under language
// 1 and written into new templates then.
const QStringList kEnglishTexts{QStringLiteral("Tilte:"),    QStringLiteral("Subtilte:"), QStringLiteral("Corporate:"),
                                QStringLiteral("Product:"),  QStringLiteral("Operator:"), QStringLiteral("Date:"),
                                QStringLiteral("Summarize:")};
constexpr int kLogoHeight = 50;

QString textKey(int k)
{
    // The key is the single character whose code is k, for k from 0 to 6.
    return QString(QChar(k));
}

// The picture file at height 50, aspect kept; null with the reason when it can't be read.
QPixmap logoPicture(const QString& file, QString* reason = nullptr)
{
    return QPixmap::fromImage(readPictureFile(file, QSize(0, kLogoHeight), reason));
}

} // namespace

WordEditDialog::WordEditDialog(QWidget* parent)
    : TemplateEditor(parent)
    , ui(new Ui::WordEditDialog)
{
    ui->setupUi(this);
    scaleUi();
    initTexts();
    connect(ui->btnSave, &QToolButton::clicked, this, &WordEditDialog::btnSaveClick);
    connect(ui->btnLogo, &QPushButton::clicked, this, &WordEditDialog::btnLogoClick);
    setUpList(templatefiles::reportFolder(), ui->scrollAreaList, ui->widget_grid, ui->btnAddTemplate,
              ui->btnSubTemplate, ui->btnReName, ui->btnSave);
    ui->btnLogo->setFocusPolicy(Qt::NoFocus);
    QTimer::singleShot(100, this, &WordEditDialog::oneSecondDelay);
}

WordEditDialog::~WordEditDialog()
{
    delete ui;
}

void WordEditDialog::scaleUi()
{
    QWidget* bar = ui->widget_btn;
    // Sizes scale by g_nResolutionType tenths: a 40-pixel bar with g_nResolutionType 15 becomes 60
    // pixels; these heights are truncated, the geometries below rounded.
    bar->setMinimumHeight(int(float(bar->minimumHeight() * g_nResolutionType) * 0.1f));
    bar->setMaximumHeight(int(float(bar->maximumHeight() * g_nResolutionType) * 0.1f));
    // Every child of the report page, at any depth, is scaled within its own parent's coordinates.
    for (QWidget* w : ui->widget_word->findChildren<QWidget*>()) {
        const QRect g = w->geometry();
        w->setGeometry(qRound(float(g.x() * g_nResolutionType) * 0.1f), qRound(float(g.y() * g_nResolutionType) * 0.1f),
                       qRound(float(g.width() * g_nResolutionType) * 0.1f),
                       qRound(float(g.height() * g_nResolutionType) * 0.1f));
    }
}

void WordEditDialog::initTexts()
{
    const auto add = [this](QWidget* w, const char* zh, const char* en, const char* tw) {
        // Each row is keyed by object name and holds its texts in the order textFor indexes them:
        // 0, 1, 2.
        m_mapText.insert(w->objectName(), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add(ui->btnAddTemplate, "添加模板", "Add Template", "添加模板");
    add(ui->btnSubTemplate, "删除模板", "Del Template", "刪除模板");
    add(ui->btnReName, "重命名模板", "Rename Template", "重命名模板");
    add(ui->btnSave, "保存模板", "Save Template", "保存模板");
    add(ui->btnLogo, "更换", "repace", "更換");
    add(ui->lineEdit_7, "图 像 测 量 信 息", "Image Measurement Result", "圖 像 測 量 信 息");
    // Only these six widgets get texts here; the others keep the form's.
    for (QToolButton* b : {ui->btnAddTemplate, ui->btnSubTemplate, ui->btnReName, ui->btnSave})
        b->setText(textFor(m_mapText.value(b->objectName())));
    ui->btnLogo->setText(textFor(m_mapText.value(ui->btnLogo->objectName())));
    ui->lineEdit_7->setText(textFor(m_mapText.value(ui->lineEdit_7->objectName())));
}

QList<QLineEdit*> WordEditDialog::fields() const
{
    return {ui->lineEdit_1, ui->lineEdit_2, ui->lineEdit_3, ui->lineEdit_4,
            ui->lineEdit_5, ui->lineEdit_6, ui->lineEdit_8};
}

void WordEditDialog::oneSecondDelay()
{
    // Runs once, 100 ms after construction, fitting the report page to the scroll area's contents
    // at their size by then.
    ui->widget_word->resize(ui->scrollAreaWidgetContents->size());
}

void WordEditDialog::loadTemplate(const QString& name)
{
    // A missing file or key reads as an empty text.
    QMap<int, QVariant> values;
    const QString path = templatefiles::templateFile(folder(), name);
    // An unusable name gives an empty path, and then the logo and every field read as empty.
    if (!path.isEmpty()) {
        const SettingsFile file(path);
        // Key -1 holds the logo, keys 0 to 6 the texts.
        values.insert(-1, file.value(QStringLiteral("Logo")));
        for (int k = 0; k < kEnglishTexts.size(); ++k)
            values.insert(k, file.value(textKey(k)));
    }
    const auto text = [&values](int k) {
        const QVariant v = values.value(k);
        // A value that is not a string, such as a list, reads as empty.
        return v.type() == QVariant::String ? v.toString() : QString();
    };

    m_strLogo = text(-1);
    // Only a bare file name is accepted, so the logo is always looked up inside the report folder.
    if (!m_strLogo.isEmpty() && !isPlainFileName(m_strLogo)) {
        qWarning() << "[Export] report logo refused:" << m_strLogo;
        m_strLogo.clear();
    }
    showLogo();

    const QList<QLineEdit*> edits = fields();
    // The default template under language 1 shows the English texts instead of what its file
    // holds.
    const bool english = name == templatefiles::kDefaultName && MessagePassing::instance()->language() == 1;
    for (int k = 0; k < edits.size(); ++k)
        edits.at(k)->setText(english ? kEnglishTexts.at(k) : text(k));
}

void WordEditDialog::showLogo()
{
    const QPixmap picture = m_strLogo.isEmpty() ? QPixmap() : logoPicture(folder() + QLatin1Char('/') + m_strLogo);
    // Cleared first so a template without a logo does not keep the previous template's picture.
    ui->labLogo->clear();
    if (!picture.isNull())
        ui->labLogo->setPixmap(picture);
}

void WordEditDialog::btnLogoClick()
{
    QFileDialog dialog(this, QStringLiteral("打开"), folder(), QStringLiteral("图片文件(*.jpg *.png *.bmp *.tiff)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().first();
    QString why;
    // The picture is read before anything is copied, so an unreadable file leaves the folder and
    // the logo unchanged.
    if (logoPicture(chosen, &why).isNull()) {
        showReadFailedBox(this, chosen, why);
        return;
    }
    const QString suffix = QFileInfo(chosen).suffix();
    const QString dotSuffix = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QDir().mkpath(folder());
    // The copy's name comes from uniqueFileName on the stem Logo in the report folder, with the
    // chosen file's suffix appended.
    const QString target = uniqueFileName(folder() + QStringLiteral("/Logo"), dotSuffix) + dotSuffix;
    if (!copyFileWhole(chosen, target, &why)) {
        showSaveFailedBox(this, target, why);
        return;
    }
    // Only the file name is kept; the template records it when saved.
    m_strLogo = QFileInfo(target).fileName();
    qCDebug(lcZeltora) << m_strLogo;
    showLogo();
}

void WordEditDialog::btnSaveClick()
{
    // A field still being edited commits its text when it loses the focus.
    ui->btnSave->setFocus();
    // The save runs 30 ms later, once the focus change has been handled.
    QTimer::singleShot(30, this, &WordEditDialog::btnSaveDelay);
}

void WordEditDialog::btnSaveDelay()
{
    XlsLineEdit* entry = currentEntry();
    if (!entry)
        return;
    const QString name = entry->text();
    const QString path = templatefiles::templateFile(folder(), name);
    // The default template and unusable names are never written.
    if (name == templatefiles::kDefaultName || path.isEmpty())
        return;
    // Written as a whole and put in place of the old file only once complete.
    SettingsFile file(path);
    // Clearing first drops any key this editor does not write again.
    file.clear();
    file.setValue(QStringLiteral("Logo"), m_strLogo);
    const QList<QLineEdit*> edits = fields();
    for (int k = 0; k < edits.size(); ++k)
        file.setValue(textKey(k), edits.at(k)->text());
    file.sync();
    if (file.status() != QSettings::NoError) {
        qWarning() << "[Export] report template not saved:" << path;
        showSaveFailedBox(this, path, file.writeError());
        return;
    }
    // Shown only after the sync reported no error.
    showMessage(QStringLiteral("Success"), textFor({QStringLiteral("保存成功！"), QStringLiteral("Successfully saved！"),
                                                    QStringLiteral("保存成功！")}));
}

bool WordEditDialog::writeEnglishDefaults(const QString& file, QString* reason)
{
    SettingsFile settings(file);
    // Only the texts are written; the Logo key the copy brought along stays as it was.
    for (int k = 0; k < kEnglishTexts.size(); ++k)
        settings.setValue(textKey(k), kEnglishTexts.at(k));
    settings.sync();
    // status() decides success; writeError only supplies the reason text.
    if (settings.status() == QSettings::NoError)
        return true;
    if (reason)
        *reason = settings.writeError();
    return false;
}

void WordEditDialog::emitClosed()
{
    MessagePassing::instance()->emitWordEditDialogClose();
}

#include "moc_WordEditDialog.cpp"
