// The panels against the real overlay layer, through the hub only.
#include "CCLBaseObject.h"
#include "DataTableWidget.h"
#include "Globals.h"
#include "MarkForm.h"
#include "MeasureDataForm.h"
#include "MeasureForm.h"
#include "MeasureSet.h"
#include "OverlayFixture.h"
#include "OverlayLayers.h"
#include "ScaleSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

using namespace overlaytest;

namespace {

// What the overlay tells the scale bar, which this overlay does not draw yet.
class RecordingDrawing : public NoDrawingLayer
{
public:
    void SetColors(const QColor& axis, const QColor& bar) override
    {
        axisColor = axis;
        barColor = bar;
    }
    void SetBarVisible(bool visible) override { barVisible = visible; }
    void SetBarLineWidth(int width) override { lineWidth = width; }

    QColor axisColor;
    QColor barColor;
    bool barVisible = true;
    int lineWidth = 0;
};

} // namespace

// Drives the measuring panels by clicks and keystrokes and then checks the overlay layer's shape
// store, label texts, painted pixels and cursor. init builds fresh side panels and a data window
// for each test function. The style and label panels are added only by the tests that call
// addStylePanels.
class TestMeasurePanelsOverlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drawEditAndReshapeALength_data();
    void drawEditAndReshapeALength();
    void calibrationPanelFollowsTheEngine();
    void styleChoicesReachNewAndExistingShapes();
    void cursorSizeDropsTheTool();
    void styleFileAgreesWithTheOverlayAfterARestart();
    void labelContentReachesExistingLengths();

private:
    // Scrolls the cell into view, because visualItemRect is only meaningful for a visible item. It
    // then double-clicks the cell's centre and returns the first visible line edit in the
    // viewport. The result is null when no editor opened, so callers must QVERIFY it.
    QLineEdit* openEditor(int row, int column);
    // The style and label panels below the tool panel, as the main window
    // stacks them, once their one-second cursor message has gone out.
    void addStylePanels();
    // Picks the length tool, clicks at from, moves through the midpoint to to and clicks again. It
    // returns the newly stored shape only when the clicks added exactly one object, and null
    // otherwise.
    CCLBaseObject* drawLength(QPoint from, QPoint to);
    CCLObjectContainer& store() const { return m_overlay.store(); }
    template<typename T>
    T* style(const char* name) const
    {
        // Finds a control of the style panel by object name. m_pStyle stays null until
        // addStylePanels runs, so only tests that call it first may use this.
        return m_pStyle->findChild<T*>(QLatin1String(name));
    }

    OverlayOverSpecimen m_overlay;
    // Owns every panel as a Qt child, so resetting it deletes the panels. m_pStyle and m_pMarks
    // point into it and are cleared with it.
    std::unique_ptr<QWidget> m_pSide;
    MeasureForm* m_pTools = nullptr;
    ScaleSet* m_pScale = nullptr;
    MeasureDataForm* m_pData = nullptr;
    MeasureSet* m_pStyle = nullptr;
    MarkForm* m_pMarks = nullptr;
};

void TestMeasurePanelsOverlay::initTestCase()
{
    // Runs once for the whole run, before any panel or label text is built.
    installFontSubstitutions();
}

void TestMeasurePanelsOverlay::init()
{
    // The size index and the global label mode are fixed before the overlay is set up and the
    // label settings are reloaded. This way no test inherits another test's mode, such as the 2 or
    // 3 set by the style tests.
    g_nResolutionType = 10;
    labelMode = 0;
    m_overlay.setUp();
    reloadMeasureLabelSettings();

    // The side panels as the main window stacks them, and the data window.
    m_pSide = std::make_unique<QWidget>();
    // Tall enough to stack the scale, tool, style and mark panels one under another.
    m_pSide->resize(300, 1200);
    m_pScale = new ScaleSet(m_pSide.get());
    m_pTools = new MeasureForm(m_pSide.get());
    m_pTools->move(0, m_pScale->height());
    m_pData = new MeasureDataForm(m_pSide.get());
    m_pData->setGeometry(0, 600, 1200, 500);
    m_pSide->show();
    // Clicks and geometry are only meaningful once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_pSide.get()));
    // Reads the scale settings as opening a camera would, so each test starts with the overlay's
    // stored scale.
    m_overlay.layer->GetScaleInfo();
}

void TestMeasurePanelsOverlay::cleanup()
{
    // Panels are deleted first, then the raw pointers into them are cleared, and then the overlay
    // is torn down.
    m_pSide.reset();
    m_pStyle = nullptr;
    m_pMarks = nullptr;
    m_overlay.tearDown();
}

void TestMeasurePanelsOverlay::addStylePanels()
{
    // The spy exists before the MeasureSet is built, so the delayed cursor-size message cannot be
    // missed.
    QSignalSpy cursor(MessagePassing::instance(), &MessagePassing::setMeasureMouseSizeSIGNAL);
    m_pStyle = new MeasureSet(m_pSide.get());
    m_pStyle->move(0, m_pTools->y() + m_pTools->height());
    m_pMarks = new MarkForm(m_pSide.get());
    m_pMarks->move(0, m_pStyle->y() + m_pStyle->height());
    m_pStyle->show();
    m_pMarks->show();
    // Waiting for the delayed message here keeps it from arriving later and resetting a cursor
    // size that a test has just chosen. Index 0 is the size sent when nothing else is stored.
    QVERIFY(cursor.wait(5000));
    QCOMPARE(cursor.first().first().toInt(), 0);
}

CCLBaseObject* TestMeasurePanelsOverlay::drawLength(QPoint from, QPoint to)
{
    // Counts before the clicks, so a click that adds nothing, or adds two shapes, is reported as
    // null rather than returning an older shape.
    const int before = store().AllObjects().size();
    m_pTools->findChild<QToolButton*>(QStringLiteral("btn_0"))->click();
    QTest::mouseClick(m_overlay.layer, Qt::LeftButton, {}, from);
    moveMouse(m_overlay.layer, (from + to) / 2);
    moveMouse(m_overlay.layer, to);
    QTest::mouseClick(m_overlay.layer, Qt::LeftButton, {}, to);
    if (store().AllObjects().size() != before + 1)
        return nullptr;
    return store().AllObjects().last();
}

QLineEdit* TestMeasurePanelsOverlay::openEditor(int row, int column)
{
    auto* table = m_pData->findChild<DataTableWidget*>(QStringLiteral("tableWidget"));
    table->scrollToItem(table->item(row, column));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, column)).center());
    // The editor opened by the double-click lives inside the viewport; hidden leftovers are
    // skipped.
    for (QLineEdit* line : table->viewport()->findChildren<QLineEdit*>()) {
        if (line->isVisible())
            return line;
    }
    return nullptr;
}

void TestMeasurePanelsOverlay::drawEditAndReshapeALength_data()
{
    // The values are the language codes that setLanguage takes.
    QTest::addColumn<int>("language");
    QTest::newRow("zh-CN") << 0;
    QTest::newRow("en") << 1;
    QTest::newRow("zh-TW") << 2;
}

void TestMeasurePanelsOverlay::drawEditAndReshapeALength()
{
    QFETCH(int, language);
    // The language is set before drawing, so the name cell is built in that language. Only its
    // non-emptiness is checked, since the text differs per language.
    MessagePassing::instance()->setLanguage(language);
    CCLObjectContainer& store = m_overlay.layer->m_pMeasureSys->m_objContainer;

    // Pick the length tool on the panel and draw 300 overlay pixels: 600 picture pixels.
    m_pTools->findChild<QToolButton*>(QStringLiteral("btn_0"))->click();
    QTest::mouseClick(m_overlay.layer, Qt::LeftButton, {}, QPoint(100, 100));
    // A midpoint move before the end point, as drawLength does, so the tool sees a drag rather
    // than a jump.
    moveMouse(m_overlay.layer, QPoint(250, 100));
    moveMouse(m_overlay.layer, QPoint(400, 100));
    QTest::mouseClick(m_overlay.layer, Qt::LeftButton, {}, QPoint(400, 100));
    QCOMPARE(store.AllObjects().size(), 1);

    auto* table = m_pData->findChild<DataTableWidget*>(QStringLiteral("tableWidget"));
    QVERIFY(table->item(0, 0));
    QVERIFY(!table->item(0, 0)->text().isEmpty());
    // The value column has two decimals: 300 overlay pixels read as 600.00.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("600.00"));
    QVERIFY(!table->item(1, 0));

    // Type a new length: the shape takes it and the row shows the overlay's value.
    QSignalSpy edits(MessagePassing::instance(), &MessagePassing::setMeasureItemDataSignal);
    QLineEdit* line = openEditor(0, 1);
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("300"));
    QTest::keyClick(line, Qt::Key_Return);
    // Polls, because the edit and the refreshed cell do not have to arrive before keyClick
    // returns.
    QTRY_COMPARE(edits.size(), 1);
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("300.00"));
    CCLBaseObject* shape = store.AllObjects().first();
    // The point distance equals the typed value. Before the edit the table read 600.00 for 600
    // picture pixels, so at this scale the table and the points share one unit.
    QCOMPARE(QLineF(shape->m_vecPoints.at(0), shape->m_vecPoints.at(1)).length(), 300.0);

    // Letters change nothing and the cell shows the shape's value again.
    line = openEditor(0, 1);
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("abc"));
    QTest::keyClick(line, Qt::Key_Return);
    // Letters still send an edit, the second one, yet the shape keeps its 300 and the cell returns
    // to 300.00.
    QTRY_COMPARE(edits.size(), 2);
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("300.00"));
    QCOMPARE(QLineF(shape->m_vecPoints.at(0), shape->m_vecPoints.at(1)).length(), 300.0);
    // Checked after the polling above, so a late extra emission would fail the test.
    QCOMPARE(edits.size(), 2);
}

void TestMeasurePanelsOverlay::calibrationPanelFollowsTheEngine()
{
    auto* names = m_pScale->findChild<QComboBox*>(QStringLiteral("combo_name"));
    auto* bits = m_pScale->findChild<QComboBox*>(QStringLiteral("combo_bit"));
    QVERIFY(names->count() >= 1);
    // The first calibration is named default and is the one selected on a fresh start.
    QCOMPARE(names->itemText(0), QStringLiteral("default"));
    QCOMPARE(names->currentText(), QStringLiteral("default"));

    // One decimal shows in the table at once; the answer does not echo back.
    QSignalSpy sentBits(MessagePassing::instance(), &MessagePassing::scaleBitsChangedSIGNAL);
    m_pTools->findChild<QToolButton*>(QStringLiteral("btn_0"))->click();
    // A 200-pixel overlay line, which is 400 picture pixels.
    QTest::mouseClick(m_overlay.layer, Qt::LeftButton, {}, QPoint(100, 200));
    moveMouse(m_overlay.layer, QPoint(300, 200));
    QTest::mouseClick(m_overlay.layer, Qt::LeftButton, {}, QPoint(300, 200));
    bits->setCurrentIndex(1);
    // The bits signal goes out synchronously and only once.
    QCOMPARE(sentBits.size(), 1);
    auto* table = m_pData->findChild<DataTableWidget*>(QStringLiteral("tableWidget"));
    // 400 with one decimal: the table follows the new bits without the engine echoing them back.
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("400.0"));
}

void TestMeasurePanelsOverlay::styleChoicesReachNewAndExistingShapes()
{
    addStylePanels();
    CCLBaseObject* first = drawLength(QPoint(100, 100), QPoint(400, 100));
    QVERIFY(first);
    // The defaults for a first shape are pen width 1 and red.
    QCOMPARE(first->m_nPenWidth, 1);
    QCOMPARE(first->m_colorItem, QColor(Qt::red));

    // Line width 3 and new colours: shapes drawn afterwards take them, the first keeps its own.
    style<QToolButton>("btnAdd_lineWidth")->click();
    style<QToolButton>("btnAdd_lineWidth")->click();
    QCOMPARE(style<QSpinBox>("spinBox_lineWidth")->value(), 3);
    // Item colour index 2 gives green and font colour index 1 gives blue, as the second shape
    // shows.
    style<QComboBox>("combo_itemColor")->setCurrentIndex(2);
    style<QComboBox>("combo_fontColor")->setCurrentIndex(1);
    CCLBaseObject* second = drawLength(QPoint(100, 300), QPoint(300, 300));
    QVERIFY(second);
    QCOMPARE(second->m_nPenWidth, 3);
    QCOMPARE(second->m_colorItem, QColor(0, 255, 0));
    QCOMPARE(second->m_colorText, QColor(0, 0, 255));
    QCOMPARE(first->m_nPenWidth, 1);
    QCOMPARE(first->m_colorItem, QColor(Qt::red));
    QCOMPARE(first->m_colorText, QColor(Qt::red));

    // "Mode_3" lays every label out again as symbol and value.
    const float rate = first->GetScaleRate();
    // Index 2 sets the global labelMode to 2 at once, without a restart.
    style<QComboBox>("comboMode")->setCurrentIndex(2);
    QCOMPARE(labelMode, 2);
    QCOMPARE(first->GetValueText(first->m_listValues.value(0) * rate, false), QStringLiteral("L=600.00mm\n"));
    // The 200-pixel second line reads 400.00mm.
    QCOMPARE(second->GetValueText(second->m_listValues.value(0) * rate, false), QStringLiteral("L=400.00mm\n"));
    // Painting recomputes m_sizeLabel. Without the grab the cached size would still be the one
    // measured for the old label text.
    m_overlay.layer->grab();
    const QSize modeLabel = first->m_sizeLabel;
    QCOMPARE(modeLabel, m_overlay.layer->m_pMeasureSys->LabelTextSize(QStringLiteral("L=600.00mm\n")));

    // Font size 30 measures the labels already drawn again.
    while (style<QSpinBox>("spinBox_fontSize")->value() < 30)
        style<QToolButton>("btnAdd_fontSize")->click();
    QCOMPARE(m_overlay.layer->m_pMeasureSys->m_nFontSize, 30);
    // Repaints so the labels already drawn are measured again with the new font size.
    m_overlay.layer->grab();
    QCOMPARE(first->m_sizeLabel, m_overlay.layer->m_pMeasureSys->LabelTextSize(QStringLiteral("L=600.00mm\n")));
    QVERIFY(first->m_sizeLabel.height() > modeLabel.height());
    QVERIFY(first->m_sizeLabel.width() > modeLabel.width());
}

void TestMeasurePanelsOverlay::cursorSizeDropsTheTool()
{
    addStylePanels();
    m_pTools->findChild<QToolButton*>(QStringLiteral("btn_0"))->click();
    // Picking the length tool sets the current type to 1; the default cursor size gives a 36×36
    // pixmap.
    QCOMPARE(store().m_nCurType, 1);
    QCOMPARE(m_overlay.layer->cursor().pixmap().size(), QSize(36, 36));

    // Index 2 drops the active tool: the type returns to 0 and the cursor becomes an arrow.
    // Picking the tool again gives the 11×11 pixmap.
    style<QComboBox>("comboMouse")->setCurrentIndex(2);
    QCOMPARE(store().m_nCurType, 0);
    QCOMPARE(m_overlay.layer->cursor().shape(), Qt::ArrowCursor);
    m_pTools->findChild<QToolButton*>(QStringLiteral("btn_0"))->click();
    QCOMPARE(m_overlay.layer->cursor().pixmap().size(), QSize(11, 11));

    style<QComboBox>("comboMouse")->setCurrentIndex(1);
    // The tool is picked again because a size change drops it; index 1 gives 24×24.
    m_pTools->findChild<QToolButton*>(QStringLiteral("btn_0"))->click();
    QCOMPARE(m_overlay.layer->cursor().pixmap().size(), QSize(24, 24));
}

void TestMeasurePanelsOverlay::styleFileAgreesWithTheOverlayAfterARestart()
{
    // The measuring system takes ownership of the recorder through reset. The raw pointer stays
    // usable until the layer is deleted below.
    auto* drawing = new RecordingDrawing;
    m_overlay.layer->m_pMeasureSys->m_drawingLayer.reset(drawing);
    addStylePanels();
    // Pen width goes from 1 to 2 and font size one step down. The scale bar width goes from 1 to 3
    // by the two clicks below; that width is the one the recorder sees as lineWidth.
    style<QToolButton>("btnAdd_lineWidth")->click();
    style<QToolButton>("btnSub_fontSize")->click();
    // Colour indexes 3, 4 and 5 end up as yellow, cyan and magenta in the checks below. Mode index
    // 3 sets labelMode to 3.
    style<QComboBox>("combo_itemColor")->setCurrentIndex(3);
    style<QComboBox>("combo_fontColor")->setCurrentIndex(4);
    style<QComboBox>("comboMode")->setCurrentIndex(3);
    style<QToolButton>("btnAddChiWidth")->click();
    style<QToolButton>("btnAddChiWidth")->click();
    style<QComboBox>("comboChiColor")->setCurrentIndex(5);
    style<QRadioButton>("rBtnHide")->click();
    QCOMPARE(drawing->lineWidth, 3);
    QCOMPARE(drawing->barColor, QColor(255, 0, 255));
    QVERIFY(!drawing->barVisible);
    QCOMPARE(labelMode, 3);

    // The overlay's own reading of the file, when a camera is opened, agrees.
    drawing->lineWidth = 0;
    drawing->barColor = QColor();
    drawing->barVisible = true;
    labelMode = 0;
    m_overlay.layer->GetScaleInfo();
    QCOMPARE(drawing->lineWidth, 3);
    QCOMPARE(drawing->barColor, QColor(255, 0, 255));
    // The axis takes the same colour as the bar.
    QCOMPARE(drawing->axisColor, QColor(255, 0, 255));
    QVERIFY(!drawing->barVisible);
    QCOMPARE(labelMode, 3);

    // A new start: a new overlay comes back with the stored pen, font and
    // colours at once, and with the label mode once a camera is open.
    delete m_overlay.layer;
    labelMode = 0;
    m_overlay.buildLayer();
    TQMeasureSys* sys = m_overlay.layer->m_pMeasureSys;
    // The constructor alone restores pen 2, font 21 and the colours. The label colour and the mark
    // text colour both come from font colour index 4.
    QCOMPARE(sys->m_nPenWidth, 2);
    QCOMPARE(sys->m_nFontSize, 21);
    QCOMPARE(sys->m_colorItem, QColor(255, 255, 0));
    QCOMPARE(sys->m_colorLabel, QColor(0, 255, 255));
    QCOMPARE(sys->m_colorTextMark, QColor(0, 255, 255));
    // Construction leaves labelMode alone; only GetScaleInfo brings back the mode.
    QCOMPARE(labelMode, 0);
    drawing = new RecordingDrawing;
    // The new system starts with its own drawing layer, so a fresh recorder is installed before
    // the scale is read.
    sys->m_drawingLayer.reset(drawing);
    m_overlay.layer->GetScaleInfo();
    QCOMPARE(labelMode, 3);
    QCOMPARE(drawing->lineWidth, 3);
    QCOMPARE(drawing->barColor, QColor(255, 0, 255));
    QVERIFY(!drawing->barVisible);
    CCLBaseObject* line = drawLength(QPoint(100, 100), QPoint(400, 100));
    QVERIFY(line);
    QCOMPARE(line->m_nPenWidth, 2);
    QCOMPARE(line->m_colorItem, QColor(255, 255, 0));
    // Label mode 3 shows the value without the L= symbol that mode 2 added.
    QCOMPARE(line->GetValueText(line->m_listValues.value(0) * line->GetScaleRate(), false),
             QStringLiteral("600.00mm\n"));
}

void TestMeasurePanelsOverlay::labelContentReachesExistingLengths()
{
    addStylePanels();
    CCLBaseObject* line = drawLength(QPoint(100, 100), QPoint(400, 100));
    QVERIFY(line);
    const float value = line->m_listValues.value(0) * line->GetScaleRate();
    // The one-pixel line lies across rows 99 and 100; the marker reaches a row beyond each.
    const QPoint middle(250, 100);
    const QImage plain = m_overlay.layer->grab().toImage();
    // The unmarked line covers the middle pixel and the row above, but not the row below or two
    // rows up.
    QVERIFY(isRed(plain.pixel(middle)));
    QVERIFY(isRed(plain.pixel(middle + QPoint(0, -1))));
    QVERIFY(!isRed(plain.pixel(middle + QPoint(0, 1))));
    QVERIFY(!isRed(plain.pixel(middle + QPoint(0, -2))));
    // By default the label carries the full length.
    QVERIFY(line->GetValueText(value, false).contains(QStringLiteral("L=600.00mm")));

    // Full length off with the half length off: the existing label is empty.
    auto* full = m_pMarks->findChild<QCheckBox*>(QStringLiteral("checkBoxP2P"));
    auto* half = m_pMarks->findChild<QCheckBox*>(QStringLiteral("checkBoxP2PCenter"));
    // Both boxes are clicked as a user would, near their left edge and at mid height.
    QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(5, full->height() / 2));
    QVERIFY(!full->isChecked());
    // With neither the full nor the half length on, the existing label text becomes empty.
    QCOMPARE(line->GetValueText(value, false), QString());

    // The half length alone, with its marker on the midpoint.
    QTest::mouseClick(half, Qt::LeftButton, {}, QPoint(5, half->height() / 2));
    QVERIFY(half->isChecked());
    const QString text = line->GetValueText(value, false);
    // The half of 600.00 is labelled with the shape's name and sequence number in front.
    QCOMPARE(text, QStringLiteral("%1%2:Half=300.00mm\n").arg(line->m_strName).arg(line->sequenceNumber));
    const QImage marked = m_overlay.layer->grab().toImage();
    // The midpoint marker now reaches the row below and the row two above. A point 70 pixels to
    // the side stays unmarked, so the marker is local to the midpoint.
    QVERIFY(isRed(marked.pixel(middle + QPoint(0, 1))));
    QVERIFY(isRed(marked.pixel(middle + QPoint(0, -2))));
    QVERIFY(!isRed(marked.pixel(QPoint(180, 101))));
}

QTEST_MAIN(TestMeasurePanelsOverlay)
#include "tst_measurepanels_overlay.moc"
