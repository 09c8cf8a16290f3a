/*
 * Tests CameraSet, the snapshot settings panel, against a CallLogCamera that records each call it
 * receives with its arguments. newPanel parents the panel to a 600x900 area widget owned by
 * m_area, as in the program. cleanup resets that area, which deletes the panel, before the hub
 * drops the camera and the test deletes it. Settings are judged from the CameraSet.ini text
 * through kit::iniValue, so what is asserted is what was written, not what the widgets hold.
 * Barcode tests type keys into the hub with scan and let the hub deliver the code; the resulting
 * snap call is then read back from the camera's log.
 */
#include "CameraSet.h"

#include "AppFolder.h"
#include "CallLogCamera.h"
#include "DueChecks.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "PanelTestKit.h"
#include "TestDataFolder.h"
#include "VideoSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The snapshot settings panel on a camera that logs its calls: form and
// texts, the settings file, the rows per camera, and barcode naming through
// the hub's own scanner path.
class TestCameraSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formScalesWithTheSizeIndex_data();
    void formScalesWithTheSizeIndex();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void languageKeepsTheCorner();
    void defaultsWithoutAFile();
    void storedAndHandEditedValues_data();
    void storedAndHandEditedValues();
    void everyChangeIsWrittenAtOnce_data();
    void everyChangeIsWrittenAtOnce();
    void prefixOnFocusOut_data();
    void prefixOnFocusOut();
    void folderChooser();
    void rowsFollowTheCamera_data();
    void rowsFollowTheCamera();
    void scannerBoxesExcludeEachOther();
    void scannedCodesNameSnapshots();
    void scannedNameClearsAfterTwoSeconds();
    void scanWithoutCameraDoesNothing();

private:
    CameraSet* newPanel();
    // Looks up a child by object name and type. When nothing matches, it warns with the name, so a
    // failing test shows which lookup failed.
    template<typename T>
    T* child(const char* name) const
    {
        T* w = m_panel->findChild<T*>(QLatin1String(name));
        if (!w)
            qWarning() << "no" << name;
        return w;
    }
    // Path of the panel's settings file in the data folder.
    QString ini() const { return m_data->file(QStringLiteral("CameraSet.ini")); }
    void scan(const QString& code);

    std::unique_ptr<TestDataFolder> m_data;
    MessagePassing* m_hub = nullptr;
    // Owned by the test: created in init and deleted in cleanup after the hub has dropped it.
    CallLogCamera* m_camera = nullptr;
    // The side-panel area the panel lives in, as in the program.
    std::unique_ptr<QWidget> m_area;
    // Owned by m_area through its Qt parent. This is only a plain pointer, nulled in cleanup when
    // the area goes.
    CameraSet* m_panel = nullptr;
};

void TestCameraSet::init()
{
    m_data = std::make_unique<TestDataFolder>();
    QVERIFY(QDir().mkpath(QStringLiteral("Export")));
    m_hub = MessagePassing::instance();
    g_nResolutionType = 10;
    m_hub->setLanguage(1);
    // Gun mode 0: neither panel holds the scanner. 1 is this panel and 2 the video panel, as
    // scannerBoxesExcludeEachOther shows.
    m_hub->setGunMode(0);
    // The hub's image type starts as jpg; the scans and rowsFollowTheCamera change it.
    m_hub->m_strImgType = QStringLiteral("jpg");
    m_camera = new CallLogCamera;
    m_hub->setCamera(m_camera);
}

void TestCameraSet::cleanup()
{
    // Deleting the area deletes the panel with it.
    m_area.reset();
    m_panel = nullptr;
    m_hub->setCamera(nullptr);
    delete m_camera;
    m_camera = nullptr;
    // The gun mode lives in the hub, so it is reset for the next test.
    m_hub->setGunMode(0);
    m_data.reset();
}

CameraSet* TestCameraSet::newPanel()
{
    m_area = std::make_unique<QWidget>();
    m_area->resize(600, 900);
    m_panel = new CameraSet(m_area.get());
    // Showing the area shows the panel as part of it.
    m_area->show();
    return m_panel;
}

void TestCameraSet::scan(const QString& code)
{
    // As the scanner types it: keys, then the hub's delivery.
    for (const QChar c : code)
        m_hub->appendGunKey(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_0 + (c.unicode() - '0'));
    // The code reaches the panel only on this delivery, after all its keys.
    m_hub->deliverGunCode();
}

void TestCameraSet::formScalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("title");
    // The panel is 27.4 by 28.5 per index unit, truncated: 14 gives 383.6 -> 383 by 399. Rows are
    // 3 per unit, edits 2.4 per unit (33.6 -> 33) and the title 4 per unit.
    QTest::newRow("10") << 10 << QSize(274, 285) << 30 << 24 << 40;
    QTest::newRow("14 truncates") << 14 << QSize(383, 399) << 42 << 33 << 56;
    QTest::newRow("18 truncates") << 18 << QSize(493, 513) << 54 << 43 << 72;
    QTest::newRow("20") << 20 << QSize(548, 570) << 60 << 48 << 80;
}

void TestCameraSet::formScalesWithTheSizeIndex()
{
    QFETCH(int, index);
    QFETCH(QSize, panel);
    QFETCH(int, row);
    QFETCH(int, edit);
    QFETCH(int, title);
    g_nResolutionType = index;
    newPanel();
    QCOMPARE(m_panel->size(), panel);
    QCOMPARE(m_panel->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(child<QWidget>("widgetTitle")->maximumHeight(), title);
    for (const char* name : {"widget_0", "widget_1", "widget_2", "widget_4", "widget_5", "widget_7"})
        QCOMPARE(child<QWidget>(name)->minimumHeight(), row);
    for (const char* name : {"lineEditAuto", "lineEditPath", "lineEditGun", "comboBoxSize", "comboImgType",
                             "comboBoxTimeColor", "comboBoxTimePos", "btnPath"})
        QVERIFY2(child<QWidget>(name)->minimumHeight() == edit, name);
    // Row widget_1 is inset by the index itself on the left and right.
    QCOMPARE(child<QWidget>("widget_1")->layout()->contentsMargins(), QMargins(index, 0, index, 0));
    QVERIFY(child<QRadioButton>("rbtnPC")->styleSheet().contains(QStringLiteral("radio_on.png")));
    QCOMPARE(child<QLineEdit>("lineEditPath")->styleSheet(), m_hub->lineEditStyle());
    QCOMPARE(child<QWidget>("widgetLeft")->styleSheet(),
             QStringLiteral("QWidget{background:url(:/res/MeasureForm/line.png);}"));
    // The scanned-name field is read-only; only the panel fills it.
    QVERIFY(child<QLineEdit>("lineEditGun")->isReadOnly());
}

void TestCameraSet::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // in the order of kNames below
    QTest::addColumn<QStringList>("corners");
    const QStringList zhCorners{"左上", "左下", "右上", "右下"};
    QTest::newRow("Simplified Chinese")
        << 0
        << QStringList{"拍摄设置", "拍摄电脑端图片", "拍摄相机端图片", "自动命名", "手动命名", "图片存储路径:",
                       "选择", "图片大小", "图片格式", "扫码枪模式", "时间标记"}
        << zhCorners;
    QTest::newRow("English") << 1
                             << QStringList{"Shoot Setting", "Shoot PC", "Shoot Camera", "Auto", "Manual",
                                            "Photo Path:", "Select", "Size", "Image Type", "Gun Mode", "Time Sign"}
                             << QStringList{"Left Up", "Left Down", "Right Up", "Right Down"};
    QTest::newRow("Traditional Chinese")
        << 2
        << QStringList{"拍攝設置", "拍攝電腦端圖片", "拍攝相機端圖片", "自動命名", "手動命名", "圖片存儲路徑:",
                       "選擇", "圖片大小", "圖片格式", "掃碼槍模式", "時間標記"}
        << zhCorners;
    // Index 5 is out of range and gets the Simplified Chinese texts.
    QTest::newRow("out of range reads as Simplified Chinese")
        << 5
        << QStringList{"拍摄设置", "拍摄电脑端图片", "拍摄相机端图片", "自动命名", "手动命名", "图片存储路径:",
                       "选择", "图片大小", "图片格式", "扫码枪模式", "时间标记"}
        << zhCorners;
}

void TestCameraSet::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, corners);
    static const char* const kNames[] = {"labTitle", "rbtnPC",  "rbtnARM",    "rbtnAUTO",    "rbtnHAND",        "labPath",
                                         "btnPath",  "labSize", "labImgType", "checkBoxGun", "checkBoxTimeSign"};
    // At construction and on a change alike.
    for (bool atConstruction : {true, false}) {
        // The first pass builds in the target language. The second builds in (language + 1) % 3
        // and then switches, e.g. 5 builds in 0 and then switches to 5.
        m_hub->setLanguage(atConstruction ? language : (language + 1) % 3);
        // newPanel replaces m_area, which deletes the first pass's panel.
        newPanel();
        if (!atConstruction)
            m_hub->setLanguage(language);
        for (int i = 0; i < int(std::size(kNames)); ++i) {
            QWidget* w = child<QWidget>(kNames[i]);
            const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                          : qobject_cast<QAbstractButton*>(w)->text();
            QCOMPARE(text, texts.at(i));
        }
        auto* combo = child<QComboBox>("comboBoxTimePos");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, corners);
        auto* sizes = child<QComboBox>("comboBoxSize");
        // The size and type entries are the same in every language.
        QCOMPARE(sizes->itemText(1), QStringLiteral("8M"));
        QCOMPARE(child<QComboBox>("comboImgType")->itemText(3), QStringLiteral("TIFF"));
    }
}

void TestCameraSet::languageKeepsTheCorner()
{
    newPanel();
    auto* corners = child<QComboBox>("comboBoxTimePos");
    // Setting the index in code, without a click, already writes the file.
    corners->setCurrentIndex(3);
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("timePosIndex")), QStringLiteral("3"));
    // Re-texting the corner list must keep index 3 and must write nothing new.
    for (int language : {0, 2, 1}) {
        m_hub->setLanguage(language);
        QCOMPARE(corners->currentIndex(), 3);
    }
    QCOMPARE(corners->currentText(), QStringLiteral("Right Down"));
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("timePosIndex")), QStringLiteral("3"));
}

void TestCameraSet::defaultsWithoutAFile()
{
    newPanel();
    QVERIFY(child<QRadioButton>("rbtnPC")->isChecked());
    QVERIFY(!child<QRadioButton>("rbtnARM")->isChecked());
    QVERIFY(child<QRadioButton>("rbtnAUTO")->isChecked());
    QVERIFY(child<QLineEdit>("lineEditAuto")->isEnabled());
    QCOMPARE(child<QLineEdit>("lineEditAuto")->text(), QStringLiteral("img_"));
    // With no settings file the folder is Export/Image under the app folder, and it exists once
    // the panel has loaded.
    const QString folder = appFolder() + QStringLiteral("/Export/Image");
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(child<QComboBox>("comboBoxSize")->currentText(), QStringLiteral("8M"));
    QCOMPARE(child<QComboBox>("comboImgType")->currentText(), QStringLiteral("JPG"));
    QVERIFY(!child<QCheckBox>("checkBoxGun")->isChecked());
    QCOMPARE(m_hub->gunMode(), 0);
    QVERIFY(!child<QCheckBox>("checkBoxTimeSign")->isChecked());
    auto* colours = child<QComboBox>("comboBoxTimeColor");
    QCOMPARE(colours->count(), 8);
    QCOMPARE(colours->currentIndex(), 0);
    // The colour swatches fill the combo: the icon size equals the combo's size.
    QCOMPARE(colours->iconSize(), colours->size());
    const QList<QColor> expected{Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::cyan, Qt::magenta, Qt::black, Qt::lightGray};
    for (int i = 0; i < 8; ++i) {
        QVERIFY(colours->itemText(i).isEmpty());
        const QImage swatch = colours->itemIcon(i).pixmap(colours->iconSize()).toImage();
        // Items have no text, so each one is identified by the centre pixel of its icon.
        QCOMPARE(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), expected.at(i));
    }
    QCOMPARE(child<QComboBox>("comboBoxTimePos")->currentIndex(), 0);
    // Loading wrote only the folder the hub filled in.
    QCOMPARE(QSettings(ini(), QSettings::IniFormat).allKeys(), QStringList{QStringLiteral("imgPath")});
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("imgPath")), folder);
}

void TestCameraSet::storedAndHandEditedValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("snapPC");
    QTest::addColumn<bool>("autoName");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("folder"); // relative to the data folder; "default" for the default
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("gun");
    QTest::addColumn<bool>("stamp");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("corner");
    // %D is replaced by the data folder path before the file is written.
    QTest::newRow("stored values")
        << QByteArray("[General]\nisSnapPC=false\nisAutoName=false\nautoNameBegin=shot-\nimgPath=%D/pics\n"
                      "imgSize=2\nisGunMode=true\nisTimeSign=true\ntimeColorIndex=5\ntimePosIndex=3\n")
        << false << false << "shot-" << "pics" << 2 << true << true << 5 << 3;
    // Every unreadable value gives its default. timeColorIndex 9 and timePosIndex -1 fall outside
    // the 8 colours and 4 corners.
    QTest::newRow("junk in every key")
        << QByteArray("[General]\nisSnapPC=maybe\nisAutoName=2\nautoNameBegin=a, b\nimgPath=%D/none\n"
                      "imgSize=big\nisGunMode=yes\nisTimeSign=@Variant(\\0\\0\\0\\x7f)\ntimeColorIndex=9\n"
                      "timePosIndex=-1\n")
        << true << true << "img_" << "default" << 1 << false << false << 0 << 0;
    // An imgPath naming a file rather than a folder gives the default folder. imgSize 99999999999
    // and indexes 8 and 4 are out of range and also give the defaults.
    QTest::newRow("a file where the folder belongs, huge numbers")
        << QByteArray("[General]\nimgPath=%D/CameraSet.ini\nimgSize=99999999999\ntimeColorIndex=8\n"
                      "timePosIndex=4\n")
        << true << true << "img_" << "default" << 1 << false << false << 0 << 0;
}

void TestCameraSet::storedAndHandEditedValues()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, snapPC);
    QFETCH(bool, autoName);
    QFETCH(QString, prefix);
    QFETCH(QString, folder);
    QFETCH(int, size);
    QFETCH(bool, gun);
    QFETCH(bool, stamp);
    QFETCH(int, colour);
    QFETCH(int, corner);
    // pics must exist so the stored folder is accepted; the "none" folder of the second row does
    // not exist.
    QVERIFY(QDir().mkpath(QStringLiteral("pics")));
    QVERIFY(m_data->write(QStringLiteral("CameraSet.ini"), file.replace("%D", m_data->path().toUtf8())));
    newPanel();
    QCOMPARE(child<QRadioButton>("rbtnPC")->isChecked(), snapPC);
    QCOMPARE(child<QRadioButton>("rbtnARM")->isChecked(), !snapPC);
    QCOMPARE(child<QRadioButton>("rbtnAUTO")->isChecked(), autoName);
    QCOMPARE(child<QLineEdit>("lineEditAuto")->isEnabled(), autoName);
    QCOMPARE(child<QLineEdit>("lineEditAuto")->text(), prefix);
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(),
             folder == QLatin1String("default") ? appFolder() + QStringLiteral("/Export/Image") : m_data->file(folder));
    QCOMPARE(child<QComboBox>("comboBoxSize")->currentIndex(), size);
    QCOMPARE(child<QCheckBox>("checkBoxGun")->isChecked(), gun);
    // The stored scanner flag is pushed into the hub on load, as gun mode 1 for this panel.
    QCOMPARE(m_hub->gunMode(), gun ? 1 : 0);
    QCOMPARE(child<QCheckBox>("checkBoxTimeSign")->isChecked(), stamp);
    QCOMPARE(child<QComboBox>("comboBoxTimeColor")->currentIndex(), colour);
    QCOMPARE(child<QComboBox>("comboBoxTimePos")->currentIndex(), corner);
}

void TestCameraSet::everyChangeIsWrittenAtOnce_data()
{
    // An action is a list of steps separated by commas: "name=index" sets a combo's index, and a
    // bare name clicks that button.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("camera side") << "rbtnARM" << "isSnapPC" << "false";
    QTest::newRow("PC side again") << "rbtnARM,rbtnPC" << "isSnapPC" << "true";
    QTest::newRow("manual names") << "rbtnHAND" << "isAutoName" << "false";
    QTest::newRow("32M") << "comboBoxSize=2" << "imgSize" << "2";
    // Choosing a type writes it in lower case and sets the hub's type as well.
    QTest::newRow("PNG") << "comboImgType=1" << "ImgType" << "png";
    QTest::newRow("TIFF") << "comboImgType=3" << "ImgType" << "tiff";
    QTest::newRow("time stamp") << "checkBoxTimeSign" << "isTimeSign" << "true";
    QTest::newRow("yellow") << "comboBoxTimeColor=3" << "timeColorIndex" << "3";
    QTest::newRow("right up") << "comboBoxTimePos=2" << "timePosIndex" << "2";
    QTest::newRow("scanner") << "checkBoxGun" << "isGunMode" << "true";
}

void TestCameraSet::everyChangeIsWrittenAtOnce()
{
    QFETCH(QString, action);
    QFETCH(QString, key);
    QFETCH(QString, value);
    newPanel();
    m_panel->show();
    for (const QString& step : action.split(QLatin1Char(','))) {
        const QString name = step.section(QLatin1Char('='), 0, 0);
        if (step.contains(QLatin1Char('=')))
            child<QComboBox>(qPrintable(name))->setCurrentIndex(step.section(QLatin1Char('='), 1).toInt());
        else
            QTest::mouseClick(child<QAbstractButton>(qPrintable(name)), Qt::LeftButton, {}, QPoint(6, 6));
    }
    QCOMPARE(kit::iniValue(ini(), key), value);
    if (key == QLatin1String("ImgType"))
        QCOMPARE(m_hub->m_strImgType, value);
    if (key == QLatin1String("isAutoName"))
        QVERIFY(!child<QLineEdit>("lineEditAuto")->isEnabled());
}

void TestCameraSet::prefixOnFocusOut_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Typed text is stored and shown exactly as typed, spaces included.
    QTest::newRow("typed") << false << "slide 7_" << "slide 7_" << "slide 7_";
    // An emptied field stores nothing new: the file keeps old_ and the field stays empty.
    QTest::newRow("emptied keeps the stored one") << false << "" << "old_" << "";
    // A prefix containing a folder is refused: the file keeps old_ and the field shows it again.
    QTest::newRow("a folder in it is not kept") << false << "../up_" << "old_" << "old_";
    // With manual naming the field is disabled and focus-out writes nothing, though the text set
    // in code stays.
    QTest::newRow("manual naming stores nothing") << true << "new_" << "old_" << "new_";
}

void TestCameraSet::prefixOnFocusOut()
{
    QFETCH(bool, manual);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // The file supplies old_ and the naming mode before the panel loads.
    QVERIFY(m_data->write(QStringLiteral("CameraSet.ini"),
                          QByteArray("[General]\nautoNameBegin=old_\nisAutoName=") + (manual ? "false" : "true")));
    newPanel();
    auto* edit = child<QLineEdit>("lineEditAuto");
    QCOMPARE(edit->isEnabled(), !manual);
    edit->setText(typed);
    // Focus-out stores the prefix; setText alone does not.
    kit::focusOut(edit);
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("autoNameBegin")), stored);
    QCOMPARE(edit->text(), shown);
}

void TestCameraSet::folderChooser()
{
    newPanel();
    const QString before = child<QLineEdit>("lineEditPath")->text();
    QVERIFY(QDir().mkpath(QStringLiteral("chosen")));
    ModalScript script;
    kit::DialogSeen seen;
    // The first dialog is cancelled, and the test records what it showed.
    kit::answerFileDialog(script, QStringLiteral("<cancel>"), &seen);
    script.arm();
    QTest::mouseClick(child<QToolButton>("btnPath"), Qt::LeftButton);
    QVERIFY(script.done());
    // The dialog asks for a folder, not a file.
    QCOMPARE(seen.fileMode, int(QFileDialog::Directory));
    // Cancelling changes neither the field nor the file.
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), before);
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("imgPath")), before);

    kit::answerFileDialog(script, m_data->file(QStringLiteral("chosen")));
    script.arm();
    QTest::mouseClick(child<QToolButton>("btnPath"), Qt::LeftButton);
    QVERIFY(script.done());
    QCOMPARE(child<QLineEdit>("lineEditPath")->text(), m_data->file(QStringLiteral("chosen")));
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("imgPath")), m_data->file(QStringLiteral("chosen")));
}

void TestCameraSet::rowsFollowTheCamera_data()
{
    QTest::addColumn<QString>("camera"); // "" for none
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("stored"); // ImgType in the file
    QTest::addColumn<bool>("sideRow");
    QTest::addColumn<bool>("stampRow");
    QTest::addColumn<bool>("typeRows");
    QTest::addColumn<QString>("type");  // the hub's image type afterwards
    QTest::addColumn<int>("combo");     // comboImgType afterwards
    // Without a camera the type rows hide and the hub's type becomes jpg.
    QTest::newRow("no camera") << "" << false << "png" << false << true << false << "jpg" << 0;
    QTest::newRow("Q71 takes the stored type") << "UVCCamera_Q71" << false << "png" << false << true << true << "png" << 1;
    QTest::newRow("Q73") << "UVCCamera_Q73" << false << "bmp" << false << true << true << "bmp" << 2;
    QTest::newRow("Q75") << "UVCCamera_Q75" << false << "tiff" << false << true << true << "tiff" << 3;
    // An unknown stored type leaves the hub at the tga set just before building, and the combo at
    // JPG.
    QTest::newRow("Q71 with an unknown type") << "UVCCamera_Q71" << false << "gif" << false << true << true << "tga" << 0;
    // USB models other than Q71, Q73 and Q75 hide the type rows and set the hub to jpg.
    QTest::newRow("another USB model is JPG") << "UVCCamera_Q31" << false << "png" << false << true << false << "jpg" << 0;
    // A network camera shows the side row and hides the time-stamp row.
    QTest::newRow("network camera") << "NetCamera_N41" << true << "png" << true << false << false << "jpg" << 0;
}

void TestCameraSet::rowsFollowTheCamera()
{
    QFETCH(QString, camera);
    QFETCH(bool, net);
    QFETCH(QString, stored);
    QFETCH(bool, sideRow);
    QFETCH(bool, stampRow);
    QFETCH(bool, typeRows);
    QFETCH(QString, type);
    QFETCH(int, combo);
    QVERIFY(m_data->write(QStringLiteral("CameraSet.ini"), "[General]\nImgType=" + stored.toUtf8() + "\n"));
    m_camera->m_strTypeName = camera;
    m_camera->setResult(QStringLiteral("isNetCamera"), net);
    if (camera.isEmpty())
        m_hub->setCamera(nullptr);
    // An unknown stored type leaves the hub's type as it was.
    m_hub->m_strImgType = QStringLiteral("tga");
    newPanel();
    // The height before updateForCamera hides any rows.
    const int full = m_panel->height();
    // The rows as the full panel shows them.
    m_panel->show();
    // Row heights are read only after the area is exposed, once the layouts have given them real
    // heights.
    QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
    QMap<QString, int> heights;
    for (const char* row : {"widget_0", "widget_4", "widget_5", "widget_7", "widgetSize"})
        heights.insert(QLatin1String(row), child<QWidget>(row)->height());
    m_panel->hide();
    m_panel->updateForCamera();
    m_panel->show();
    QCOMPARE(!child<QWidget>("widget_0")->isHidden(), sideRow);
    QCOMPARE(!child<QWidget>("widget_7")->isHidden(), stampRow);
    QCOMPARE(!child<QWidget>("widget_4")->isHidden(), typeRows);
    QCOMPARE(!child<QWidget>("widgetSize")->isHidden(), typeRows);
    QCOMPARE(m_hub->m_strImgType, type);
    QCOMPARE(child<QComboBox>("comboImgType")->currentIndex(), combo);
    // The expected height is the full height less each hidden row's shown height. For example, a
    // network camera loses widget_7, and with its type rows hidden also widget_4 and widgetSize.
    int expected = full;
    if (net)
        expected -= heights.value(QStringLiteral("widget_7"));
    if (!typeRows)
        expected -= heights.value(QStringLiteral("widget_4")) + heights.value(QStringLiteral("widgetSize"));
    QCOMPARE(m_panel->height(), expected);
    // Rules out a zero-height stamp row, which would make the subtraction prove nothing.
    QVERIFY(heights.value(QStringLiteral("widget_7")) >= 30);
    // Nothing was written by adapting.
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("ImgType")), stored);

    // Adapting again keeps to the full height.
    m_panel->updateForCamera();
    QCOMPARE(m_panel->height(), expected);
}

void TestCameraSet::scannerBoxesExcludeEachOther()
{
    newPanel();
    // The video panel shares the hub's gun mode. Checking one panel's box unchecks the other's,
    // and each panel writes its own file.
    VideoSet video;
    auto* snapBox = child<QCheckBox>("checkBoxGun");
    auto* videoBox = video.findChild<QCheckBox*>(QStringLiteral("checkBoxGun"));
    const QString videoIni = m_data->file(QStringLiteral("VideoSet.ini"));

    snapBox->setChecked(true);
    QCOMPARE(m_hub->gunMode(), 1);
    QVERIFY(!videoBox->isChecked());
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("isGunMode")), QStringLiteral("true"));
    QCOMPARE(kit::iniValue(videoIni, QStringLiteral("isGunMode")), QStringLiteral("false"));

    videoBox->setChecked(true);
    QCOMPARE(m_hub->gunMode(), 2);
    QVERIFY(!snapBox->isChecked());
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("isGunMode")), QStringLiteral("false"));
    QCOMPARE(kit::iniValue(videoIni, QStringLiteral("isGunMode")), QStringLiteral("true"));

    snapBox->setChecked(true);
    QCOMPARE(m_hub->gunMode(), 1);
    QVERIFY(!videoBox->isChecked());
    snapBox->setChecked(false);
    // Unchecking the panel that holds the scanner sets mode 0.
    QCOMPARE(m_hub->gunMode(), 0);
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("isGunMode")), QStringLiteral("false"));
}

void TestCameraSet::scannedCodesNameSnapshots()
{
    QVERIFY(QDir().mkpath(QStringLiteral("pics")));
    const QString folder = m_data->file(QStringLiteral("pics"));
    // A123.jpg already exists, so the first snapshot name gets the suffix _001.
    QVERIFY(m_data->write(QStringLiteral("pics/A123.jpg"), "picture"));
    // Camera side, time stamp on, colour index 3, corner index 2 and size index 0.
    QVERIFY(m_data->write(QStringLiteral("CameraSet.ini"),
                          "[General]\nimgPath=" + folder.toUtf8()
                              + "\nisSnapPC=false\nisTimeSign=true\ntimeColorIndex=3\ntimePosIndex=2\nimgSize=0\n"));
    newPanel();
    QSignalSpy busy(m_hub, &MessagePassing::addIconCameraSIGNAL);
    // Writes the hub's busy signal into the camera's log, so the order of busy and snap can be
    // checked.
    connect(m_hub, &MessagePassing::addIconCameraSIGNAL, m_camera, [this] { m_camera->note(QStringLiteral("busy")); });
    child<QCheckBox>("checkBoxGun")->setChecked(true);
    QCOMPARE(m_hub->gunMode(), 1);

    // Lower-case letters are typed as upper-case keys, so the name is A123.
    scan(QStringLiteral("a123"));
    QCOMPARE(m_camera->count(QStringLiteral("snap")), 1);
    const QVariantList args = m_camera->last(QStringLiteral("snap")).args;
    // The name has no extension; the type is passed separately.
    QCOMPARE(args.at(0).toString(), folder + QStringLiteral("/A123_001"));
    QCOMPARE(args.at(1).toInt(), 1);       // camera side
    QCOMPARE(args.at(2).toBool(), true);   // named automatically
    QCOMPARE(args.at(3).toBool(), true);   // stamped
    QCOMPARE(args.at(4).value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(args.at(5).toInt(), 2);
    QCOMPARE(args.at(6).toInt(), 0);
    QCOMPARE(busy.count(), 1);
    // busy is logged before snap.
    QCOMPARE(m_camera->names().filter(QRegularExpression(QStringLiteral("^(busy|snap)$"))),
             (QStringList{QStringLiteral("busy"), QStringLiteral("snap")}));
    QCOMPARE(child<QLineEdit>("lineEditGun")->text(), QStringLiteral("A123_001"));

    // The writer has written the first: the next scan of the same code gets the next name.
    QVERIFY(m_data->write(QStringLiteral("pics/A123_001.jpg"), "picture"));
    scan(QStringLiteral("A123"));
    QCOMPARE(m_camera->last(QStringLiteral("snap")).args.at(0).toString(), folder + QStringLiteral("/A123_002"));
    QCOMPARE(child<QLineEdit>("lineEditGun")->text(), QStringLiteral("A123_002"));

    // The type follows the hub's; a bad colour index in the file is red.
    m_hub->m_strImgType = QStringLiteral("png");
    QVERIFY(m_data->write(QStringLiteral("CameraSet.ini"),
                          "[General]\nimgPath=" + folder.toUtf8() + "\nisGunMode=true\ntimeColorIndex=12\n"));
    scan(QStringLiteral("A123"));
    const QVariantList third = m_camera->last(QStringLiteral("snap")).args;
    // No A123.png exists, so the plain code is the name.
    QCOMPARE(third.at(0).toString(), folder + QStringLiteral("/A123"));
    QCOMPARE(third.at(1).toInt(), 0);
    QCOMPARE(third.at(4).value<QColor>(), QColor(Qt::red));
    QCOMPARE(third.at(6).toInt(), 1);
}

void TestCameraSet::scannedNameClearsAfterTwoSeconds()
{
    newPanel();
    child<QCheckBox>("checkBoxGun")->setChecked(true);
    auto* field = child<QLineEdit>("lineEditGun");
    QElapsedTimer clock;
    clock.start();
    scan(QStringLiteral("C1"));
    QCOMPARE(field->text(), QStringLiteral("C1"));
    // Emptied by the first code's timer, not held back by the second: empty
    // when two seconds from the first scan are due.
    DueChecks due;
    // Checked kGunClearMs from now: the field must be empty by then.
    due.at(QStringLiteral("cleared"), CameraSet::kGunClearMs, [field] { return field->text().isEmpty(); });
    // The second scan, 600 ms later, must not restart the two-second wait.
    QTest::qWait(600);
    scan(QStringLiteral("C2"));
    QCOMPARE(field->text(), QStringLiteral("C2"));
    QTRY_VERIFY_WITH_TIMEOUT(field->text().isEmpty(), 30000);
    const qint64 at = clock.elapsed();
    // The field empties no earlier than kGunClearMs after the first scan, allowing a 5 ms margin.
    QVERIFY2(at >= CameraSet::kGunClearMs - 5, qPrintable(QStringLiteral("%1 ms").arg(at)));
    QTRY_VERIFY_WITH_TIMEOUT(due.allFired(), 30000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(QStringLiteral(", "))));
}

void TestCameraSet::scanWithoutCameraDoesNothing()
{
    newPanel();
    child<QCheckBox>("checkBoxGun")->setChecked(true);
    QSignalSpy busy(m_hub, &MessagePassing::addIconCameraSIGNAL);
    // The camera is removed after the box is checked.
    m_hub->setCamera(nullptr);
    scan(QStringLiteral("B7"));
    QCOMPARE(busy.count(), 0);
    QVERIFY(child<QLineEdit>("lineEditGun")->text().isEmpty());
    // No name was used up.
    m_hub->setCamera(m_camera);
    scan(QStringLiteral("B7"));
    // B7 gets no suffix, and the folder is the default because the file names none.
    QCOMPARE(m_camera->last(QStringLiteral("snap")).args.at(0).toString(),
             appFolder() + QStringLiteral("/Export/Image/B7"));
}

QTEST_MAIN(TestCameraSet)
#include "tst_cameraset.moc"
