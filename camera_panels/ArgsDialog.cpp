/*
 * Keeps the names of parameter sets in a settings file and turns the operator's choices into hub
 * signals: New and Save emit emitArgsNew, Load emits emitArgsLoad, and Del emits emitArgsDel with
 * the name. Each edit to the list is written back at once through saveNames. Texts come from
 * three-language tables indexed 0 to 2, and any other language reads as 0. The buttons are wired
 * before the combo box is filled, so the first selection already reaches the current-name label.
 */
#include "ArgsDialog.h"
#include "ui_ArgsDialog.h"

#include "ErrorBox.h"
#include "Globals.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TextFit.h"

#include <QDebug>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace {

const char* const kListFile = "./ArgsDialog.ini";

// Clamps the hub's language so pick never indexes past its three texts.
int language()
{
    const int language = MessagePassing::instance()->language();
    return language >= 0 && language <= 2 ? language : 0;
}

QString pick(const char* zh, const char* en, const char* tw)
{
    const char* texts[] = {zh, en, tw};
    return QString::fromUtf8(texts[language()]);
}

// The dialog's own refusals: an information box titled "Error", OK only.
void refuse(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

ArgsDialog::ArgsDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::ArgsDialog)
{
    ui->setupUi(this);
    // A title bar with a close button alone.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("参数设置"));
    // Must run before changeLanguageSLOT below, which reads every key with at(language) and would
    // call it on empty lists otherwise.
    initTexts();
    scaleToScreen();

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &ArgsDialog::changeLanguageSLOT);
    // Applied once now with the current language, since the signal only brings later changes.
    changeLanguageSLOT(hub->language());

    connect(ui->btnNew, &QPushButton::clicked, this, &ArgsDialog::btnNewClicked);
    connect(ui->btnDel, &QPushButton::clicked, this, &ArgsDialog::btnDelClicked);
    connect(ui->comboBoxName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ArgsDialog::comboBoxNameChanged);
    connect(ui->btnSave, &QPushButton::clicked, this, &ArgsDialog::btnSaveClicked);
    connect(ui->btnLoad, &QPushButton::clicked, this, &ArgsDialog::btnLoadClicked);

    // The connections above are already in place, so the first item added here fires
    // currentIndexChanged and fills labCurCombo.
    loadNames();
    updateButtons();
}

ArgsDialog::~ArgsDialog()
{
    delete ui;
}

void ArgsDialog::initTexts()
{
    const auto add = [this](const char* key, const char* zh, const char* en, const char* tw) {
        m_mapText.insert(QString::fromLatin1(key), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add("labName", "名称", "Name", "名稱");
    add("labCurName", "当前参数", "Current Args", "當前參數");
    add("btnNew", "新建", "New", "新建");
    add("btnDel", "删除", "Del", "刪除");
    add("btnSave", "保存", "Save", "保存");
    add("btnLoad", "加载", "Load", "加載");
    add("title", "参数设置", "Args Setting", "參數設置");
}

void ArgsDialog::scaleToScreen()
{
    // With g_nResolutionType 15 the factor is 1.5, so a 400 x 300 dialog becomes 600 x 450, and
    // each child's position and size grow alike.
    const float factor = g_nResolutionType * 0.1f;
    resize(int(width() * factor), int(height() * factor));
    for (QWidget* w : ui->widget->findChildren<QWidget*>()) {
        const QRect g = w->geometry();
        w->setGeometry(qRound(g.x() * factor), qRound(g.y() * factor), qRound(g.width() * factor),
                       qRound(g.height() * factor));
    }
}

void ArgsDialog::changeLanguageSLOT(int language)
{
    // Falls back to 0 like language(), because each text list holds exactly three entries.
    if (language < 0 || language > 2)
        language = 0;
    ui->labName->setText(m_mapText.value(QStringLiteral("labName")).at(language));
    ui->labCurName->setText(m_mapText.value(QStringLiteral("labCurName")).at(language));
    ui->btnNew->setText(m_mapText.value(QStringLiteral("btnNew")).at(language));
    ui->btnDel->setText(m_mapText.value(QStringLiteral("btnDel")).at(language));
    ui->btnSave->setText(m_mapText.value(QStringLiteral("btnSave")).at(language));
    ui->btnLoad->setText(m_mapText.value(QStringLiteral("btnLoad")).at(language));
    setWindowTitle(m_mapText.value(QStringLiteral("title")).at(language));
    TextFit::fitTexts(this);
}

void ArgsDialog::loadNames()
{
    SettingsFile settings(QString::fromLatin1(kListFile));
    const QVariant value = settings.value(QStringLiteral("List"));
    // One name alone is stored as a plain text, not a list.
    const QStringList stored =
        value.type() == QVariant::StringList ? value.toStringList() : QStringList(value.toString());
    QStringList names;
    for (const QString& name : stored) {
        // Drops duplicates and anything isPlainFileName rejects, so every listed name can later
        // serve as a file name; only non-empty rejects are logged.
        if (!isPlainFileName(name) || names.contains(name)) {
            if (!name.isEmpty())
                qWarning() << "[Args] skipped the listed name" << name;
            continue;
        }
        names << name;
    }
    ui->comboBoxName->addItems(names);
}

void ArgsDialog::saveNames()
{
    QStringList names;
    for (int i = 0; i < ui->comboBoxName->count(); ++i)
        names << ui->comboBoxName->itemText(i);
    SettingsFile settings(QString::fromLatin1(kListFile));
    settings.setValue(QStringLiteral("List"), names);
    settings.sync();
    // sync writes first, so status reflects the actual write; the box names the list file by its
    // absolute path.
    if (settings.status() != QSettings::NoError)
        showSaveFailedBox(nullptr, QFileInfo(QString::fromLatin1(kListFile)).absoluteFilePath(), settings.writeError());
}

void ArgsDialog::updateButtons()
{
    const bool any = ui->comboBoxName->count() > 0;
    ui->btnDel->setEnabled(any);
    ui->btnSave->setEnabled(any);
    ui->btnLoad->setEnabled(any);
}

void ArgsDialog::comboBoxNameChanged(int /*index*/)
{
    ui->labCurCombo->setText(ui->comboBoxName->currentText());
}

void ArgsDialog::btnNewClicked()
{
    bool ok = false;
    // Cancel leaves ok false and the list untouched; an accepted empty text is refused separately
    // below.
    const QString name =
        QInputDialog::getText(nullptr, QString(), pick("请输入文件名称：", "Please input file Name：", "請輸入文件名稱："),
                              QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    if (name.isEmpty()) {
        refuse(pick("名字不能为空！", "The name cannot be empty!", "名字不能為空！"));
        return;
    }
    // The name becomes a file name in the working folder.
    if (!isPlainFileName(name)) {
        showErrorBox(nullptr, pick("名字不能作为文件名！", "The name cannot be used as a file name!", "名字不能作為文件名！"));
        return;
    }
    for (int i = 0; i < ui->comboBoxName->count(); ++i) {
        if (ui->comboBoxName->itemText(i) == name) {
            refuse(pick("名字已存在，请重新命名！", "The name already exists,please rename it!", "名字已存在，請重新命名！"));
            return;
        }
    }
    // The new name goes last and is selected, which updates labCurCombo through the index signal.
    ui->comboBoxName->addItem(name);
    ui->comboBoxName->setCurrentIndex(ui->comboBoxName->count() - 1);
    updateButtons();
    saveNames();
    // The sets are saved on this signal, here under the new name.
    MessagePassing::instance()->emitArgsNew(name);
}

void ArgsDialog::btnDelClicked()
{
    if (ui->comboBoxName->count() == 0)
        return;
    // Captured before removeItem, which changes currentText.
    const QString name = ui->comboBoxName->currentText();
    ui->comboBoxName->removeItem(ui->comboBoxName->currentIndex());
    // With names left, the last one becomes current; with none, currentText is empty and the label
    // clears.
    if (ui->comboBoxName->count() > 0)
        ui->comboBoxName->setCurrentIndex(ui->comboBoxName->count() - 1);
    ui->labCurCombo->setText(ui->comboBoxName->currentText());
    updateButtons();
    saveNames();
    MessagePassing::instance()->emitArgsDel(name);
}

void ArgsDialog::btnSaveClicked()
{
    // Reuses emitArgsNew, so the set is saved again under the selected name.
    if (ui->comboBoxName->count() > 0)
        MessagePassing::instance()->emitArgsNew(ui->comboBoxName->currentText());
}

void ArgsDialog::btnLoadClicked()
{
    // The guard mirrors updateButtons, which disables Load while the list is empty.
    if (ui->comboBoxName->count() > 0)
        MessagePassing::instance()->emitArgsLoad(ui->comboBoxName->currentText());
}

#include "moc_ArgsDialog.cpp"
