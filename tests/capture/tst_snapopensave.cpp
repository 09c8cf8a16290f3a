/*
 * Qt Test suite for the SnapOpenSave strip of four tool buttons (open, save, save as, auto size),
 * which talks to the rest of the program only through the MessagePassing hub. Each test slot runs
 * after init has reset the shared hub and made a fresh data folder, and most build their own shown
 * strip with newStrip. Tests find buttons by object name and click or hover them, then watch hub
 * signals with QSignalSpy. Modal file dialogs are answered by a ModalScript that must be armed
 * before the click that opens the dialog. The last test uses the live window fixture's full window
 * and camera instead of a standalone strip.
 */
#include "SnapOpenSave.h"

#include "AppFolder.h"
#include "FrameForm.h"
#include "Globals.h"
#include "LiveWindow.h"
#include "MessagePassing.h"
#include "PanelTestKit.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QImageReader>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// The order here sets the order of the geometry rows and of the characters in the enabled string
// in saveFollowsTheViewMode: open, save, save as, auto size.
const char* const kButtons[] = {"btnOpen", "btnSave", "btnSaveAs", "btnScaleOK"};
}

// The open and save strip: its form and pictures, hover help, the requests
// it sends through the hub, and the road through the whole window with the
// virtual Q71: open a picture, save it as a new file, save it again.
class TestSnapOpenSave : public QObject
{
    Q_OBJECT

private slots:
    // These fixture calls run once around the whole suite; per-test state is handled in init and
    // cleanup.
    void initTestCase() { m_live.initCase(); }
    void cleanupTestCase() { m_live.cleanupCase(); }
    void init();
    void cleanup();

    void formScalesWithTheSizeIndex_data();
    void formScalesWithTheSizeIndex();
    void everyPictureExists();
    void saveFollowsTheViewMode();
    void hoverHintsFollowTheLanguage_data();
    void hoverHintsFollowTheLanguage();
    void pathSplitsAtTheLastDotOfTheName_data();
    void pathSplitsAtTheLastDotOfTheName();
    void openHandsTheFileToTheHub();
    void saveAndTheHubsAnswer();
    void saveAsChoosesTheNewFile_data();
    void saveAsChoosesTheNewFile();
    void autoSizeAsksTheHub();
    void openSaveAsAndSaveInTheWindow();

private:
    // Buttons are found by object name, so these names are part of what the strip must keep for
    // the tests to work.
    QToolButton* button(const char* name) const { return m_strip->findChild<QToolButton*>(QLatin1String(name)); }
    // Replaces any earlier strip and shows it, so that geometry, Enter and Leave events and
    // mapToGlobal give real values.
    SnapOpenSave* newStrip();

    LiveWindowFixture m_live;
    std::unique_ptr<TestDataFolder> m_data;
    // The hub is a process-wide singleton and is not owned here; every test shares and changes it.
    MessagePassing* m_hub = nullptr;
    std::unique_ptr<SnapOpenSave> m_strip;
};

// The hub outlives each test, so init puts back the size index, language, camera mode and edit
// image that an earlier test may have changed.
void TestSnapOpenSave::init()
{
    m_data = std::make_unique<TestDataFolder>();
    // Created relative to the current directory, which the later dialog and window checks build
    // their paths from.
    QVERIFY(QDir().mkpath(QStringLiteral("Export")));
    m_hub = MessagePassing::instance();
    g_nResolutionType = 10;
    m_hub->setLanguage(1);
    m_hub->setIsCameraMode(true);
    m_hub->setEditImage(QString());
}

void TestSnapOpenSave::cleanup()
{
    // The strip is destroyed first, so it no longer reacts when the hub's mode is reset on the
    // next line.
    m_strip.reset();
    m_hub->setIsCameraMode(true);
    m_data.reset();
}

SnapOpenSave* TestSnapOpenSave::newStrip()
{
    m_strip = std::make_unique<SnapOpenSave>();
    m_strip->show();
    return m_strip.get();
}

void TestSnapOpenSave::formScalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("strip");
    QTest::addColumn<QList<QRect>>("buttons");
    // Sizes scale from index 10 by index/10 and drop the fraction: at 14, 58*1.4=81.2 gives 81,
    // 172*1.4=240.8 gives 240 (not 241), 222*1.4=310.8 gives 310 and 8*1.4=11.2 gives 11; the
    // button side is 5*index.
    QTest::newRow("10") << 10 << QSize(222, 66)
                        << QList<QRect>{{0, 8, 50, 50}, {58, 8, 50, 50}, {116, 8, 50, 50}, {172, 8, 50, 50}};
    QTest::newRow("14 truncates") << 14 << QSize(310, 92)
                                  << QList<QRect>{{0, 11, 70, 70}, {81, 11, 70, 70}, {162, 11, 70, 70}, {240, 11, 70, 70}};
    QTest::newRow("20 at the largest button") << 20 << QSize(444, 132)
                                              << QList<QRect>{{0, 16, 100, 100}, {116, 16, 100, 100}, {232, 16, 100, 100},
                                                              {344, 16, 100, 100}};
}

void TestSnapOpenSave::formScalesWithTheSizeIndex()
{
    QFETCH(int, index);
    QFETCH(QSize, strip);
    QFETCH(QList<QRect>, buttons);
    g_nResolutionType = index;
    newStrip();
    QCOMPARE(m_strip->objectName(), QStringLiteral("SnapOpenSave"));
    QCOMPARE(m_strip->size(), strip);
    for (int i = 0; i < 4; ++i) {
        QToolButton* b = button(kButtons[i]);
        QCOMPARE(b->geometry(), buttons.at(i));
        QVERIFY(b->text().isEmpty());
        QVERIFY(b->autoRaise());
        QCOMPARE(b->iconSize(), buttons.at(i).size());
        QVERIFY(!b->icon().isNull());
        // The icon's first stored size must equal the button width, so the picture made for that
        // index is used rather than a scaled one.
        QCOMPARE(b->icon().availableSizes().value(0).width(), buttons.at(i).width());
    }
}

void TestSnapOpenSave::everyPictureExists()
{
    // Up and down pictures are checked too, though the strip's buttons here do not use them: 6
    // names at 6 indices, 36 resources.
    for (const char* name : {"btnOpen", "btnSave", "btnSaveAs", "btnScaleOK", "btnUp", "btnDown"}) {
        for (int index : {10, 12, 14, 16, 18, 20}) {
            const QString path = QStringLiteral(":/res/SnapOpenSave/%1_%2.png").arg(QLatin1String(name)).arg(index);
            const QImage picture(path);
            QVERIFY2(!picture.isNull(), qPrintable(path));
            // Width 5*index matches the button side in the geometry rows, e.g. 50 at index 10.
            QCOMPARE(picture.width(), 5 * index);
            // A drawn glyph, not an empty square.
            int ink = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    ink += qAlpha(picture.pixel(x, y)) > 128 ? 1 : 0;
            // More than a twentieth of the pixels must be mostly opaque; a 50 by 50 picture needs
            // over 125 such pixels.
            QVERIFY2(ink > picture.width() * picture.height() / 20, qPrintable(path));
        }
    }
}

void TestSnapOpenSave::saveFollowsTheViewMode()
{
    newStrip();
    // Builds one character per button in kButtons order, 1 for enabled.
    auto enabled = [this] {
        QString out;
        for (const char* name : kButtons)
            out += button(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    // In camera mode only Open and Auto Size are enabled; the checks right after each setter show
    // the strip updates within that call.
    QCOMPARE(enabled(), QStringLiteral("1001"));
    m_hub->setIsCameraMode(false);
    QCOMPARE(enabled(), QStringLiteral("1111"));
    m_hub->setIsCameraMode(true);
    QCOMPARE(enabled(), QStringLiteral("1001"));
}

void TestSnapOpenSave::hoverHintsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("zh") << 0 << QStringList{"打开", "保存", "另存为", "窗口自适应"};
    QTest::newRow("en") << 1 << QStringList{"Open", "Save", "Save as", "Auto Size"};
    QTest::newRow("tw") << 2 << QStringList{"打開", "保存", "另存為", "窗口自適應"};
}

void TestSnapOpenSave::hoverHintsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    newStrip();
    // Leaves camera mode so Save and Save as are enabled and receive hover and click events.
    m_hub->setIsCameraMode(false);
    // The language is read at each hover, not at construction.
    m_hub->setLanguage(language);
    QSignalSpy hints(m_hub, &MessagePassing::bewriteTextUpdateSIGNAL);
    for (int i = 0; i < 4; ++i) {
        QToolButton* b = button(kButtons[i]);
        // The hint is anchored at the top centre of the button in global coordinates.
        const QPoint top = b->mapToGlobal(QPoint(b->width() / 2, 0));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(b, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b, &leave);
        // Each Enter and Leave pair must give exactly two hint signals: a shown hint with point
        // and text, then a hidden one with an empty point and text.
        QCOMPARE(hints.size(), 2);
        QCOMPARE(hints.at(0), (QVariantList{true, top, texts.at(i)}));
        QCOMPARE(hints.at(1), (QVariantList{false, QPoint(0, 0), QString()}));
        hints.clear();
        // A click shows it again on release; the button still gets its events.
        QSignalSpy clicked(b, &QToolButton::clicked);
        ModalScript script;
        const bool dialog = i == 0 || i == 2; // Open and Save as ask for a file
        if (dialog) {
            // Without a scripted cancel the modal dialog would block the click from returning.
            kit::answerFileDialog(script, QStringLiteral("<cancel>"));
            script.arm();
        }
        QTest::mouseClick(b, Qt::LeftButton);
        if (dialog)
            QVERIFY(script.done());
        QCOMPARE(clicked.count(), 1);
        // Only the last hint is checked, so extra hints during the click are allowed as long as it
        // ends shown.
        QVERIFY(!hints.isEmpty());
        QCOMPARE(hints.last(), (QVariantList{true, top, texts.at(i)}));
        hints.clear();
    }
}

void TestSnapOpenSave::pathSplitsAtTheLastDotOfTheName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("extension");
    // Only the dot in the last path part counts; a dot in a folder name never starts the
    // extension, and with no dot the extension is empty.
    QTest::newRow("dotted folder") << "D:/a/b.c/photo.png" << "D:/a/b.c/photo" << "png";
    QTest::newRow("two dots in the name") << "/x/plate.v2.tiff" << "/x/plate.v2" << "tiff";
    QTest::newRow("no extension, dotted folder") << "/a/b.c/photo" << "/a/b.c/photo" << "";
    QTest::newRow("no dot at all") << "photo" << "photo" << "";
}

void TestSnapOpenSave::pathSplitsAtTheLastDotOfTheName()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, extension);
    QString b;
    QString e;
    // Static, with both results written through the pointers.
    SnapOpenSave::splitPath(path, &b, &e);
    QCOMPARE(b, base);
    QCOMPARE(e, extension);
}

void TestSnapOpenSave::openHandsTheFileToTheHub()
{
    newStrip();
    // A real file exists so that the second dialog answer names a file that is there.
    QVERIFY(m_data->write(QStringLiteral("Export/Image/a.png"), "png"));
    QSignalSpy edits(m_hub, &MessagePassing::setEditImageSIGNAL);
    ModalScript script;
    kit::DialogSeen seen;
    kit::answerFileDialog(script, QStringLiteral("<cancel>"), &seen);
    script.arm();
    QTest::mouseClick(button("btnOpen"), Qt::LeftButton);
    QVERIFY(script.done());
    // A cancelled Open sends no edit request.
    QCOMPARE(edits.count(), 0);
    QCOMPARE(seen.caption, QStringLiteral("打开"));
    // The dialog starts in Export/Image under the application folder.
    QCOMPARE(seen.directory, appFolder() + QStringLiteral("/Export/Image"));
    QCOMPARE(seen.filters, QStringList{QStringLiteral("图片文件(*.jpg *.png *.bmp *.tiff)")});
    QCOMPARE(seen.acceptMode, int(QFileDialog::AcceptOpen));

    kit::answerFileDialog(script, m_data->file(QStringLiteral("Export/Image/a.png")));
    script.arm();
    QTest::mouseClick(button("btnOpen"), Qt::LeftButton);
    QVERIFY(script.done());
    QCOMPARE(edits.count(), 1);
    // The second click returns the chosen file, which becomes the hub's edit image through one
    // signal.
    QCOMPARE(m_hub->editImage(), m_data->file(QStringLiteral("Export/Image/a.png")));
}

void TestSnapOpenSave::saveAndTheHubsAnswer()
{
    newStrip();
    m_hub->setIsCameraMode(false);
    m_hub->setEditImage(QStringLiteral("/data/b.c/photo.png"));
    QSignalSpy saves(m_hub, &MessagePassing::snapImageModeSIGNAL);
    QSignalSpy edits(m_hub, &MessagePassing::setEditImageSIGNAL);
    QTest::mouseClick(button("btnSave"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    // Save opens no dialog; it splits the current edit image, so /data/b.c/photo.png gives
    // /data/b.c/photo and png, followed by the third argument 5.
    QCOMPARE(saves.at(0), (QVariantList{QStringLiteral("/data/b.c/photo"), QStringLiteral("png"), 5}));
    // The answer reloads the same file in every receiver.
    emit m_hub->imageModeSaveSIGNAL();
    QCOMPARE(edits.count(), 1);
    QCOMPARE(edits.at(0).at(0).toString(), QStringLiteral("/data/b.c/photo.png"));
}

void TestSnapOpenSave::saveAsChoosesTheNewFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    // A typed extension is kept; without one the chosen filter's extension is added, or jpg from
    // the first filter when none is reported; copy.v2 already has a dot, so nothing is added.
    QTest::newRow("with its extension") << "copy.bmp" << "" << "copy.bmp";
    QTest::newRow("without: the chosen filter's") << "copy" << "png(*.png)" << "copy.png";
    QTest::newRow("without, first filter") << "copy" << "" << "copy.jpg";
    QTest::newRow("dots in the name") << "copy.v2" << "tiff(*.tiff)" << "copy.v2";
}

void TestSnapOpenSave::saveAsChoosesTheNewFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, file);
    newStrip();
    m_hub->setIsCameraMode(false);
    m_hub->setEditImage(QStringLiteral("/data/old.png"));
    QSignalSpy saves(m_hub, &MessagePassing::snapImageModeSIGNAL);
    ModalScript script;
    kit::DialogSeen seen;
    const QString folder = appFolder() + QStringLiteral("/Export/Image");
    // The typed name is given as a full path in the start folder, with the filter the dialog
    // reports as chosen.
    kit::answerFileDialog(script, folder + QLatin1Char('/') + typed, &seen, filter);
    script.arm();
    QTest::mouseClick(button("btnSaveAs"), Qt::LeftButton);
    QVERIFY(script.done());
    QCOMPARE(seen.caption, QStringLiteral("另存为"));
    QCOMPARE(seen.directory, folder);
    // The dialog shows the filters trimmed.
    QCOMPARE(seen.filters, (QStringList{"jpg(*.jpg)", "png(*.png)", "bmp(*.bmp)", "tiff(*.tiff)"}));
    QCOMPARE(seen.acceptMode, int(QFileDialog::AcceptSave));
    QCOMPARE(saves.count(), 1);
    QString base;
    QString extension;
    // The expected signal is built with the same split, so copy.v2 gives base folder/copy and
    // extension v2.
    SnapOpenSave::splitPath(folder + QLatin1Char('/') + file, &base, &extension);
    QCOMPARE(saves.at(0), (QVariantList{base, extension, 5}));

    // The answer makes the new file the picture being edited.
    emit m_hub->imageModeSaveSIGNAL();
    QCOMPARE(m_hub->editImage(), folder + QLatin1Char('/') + file);

    // A cancelled Save as sends nothing; the next answer still reads as one for Save as.
    saves.clear();
    kit::answerFileDialog(script, QStringLiteral("<cancel>"));
    script.arm();
    QTest::mouseClick(button("btnSaveAs"), Qt::LeftButton);
    QVERIFY(script.done());
    QCOMPARE(saves.count(), 0);
}

// Runs in camera mode from init, where Auto Size is enabled; one click must send exactly one hub
// request.
void TestSnapOpenSave::autoSizeAsksTheHub()
{
    newStrip();
    QSignalSpy fit(m_hub, &MessagePassing::btnScaleOKSIGNAL);
    QTest::mouseClick(button("btnScaleOK"), Qt::LeftButton);
    QCOMPARE(fit.count(), 1);
}

void TestSnapOpenSave::openSaveAsAndSaveInTheWindow()
{
    std::unique_ptr<MainWindow> window = m_live.newWindow();
    QVERIFY(QDir().mkpath(QStringLiteral("Export/Image")));
    MainWidget* main = window->mainWidget();
    QTRY_VERIFY(main->isVisible());
    // Right of the tool bar, disabled until a camera opens.
    m_strip.reset();
    auto* strip = main->findChild<SnapOpenSave*>();
    auto* toolBar = main->findChild<QWidget*>(QStringLiteral("CameraForm"));
    QVERIFY(strip && toolBar);
    QCOMPARE(strip->parentWidget(), toolBar->parentWidget());
    // The strip sits in the same parent as the camera tool bar, starting at the tool bar's right
    // edge.
    QCOMPARE(strip->pos(), QPoint(toolBar->width(), 0));
    QVERIFY(!strip->isEnabled());
    // Opening the camera is what enables the strip.
    QVERIFY(openVirtualCamera(*window));
    QVERIFY(strip->isEnabled());

    // A plain coloured picture lets the later checks compare size and a pixel colour.
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    const QString original = QDir::current().filePath(QStringLiteral("Export/Image/slide.png"));
    QVERIFY(picture.save(original));

    ModalScript script;
    kit::answerFileDialog(script, original);
    script.arm();
    QTest::mouseClick(strip->findChild<QToolButton*>(QStringLiteral("btnOpen")), Qt::LeftButton);
    QVERIFY(script.done());
    // Opening a file leaves camera mode; QTRY waits because the switch and load need the event
    // loop.
    QTRY_VERIFY(!m_hub->isCameraMode());
    auto* frame = window->findChild<FrameForm*>();
    QTRY_VERIFY(frame->isEditImageLoaded());
    QCOMPARE(frame->editImageSize(), QSize(320, 200));
    auto* saveAs = strip->findChild<QToolButton*>(QStringLiteral("btnSaveAs"));
    QVERIFY(saveAs->isEnabled());

    // Save as a name typed without an extension, the PNG filter chosen.
    const QString copy = QDir::current().filePath(QStringLiteral("Export/Image/copy"));
    kit::answerFileDialog(script, copy, nullptr, QStringLiteral("png(*.png)"));
    script.arm();
    QTest::mouseClick(saveAs, Qt::LeftButton);
    QVERIFY(script.done());
    // The PNG filter's extension is added to the typed name, and the new file becomes the edit
    // image.
    QTRY_COMPARE(m_hub->editImage(), copy + QStringLiteral(".png"));
    // The written format is checked from the file's contents, not only from its name.
    QCOMPARE(QImageReader(copy + QStringLiteral(".png")).format(), QByteArray("png"));
    QCOMPARE(QImage(copy + QStringLiteral(".png")).size(), QSize(320, 200));
    // Save as leaves the opened file in place.
    QVERIFY(QFileInfo::exists(original));

    // A plain Save now writes to the new file.
    QFile::remove(copy + QStringLiteral(".png"));
    QTest::mouseClick(strip->findChild<QToolButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    QTRY_VERIFY(QFileInfo::exists(copy + QStringLiteral(".png")));
    // The saved pixel keeps the fill colour, so the picture content went through unchanged.
    QCOMPARE(QImage(copy + QStringLiteral(".png")).pixelColor(10, 10), QColor(30, 120, 200));
    // Clears the shared hub's camera before the window is destroyed at the end of the test.
    m_hub->setCamera(nullptr);
}

// Creates the application object and runs the private slots in declared order, with init and
// cleanup around each test.
QTEST_MAIN(TestSnapOpenSave)
#include "tst_snapopensave.moc"
