// The panels against the real overlay layer, through the hub only.
#include "CCLBaseObject.h"
#include "DataTableWidget.h"
#include "Globals.h"
#include "ItemLayer.h"
#include "MeasureDataForm.h"
#include "MeasureForm.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "ScaleSet.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

constexpr int kViewW = 960;
constexpr int kViewH = 540;

void moveMouse(QWidget* widget, QPoint to)
{
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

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

private:
    QLineEdit* openEditor(int row, int column);

    std::unique_ptr<TestDataFolder> m_pFolder;
    std::unique_ptr<QLabel> m_pPicture;
    std::unique_ptr<QWidget> m_pSide;
    ItemLayer* m_pLayer = nullptr;
    MeasureForm* m_pTools = nullptr;
    ScaleSet* m_pScale = nullptr;
    MeasureDataForm* m_pData = nullptr;
};

void TestMeasurePanelsOverlay::initTestCase()
{
    installFontSubstitutions();
}

void TestMeasurePanelsOverlay::init()
{
    m_pFolder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
    m_pPicture = std::make_unique<QLabel>();
    m_pPicture->setFixedSize(kViewW, kViewH);
    QImage grey(kViewW, kViewH, QImage::Format_RGB32);
    grey.fill(QColor(0x80, 0x80, 0x80));
    m_pPicture->setPixmap(QPixmap::fromImage(grey));
    m_pLayer = new ItemLayer(m_pPicture.get());
    m_pLayer->m_nLayerIndex = 0;
    m_pLayer->InitMeasureSys();
    m_pLayer->SetCurScaleName(m_pLayer->m_pMeasureSys->GetLastScaleName());
    m_pLayer->resize(kViewW, kViewH);
    m_pLayer->SetViewSize(QSize(kViewW, kViewH));
    m_pLayer->SetImageSize(QSize(1920, 1080));
    m_pPicture->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pPicture.get()));

    // The side panels as the main window stacks them, and the data window.
    m_pSide = std::make_unique<QWidget>();
    m_pSide->resize(300, 1200);
    m_pScale = new ScaleSet(m_pSide.get());
    m_pTools = new MeasureForm(m_pSide.get());
    m_pTools->move(0, m_pScale->height());
    m_pData = new MeasureDataForm(m_pSide.get());
    m_pData->setGeometry(0, 600, 1200, 500);
    m_pSide->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pSide.get()));
    m_pLayer->GetScaleInfo();
}

void TestMeasurePanelsOverlay::cleanup()
{
    m_pSide.reset();
    m_pPicture.reset();
    m_pLayer = nullptr;
    m_pFolder.reset();
}

QLineEdit* TestMeasurePanelsOverlay::openEditor(int row, int column)
{
    auto* table = m_pData->findChild<DataTableWidget*>(QStringLiteral("tableWidget"));
    table->scrollToItem(table->item(row, column));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, column)).center());
    for (QLineEdit* line : table->viewport()->findChildren<QLineEdit*>()) {
        if (line->isVisible())
            return line;
    }
    return nullptr;
}

void TestMeasurePanelsOverlay::drawEditAndReshapeALength_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("zh-CN") << 0;
    QTest::newRow("en") << 1;
    QTest::newRow("zh-TW") << 2;
}

void TestMeasurePanelsOverlay::drawEditAndReshapeALength()
{
    QFETCH(int, language);
    MessagePassing::instance()->setLanguage(language);
    CCLObjectContainer& store = m_pLayer->m_pMeasureSys->m_objContainer;

    // Pick the length tool on the panel and draw 300 overlay pixels: 600 picture pixels.
    m_pTools->findChild<QToolButton*>(QStringLiteral("btn_0"))->click();
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(100, 100));
    moveMouse(m_pLayer, QPoint(250, 100));
    moveMouse(m_pLayer, QPoint(400, 100));
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(400, 100));
    QCOMPARE(store.AllObjects().size(), 1);

    auto* table = m_pData->findChild<DataTableWidget*>(QStringLiteral("tableWidget"));
    QVERIFY(table->item(0, 0));
    QVERIFY(!table->item(0, 0)->text().isEmpty());
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("600.00"));
    QVERIFY(!table->item(1, 0));

    // Type a new length: the shape takes it and the row shows the overlay's value.
    QSignalSpy edits(MessagePassing::instance(), &MessagePassing::setMeasureItemDataSignal);
    QLineEdit* line = openEditor(0, 1);
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("300"));
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_COMPARE(edits.size(), 1);
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("300.00"));
    CCLBaseObject* shape = store.AllObjects().first();
    QCOMPARE(QLineF(shape->m_vecPoints.at(0), shape->m_vecPoints.at(1)).length(), 300.0);

    // Letters change nothing and the cell shows the shape's value again.
    line = openEditor(0, 1);
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("abc"));
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_COMPARE(edits.size(), 2);
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("300.00"));
    QCOMPARE(QLineF(shape->m_vecPoints.at(0), shape->m_vecPoints.at(1)).length(), 300.0);
    QCOMPARE(edits.size(), 2);
}

void TestMeasurePanelsOverlay::calibrationPanelFollowsTheEngine()
{
    auto* names = m_pScale->findChild<QComboBox*>(QStringLiteral("combo_name"));
    auto* bits = m_pScale->findChild<QComboBox*>(QStringLiteral("combo_bit"));
    QVERIFY(names->count() >= 1);
    QCOMPARE(names->itemText(0), QStringLiteral("default"));
    QCOMPARE(names->currentText(), QStringLiteral("default"));

    // One decimal shows in the table at once; the answer does not echo back.
    QSignalSpy sentBits(MessagePassing::instance(), &MessagePassing::scaleBitsChangedSIGNAL);
    m_pTools->findChild<QToolButton*>(QStringLiteral("btn_0"))->click();
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(100, 200));
    moveMouse(m_pLayer, QPoint(300, 200));
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(300, 200));
    bits->setCurrentIndex(1);
    QCOMPARE(sentBits.size(), 1);
    auto* table = m_pData->findChild<DataTableWidget*>(QStringLiteral("tableWidget"));
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("400.0"));
}

QTEST_MAIN(TestMeasurePanelsOverlay)
#include "tst_measurepanels_overlay.moc"
