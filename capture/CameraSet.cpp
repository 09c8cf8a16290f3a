/*
 * Keeps the still-capture settings: PC or camera-side shots, naming, folder, size, format and time
 * stamp. Each change is written at once to the panel's settings file. Saved values are loaded into
 * the widgets before they are connected, so loading causes no writes. updateForCamera shows or
 * hides rows by camera kind and shrinks the panel by their heights. A scanner code from the hub
 * takes a picture named after the code, reading every capture option from the file at that moment.
 */
#include "CameraSet.h"
#include "ui_CameraSet.h"

#include "BaseCamera.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TextFit.h"

#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>

using namespace CapturePanel;

namespace {

// Order matches the format combo's indexes; tiff is also the fallback in comboImgTypeIndexChanged.
const QStringList kImgTypes{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("tiff")};

// Only these three model names show the size and format rows.
bool isSizeModel(const QString& typeName)
{
    return typeName == QLatin1String("UVCCamera_Q71") || typeName == QLatin1String("UVCCamera_Q73")
           || typeName == QLatin1String("UVCCamera_Q75");
}

} // namespace

CameraSet::CameraSet(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CameraSet)
{
    ui->setupUi(this);
    adaptToResolution();
    setTitleLines(ui->widgetLeft, ui->widgetRight);
    initTexts();

    MessagePassing* hub = MessagePassing::instance();
    {
        // Loaded before the widgets are connected, so loading writes nothing
        // but the folder the hub repairs.
        SettingsFile settings(fileName());
        // With no saved value, shots are taken on the PC side.
        const bool snapPC = readBool(settings, QStringLiteral("isSnapPC"), true);
        ui->rbtnPC->setChecked(snapPC);
        ui->rbtnARM->setChecked(!snapPC);
        m_pPrefixKeeper = setUpNameRows(this,
                                        {ui->rbtnAUTO, ui->rbtnHAND, ui->lineEditAuto, fileName(),
                                         QStringLiteral("img_"), QStringLiteral("20250101000000")},
                                        settings);
        ui->lineEditPath->setText(hub->imgPath(&settings));
        ui->comboBoxSize->setCurrentIndex(readInt(settings, QStringLiteral("imgSize"), 1, 0, 2));
        // The recording panel is not told: it is built after this one and
        // reads its own box.
        setUpScannerBox(ui->checkBoxGun, false, settings, fileName());
    }
    connect(ui->rbtnPC, &QRadioButton::toggled, this, &CameraSet::rbtnPCToggle);
    connectFolderRow(this, ui->btnPath, ui->lineEditPath, fileName(), QStringLiteral("imgPath"));
    connect(ui->comboBoxSize, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraSet::comboSizeIndexChanged);

    connect(hub, &MessagePassing::GunReturnSIGNAL, this, &CameraSet::GunReturnSLOT);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &CameraSet::changeLanguageSLOT);
    changeLanguageSLOT(hub->language());
    connect(ui->comboImgType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraSet::comboImgTypeIndexChanged);

    // The eight colour items must exist before the saved index is applied below; on an empty
    // combo, setCurrentIndex would not select anything.
    fillTimeColors();
    {
        SettingsFile settings(fileName());
        ui->checkBoxTimeSign->setChecked(readBool(settings, QStringLiteral("isTimeSign"), false));
        // The colour table has eight entries: any other index is red.
        ui->comboBoxTimeColor->setCurrentIndex(readInt(settings, QStringLiteral("timeColorIndex"), 0, 0, 7));
        ui->comboBoxTimePos->setCurrentIndex(readInt(settings, QStringLiteral("timePosIndex"), 0, 0, 3));
    }
    connect(ui->checkBoxTimeSign, &QCheckBox::toggled, this, &CameraSet::checkBoxTimeSignToggle);
    connect(ui->comboBoxTimeColor, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraSet::comboBoxTimeColorChanged);
    connect(ui->comboBoxTimePos, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraSet::comboBoxTimePosChanged);
}

CameraSet::~CameraSet()
{
    delete ui;
}

void CameraSet::adaptToResolution()
{
    adaptPanel(this, ui->widgetTitle,
               {ui->widget_0, ui->widget_1, ui->widget_2, ui->widget_4, ui->widget_5, ui->widget_7});
}

void CameraSet::initTexts()
{
    auto add = [this](const char* name, const char* zh, const char* en, const char* tw) {
        m_mapText.insert(QString::fromLatin1(name),
                         {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add("labTitle", "拍摄设置", "Shoot Setting", "拍攝設置");
    add("rbtnPC", "拍摄电脑端图片", "Shoot PC", "拍攝電腦端圖片");
    add("rbtnARM", "拍摄相机端图片", "Shoot Camera", "拍攝相機端圖片");
    add("labPath", "图片存储路径:", "Photo Path:", "圖片存儲路徑:");
    add("labSize", "图片大小", "Size", "圖片大小");
    add("labImgType", "图片格式", "Image Type", "圖片格式");
    add("checkBoxTimeSign", "时间标记", "Time Sign", "時間標記");
    addSharedRowTexts(m_mapText);
}

void CameraSet::fillTimeColors()
{
    m_listTimeColor << QColor(Qt::red) << QColor(Qt::blue) << QColor(Qt::green) << QColor(Qt::yellow)
                    << QColor(Qt::cyan) << QColor(Qt::magenta) << QColor(Qt::black) << QColor(Qt::lightGray);
    QComboBox* combo = ui->comboBoxTimeColor;
    // Each swatch and the icon size take the combo's size as it is now, after adaptToResolution.
    const QSize size = combo->size();
    // Adding the first item changes the current index; the blocker keeps that from being
    // signalled.
    const QSignalBlocker blocker(combo);
    for (const QColor& colour : m_listTimeColor) {
        QPixmap swatch(size);
        swatch.fill(colour);
        combo->addItem(QIcon(swatch), QString());
    }
    combo->setIconSize(size);
}

void CameraSet::updateForCamera()
{
    // The full height is captured on the first call only. Later calls subtract from it, not from
    // an already shrunk height. Example: 400 tall with a 60-high widget_7 and a network camera
    // gives 340.
    if (m_nFullHeight == -1)
        m_nFullHeight = height();
    int newHeight = m_nFullHeight;
    // Row heights as laid out in the panel, shown or not yet.
    layout()->activate();
    ui->widgetContent->layout()->activate();

    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* camera = hub->camera();
    const QString typeName = camera ? camera->typeName() : QString();
    // No camera and a non-network camera get the same rows.
    if (!camera) {
        ui->widget_0->hide();
        ui->widget_7->show();
    } else if (camera->isNetCamera()) {
        ui->widget_0->show();
        ui->widget_7->hide();
        newHeight -= ui->widget_7->height();
    } else {
        ui->widget_0->hide();
        ui->widget_7->show();
    }

    if (camera && isSizeModel(typeName)) {
        ui->widget_4->show();
        ui->widgetSize->show();
        SettingsFile settings(fileName());
        const int index = kImgTypes.indexOf(readText(settings, QStringLiteral("ImgType"), QStringLiteral("jpg")));
        // A saved format that is not in the list leaves the combo and the hub's format as they
        // were.
        if (index >= 0) {
            const QSignalBlocker blocker(ui->comboImgType);
            ui->comboImgType->setCurrentIndex(index);
            hub->m_strImgType = kImgTypes.at(index);
        }
    } else {
        ui->widget_4->hide();
        ui->widgetSize->hide();
        newHeight -= ui->widget_4->height() + ui->widgetSize->height();
        // Other models always use jpg. The saved format is not overwritten, so it comes back when
        // a size model is chosen.
        hub->m_strImgType = QStringLiteral("jpg");
    }
    resize(width(), newHeight);
}

void CameraSet::rbtnPCToggle(bool on)
{
    writeSetting(fileName(), QStringLiteral("isSnapPC"), on);
}

void CameraSet::comboSizeIndexChanged(int index)
{
    writeSetting(fileName(), QStringLiteral("imgSize"), index);
}

void CameraSet::comboImgTypeIndexChanged(int index)
{
    // Indexes 0 to 2 give jpg, png or bmp; any other index, including -1, gives tiff.
    const QString type = index >= 0 && index < 3 ? kImgTypes.at(index) : kImgTypes.at(3);
    writeSetting(fileName(), QStringLiteral("ImgType"), type);
    MessagePassing::instance()->m_strImgType = type;
}

void CameraSet::checkBoxTimeSignToggle(bool on)
{
    writeSetting(fileName(), QStringLiteral("isTimeSign"), on);
}

void CameraSet::comboBoxTimeColorChanged(int index)
{
    writeSetting(fileName(), QStringLiteral("timeColorIndex"), index);
}

void CameraSet::comboBoxTimePosChanged(int index)
{
    writeSetting(fileName(), QStringLiteral("timePosIndex"), index);
}

void CameraSet::changeLanguageSLOT(int language)
{
    applyTexts(this, m_mapText, language);
    QComboBox* corners = ui->comboBoxTimePos;
    const QSignalBlocker blocker(corners);
    // The index is read before clearing and restored afterwards. On the first call the combo is
    // still empty, so -1 becomes 0.
    int index = corners->currentIndex();
    corners->clear();
    // English gets English corner names; both Chinese variants share the simplified labels.
    if (languageIndex(language) == 1)
        corners->addItems({QStringLiteral("Left Up"), QStringLiteral("Left Down"), QStringLiteral("Right Up"),
                           QStringLiteral("Right Down")});
    else
        corners->addItems({QStringLiteral("左上"), QStringLiteral("左下"), QStringLiteral("右上"), QStringLiteral("右下")});
    if (index < 0 || index > 3)
        index = 0;
    corners->setCurrentIndex(index);
    TextFit::fitTexts(this);
}

void CameraSet::GunReturnSLOT(QString code)
{
    MessagePassing* hub = MessagePassing::instance();
    // Codes come whether or not a camera is open: without one there is
    // nothing to take, and no name is used up.
    BaseCamera* camera = hub->camera();
    if (!camera)
        return;
    SettingsFile settings(fileName());
    const QString folder = hub->imgPath(&settings);
    // Built from the folder, the code and the current format's extension; the field below shows
    // only the part after the last slash.
    const QString name = uniqueFileName(folder + QLatin1Char('/') + code, QLatin1Char('.') + hub->m_strImgType);
    ui->lineEditGun->setText(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
    // The shown name is cleared again after kGunClearMs.
    QTimer::singleShot(kGunClearMs, Qt::PreciseTimer, this, &CameraSet::GunReturnDelay);

    const bool snapPC = readBool(settings, QStringLiteral("isSnapPC"), true);
    const bool timeSign = readBool(settings, QStringLiteral("isTimeSign"), false);
    const int colour = readInt(settings, QStringLiteral("timeColorIndex"), 0, 0, 7);
    const int corner = readInt(settings, QStringLiteral("timePosIndex"), 0, 0, 3);
    const int size = readInt(settings, QStringLiteral("imgSize"), 1, 0, 2);

    hub->emitAddIconCamera();
    // PC-side maps to mode 0 and camera-side to 1. The colour index picks from the eight-entry
    // list, so it must stay between 0 and 7.
    camera->snap(name, snapPC ? 0 : 1, true, timeSign, m_listTimeColor.at(colour), corner, size);
}

void CameraSet::GunReturnDelay()
{
    ui->lineEditGun->clear();
}

#include "moc_CameraSet.cpp"
