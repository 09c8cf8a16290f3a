/*
 * Drives the export panel inside a full main window under a real X server, with a virtual camera
 * opened by init() for each test. initTestCase swaps the panel's file opener for one that only
 * records each path, so an export counts as finished when that record grows. exportsFromTheCamera
 * adds two lengths, exports a workbook and a report, and reads both back through readExport.
 * panelAndEditorsOnScreen waits until the screen's pixels match what each widget paints, then
 * saves screenshots. cleanup deletes leftover template editors and clears the hub's camera before
 * the window and data folder go.
 */
#include "AppFolder.h"
#include "ExportPanelTest.h"
#include "ExportReader.h"
#include "ImageConvert.h"
#include "ItemLayer.h"
#include "LiveWindow.h"
#include "TemplateFiles.h"
#include "WordEditDialog.h"
#include "XlsEditDialog.h"
#include "XlsSet.h"
#include "XvfbRun.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>

// The export panel in the program's own window on the virtual Q71, under a
// real X server: exports with the camera's picture read back, and pictures of
// the panel and both editors as the window system shows them.
class TestExportLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void exportsFromTheCamera();
    void panelAndEditorsOnScreen();

private:
    XlsSet* showPanel();
    void addLengths(int count);
    QString exportAndWait(XlsSet* panel, const char* button);
    // Saves the screen once it shows the widget.
    void shoot(const QString& name, QWidget* shown);

    LiveWindowFixture m_live;
    std::unique_ptr<MainWindow> m_window;
    ItemLayer* m_pLayer = nullptr;
    // The opener in place before this test case, put back by cleanupTestCase.
    XlsSet::FileOpener m_oldOpener;
    // Every path the panel asked to open, in order; cleared by init() for each test.
    QStringList m_listOpened;
};

void TestExportLive::initTestCase()
{
    m_live.initCase();
    // Exports are recorded here instead of being opened. The lambda captures this, so the old
    // opener must be restored before the test object is destroyed.
    m_oldOpener = XlsSet::setFileOpener([this](const QString& file) { m_listOpened << file; });
}

void TestExportLive::cleanupTestCase()
{
    XlsSet::setFileOpener(m_oldOpener);
    m_live.cleanupCase();
}

void TestExportLive::init()
{
    m_listOpened.clear();
    m_window = m_live.newWindow();
    // As the program's start leaves its data folder.
    QVERIFY(QDir().mkpath(appFolder() + QStringLiteral("/Export/File")));
    // A failed install fails the test here, before any panel reads the templates.
    QVERIFY(templatefiles::installDefaultTemplates());
    QVERIFY(openVirtualCamera(*m_window));
    m_pLayer = m_window->mainWidget()->findChild<ItemLayer*>(QStringLiteral("itemLayer"));
    QVERIFY(m_pLayer);
    // Waits until layout has given the layer a real width, before addLengths clicks into it.
    QTRY_VERIFY(m_pLayer->width() > 100);
}

void TestExportLive::cleanup()
{
    // Template editors are top-level widgets, so resetting m_window does not delete them; they are
    // removed here, before the window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("TemplateEditor"))
            delete w;
    }
    // The hub's camera is cleared before the window that opened it is destroyed.
    MessagePassing::instance()->setCamera(nullptr);
    m_window.reset();
    m_live.m_folder.reset();
}

XlsSet* TestExportLive::showPanel()
{
    m_window->mainWidget()->findChild<QToolButton*>(QStringLiteral("btnSet"))->click();
    auto* panel = m_window->mainWidget()->findChild<XlsSet*>();
    // Gives nullptr when there is no XlsSet or it is not visible within 5 s; callers then fail
    // their QVERIFY.
    if (!panel || !QTest::qWaitFor([panel] { return panel->isVisible(); }, 5000))
        return nullptr;
    return panel;
}

void TestExportLive::addLengths(int count)
{
    TQMeasureSys* sys = m_pLayer->m_pMeasureSys;
    // Each pair of left clicks below makes one point-to-point length: for count 2, from (300,300)
    // to (1500,700), then from (340,360) to (1500,760).
    sys->SetMode(1);
    sys->m_objContainer.SetCurObjType(TypeP2P);
    for (int i = 0; i < count; ++i) {
        sys->OnLeftClick(QPointF(300 + 40 * i, 300 + 60 * i));
        sys->OnLeftClick(QPointF(1500, 700 + 60 * i));
    }
    // Type 0 is set afterwards, so later clicks add nothing.
    sys->m_objContainer.SetCurObjType(0);
}

QString TestExportLive::exportAndWait(XlsSet* panel, const char* button)
{
    // The count before the press, so a path from an earlier export is never taken for this one.
    const int before = m_listOpened.size();
    panel->findChild<QToolButton*>(QLatin1String(button))->click();
    // A USB camera delivers its picture after the press has returned.
    if (!QTest::qWaitFor([&] { return m_listOpened.size() > before; }, 15000))
        return QString();
    // The newest path is this export's; on a 15 s timeout the caller gets an empty string.
    return m_listOpened.last();
}

namespace {

// Whether the X server's picture of the screen shows what the widget paints.
bool screenShows(QWidget* w)
{
    // Window id 0 grabs the whole screen; both images are converted to RGB32 so the loops below
    // can read each scanline as QRgb.
    const QImage screen =
        convertedImage(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QImage::Format_RGB32);
    const QImage own = convertedImage(w->grab().toImage(), QImage::Format_RGB32);
    const QImage shown = screen.copy(QRect(w->mapToGlobal(QPoint(0, 0)), own.size()));
    // A size mismatch ends the check as false.
    if (shown.size() != own.size())
        return false;
    int differ = 0;
    for (int y = 0; y < own.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(own.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < own.width(); ++x) {
            // A pixel differs when its red, green and blue differences add up to more than 60.
            if (qAbs(qRed(a[x]) - qRed(b[x])) + qAbs(qGreen(a[x]) - qGreen(b[x])) + qAbs(qBlue(a[x]) - qBlue(b[x])) > 60)
                ++differ;
        }
    }
    // Static content: the same pixels, up to a rare one at a cursor or a glyph edge.
    return differ <= own.width() * own.height() / 5000;
}

} // namespace

void TestExportLive::shoot(const QString& name, QWidget* shown)
{
    // Waits up to 15 s for the window system to show the widget as painted, so the shot never
    // catches a half-drawn frame.
    QVERIFY(QTest::qWaitFor([shown] { return screenShows(shown); }, 15000));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString file = QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(name);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(file));
    qInfo() << "screenshot:" << file;
}

void TestExportLive::exportsFromTheCamera()
{
    // Any box is answered so that no export blocks; the last box's title and text serve as the
    // failure message, and the count must stay 0.
    exporttest::MessageBoxWatch boxes;
    XlsSet* panel = showPanel();
    QVERIFY(panel);
    QVERIFY(panel->findChild<QRadioButton*>(QStringLiteral("rbtnExportOK"))->isChecked());
    addLengths(2);

    const QString book = exportAndWait(panel, "btnExcelExport");
    // An empty path means the opener was never called within 15 s.
    QVERIFY2(!book.isEmpty(), qPrintable(boxes.summary()));
    QString error;
    const QJsonObject workbook = readExport(QStringLiteral("workbook"), book, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The camera's picture with the measurements burnt in, under the title.
    QCOMPARE(workbook.value("media").toArray().size(), 1);
    const QJsonObject cells = workbook.value("cells").toObject();
    // Cell keys are "row,column".
    QCOMPARE(cells.value("2,0").toObject().value("v").toString(), QStringLiteral("图 像 测 量 信 息"));
    // The label at row 22, column 0 is "L2", as two lengths were added above.
    QCOMPARE(cells.value("22,0").toObject().value("v").toString(), QStringLiteral("L2"));

    const QString report = exportAndWait(panel, "btnWordExport");
    QVERIFY(!report.isEmpty());
    const QJsonObject doc = readExport(QStringLiteral("report"), report, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The second image's src must hold a base64 JPEG; "/9j/" is the base64 form of a JPEG's first
    // bytes.
    const QString src = doc.value("images").toArray().at(1).toObject().value("src").toString();
    QVERIFY(src.startsWith(QStringLiteral("data:image/jpeg;base64, /9j/")));
    // A 1920-wide frame: far more than an empty picture's few bytes.
    QVERIFY(src.size() > 50000);
    QCOMPARE(doc.value("rows").toArray().size(), 3);
    // Nothing left of the pictures, nothing guessed in the data folder.
    QVERIFY(!QFile::exists(appFolder() + QStringLiteral("/image.jpg")));
    // The export folder holds exactly two entries: nothing else was written beside the workbook.
    QCOMPARE(QDir(QFileInfo(book).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             2);
    QCOMPARE(boxes.count(), 0);
}

void TestExportLive::panelAndEditorsOnScreen()
{
    // Language 1 is set before the panel is shown, so the shots show that language.
    MessagePassing::instance()->setLanguage(1);
    XlsSet* panel = showPanel();
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    shoot(QStringLiteral("export_panel.png"), panel);
    // The panel's own grab is saved too, apart from what the window system shows.
    const QImage own = panel->grab().toImage();
    QVERIFY(own.save(QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(QStringLiteral("export_panel_only.png"))));

    panel->findChild<QToolButton*>(QStringLiteral("btnEdit"))->click();
    XlsEditDialog* xls = nullptr;
    // The editor is found by scanning top-level widgets for a visible one of its type.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<XlsEditDialog*>(w); d && d->isVisible())
            xls = d;
    }
    QVERIFY(xls);
    QVERIFY(QTest::qWaitForWindowExposed(xls));
    xls->findChild<QToolButton*>(QStringLiteral("btnAddTemplate"))->click();
    // Waits for the editor to be the active window again after adding a template, so the shot
    // shows it on top.
    QTRY_COMPARE(QApplication::activeWindow(), xls);
    shoot(QStringLiteral("export_workbook_editor.png"), xls);
    xls->close();

    panel->findChild<QToolButton*>(QStringLiteral("btnEditWord"))->click();
    WordEditDialog* word = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<WordEditDialog*>(w); d && d->isVisible())
            word = d;
    }
    QVERIFY(word);
    QVERIFY(QTest::qWaitForWindowExposed(word));
    QTRY_COMPARE(QApplication::activeWindow(), word);
    shoot(QStringLiteral("export_report_editor.png"), word);
    word->close();
    QTRY_COMPARE(panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->count(), 2);
}

int main(int argc, char** argv)
{
    // When rerunUnderXvfb gives 0 or more, the tests have run under Xvfb and that is the exit
    // code.
    const int xvfbRun = rerunUnderXvfb(argc, argv);
    if (xvfbRun >= 0)
        return xvfbRun;
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps pixel sizes the same on every X server.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestExportLive test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exportlive.moc"
