/*
 * Runs each check on both pages, JingShenForm for "sweep" rows and JingShenFormHigh for
 * "real-time", held through one FusionPage pointer. Each data function adds the "page" column, and
 * makePage builds the row's page. init gives every test a fresh TestDataFolder, an Export folder
 * under appFolder and language 1. cleanup destroys the page first, then restores the resolution
 * index and language and drops the folder. Widgets are found through child by object name, so the
 * names used here tie the tests to the forms' object names.
 */
#include "AppFolder.h"
#include "FileDialogAnswer.h"
#include "Globals.h"
#include "JingShenForm.h"
#include "JingShenFormHigh.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// What the focus-sweep and the real-time fusion pages share, run on both:
// each row builds one of the two pages, so a shared part wired to the wrong
// widget of either form shows here.
class TestFusionPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sharedTextsFollowTheLanguage_data();
    void sharedTextsFollowTheLanguage();
    void buttonsAndViewAtRest_data();
    void buttonsAndViewAtRest();
    void viewLeavesAndComesHome_data();
    void viewLeavesAndComesHome();
    void folderRow_data();
    void folderRow();
    void previewBoxLimit_data();
    void previewBoxLimit();
    void startStopAlignedAndSceneFitted_data();
    void startStopAlignedAndSceneFitted();

private:
    // For data functions that add more columns after "page".
    void addPageColumn();
    // One row for each page.
    void addPages();
    // The page of the current row's "page" column, not yet shown.
    void makePage();
    // Searches all descendants of the current page by object name; it gives null when no child has
    // that name and type, and needs makePage to have run.
    template<typename T>
    T* child(const char* name) const
    {
        return m_page->findChild<T*>(QLatin1String(name));
    }

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FusionPage> m_page;
};

void TestFusionPage::initTestCase()
{
    // The resolution index starts at 10, the same value cleanup restores after each test.
    g_nResolutionType = 10;
    // Creates the messaging instance once, before any page is built.
    MessagePassing::instance();
}

void TestFusionPage::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QDir().mkpath(appFolder() + QStringLiteral("/Export"));
    MessagePassing::instance()->setLanguage(1);
}

void TestFusionPage::cleanup()
{
    // The page goes first, while the globals and the test folder are still in place.
    m_page.reset();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(1);
    m_folder.reset();
}

void TestFusionPage::addPageColumn()
{
    QTest::addColumn<QString>("page");
}

void TestFusionPage::addPages()
{
    addPageColumn();
    QTest::newRow("sweep") << "sweep";
    QTest::newRow("real-time") << "real-time";
}

void TestFusionPage::makePage()
{
    // Any value other than "sweep" builds the real-time page.
    QFETCH(QString, page);
    if (page == QLatin1String("sweep"))
        m_page = std::make_unique<JingShenForm>();
    else
        m_page = std::make_unique<JingShenFormHigh>();
}

void TestFusionPage::sharedTextsFollowTheLanguage_data()
{
    addPageColumn();
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    // The texts are in the order that shown reads them: size label, save group title, path label,
    // select, export, start, stop, close, tip and reset.
    const QStringList zh{"图像尺寸：", "保存图片", "路径:", "选择", "导出", "开始", "停止", "退出",
                         "提示：建议从下向上移动", "重置"};
    const QStringList en{"Size:", "Save Image", "Path:", "Select", "Export", "Start", "Stop", "Close",
                         "Tip:Move from bottom to top", "Reset"};
    const QStringList tw{"圖像尺寸：", "保存圖片", "路徑:", "選擇", "導出", "開始", "停止", "退出",
                         "提示：建議從下向上移動", "重置"};
    for (const char* page : {"sweep", "real-time"}) {
        QTest::addRow("%s, Simplified Chinese", page) << page << 0 << zh;
        QTest::addRow("%s, English", page) << page << 1 << en;
        QTest::addRow("%s, Traditional Chinese", page) << page << 2 << tw;
        // An index the pages have no texts for leaves the English ones.
        QTest::addRow("%s, unknown language", page) << page << 3 << en;
    }
}

void TestFusionPage::sharedTextsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    makePage();
    // Emits the change signal directly, so the page's own reaction to it is what gets checked.
    emit MessagePassing::instance()->changeLanguageSIGNAL(language);
    const QStringList shown{child<QLabel>("label")->text(),        child<QGroupBox>("groupBox_2")->title(),
                            child<QLabel>("labPath")->text(),      child<QAbstractButton>("btnPath")->text(),
                            child<QAbstractButton>("btnExport")->text(), child<QAbstractButton>("btnStart")->text(),
                            child<QAbstractButton>("btnStop")->text(), child<QAbstractButton>("btnClose")->text(),
                            child<QLabel>("labTips")->text(),      child<QAbstractButton>("btnReset")->text()};
    QCOMPARE(shown, texts);
}

void TestFusionPage::buttonsAndViewAtRest_data()
{
    addPageColumn();
    QTest::addColumn<int>("scrollBars");
    // The sweep's view keeps its scroll bars; the real-time view has none.
    QTest::newRow("sweep") << "sweep" << int(Qt::ScrollBarAlwaysOn);
    QTest::newRow("real-time") << "real-time" << int(Qt::ScrollBarAlwaysOff);
}

void TestFusionPage::buttonsAndViewAtRest()
{
    QFETCH(int, scrollBars);
    makePage();
    m_page->show();
    // At rest only Start is shown of Start and Stop; Export, Close and Reset are disabled while
    // the path button is enabled.
    QVERIFY(child<QAbstractButton>("btnStart")->isVisible());
    QVERIFY(child<QAbstractButton>("btnStart")->isEnabled());
    QVERIFY(!child<QAbstractButton>("btnStop")->isVisible());
    for (const char* name : {"btnExport", "btnClose", "btnReset"})
        QVERIFY2(!child<QAbstractButton>(name)->isEnabled(), name);
    QVERIFY(child<QAbstractButton>("btnPath")->isEnabled());

    QGraphicsView* view = m_page->graphicsView();
    QCOMPARE(view, child<QGraphicsView>("graphicsView"));
    QCOMPARE(int(view->verticalScrollBarPolicy()), scrollBars);
    QCOMPARE(int(view->horizontalScrollBarPolicy()), scrollBars);
    QCOMPARE(view->dragMode(), QGraphicsView::ScrollHandDrag);
    QVERIFY(view->scene());
    // The scene is 1920 by 1080 and holds exactly one item.
    QCOMPARE(view->scene()->sceneRect(), QRectF(0, 0, 1920, 1080));
    QCOMPARE(view->scene()->items().size(), 1);
}

void TestFusionPage::viewLeavesAndComesHome_data()
{
    addPages();
}

void TestFusionPage::viewLeavesAndComesHome()
{
    makePage();
    QCOMPARE(m_page->getFrame(), child<QFrame>("frame"));
    QWidget* home = child<QWidget>("widget_rigtht");
    QGraphicsView* view = m_page->graphicsView();
    QCOMPARE(view->parentWidget(), home);
    // The main widget takes the view to the centre while the mode runs.
    QWidget centre;
    // Once restoreGraphicsView has taken the view back, the local centre widget no longer owns it
    // and does not delete it when it goes out of scope.
    view->setParent(&centre);
    m_page->restoreGraphicsView();
    QCOMPARE(view->parentWidget(), home);
    QVERIFY(!centre.findChild<QGraphicsView*>());
}

void TestFusionPage::folderRow_data()
{
    addPageColumn();
    QTest::addColumn<bool>("accept");
    for (const char* page : {"sweep", "real-time"}) {
        QTest::addRow("%s, chosen", page) << page << true;
        QTest::addRow("%s, cancelled", page) << page << false;
    }
}

void TestFusionPage::folderRow()
{
    QFETCH(bool, accept);
    makePage();
    m_page->show();
    auto* field = child<QLineEdit>("lineEditPath");
    const QString before = field->text();
    const QString chosen = m_folder->path() + QStringLiteral("/chosen");
    QVERIFY(QDir().mkpath(chosen));
    bool answered = false;
    // The folder dialog is modal, so click() does not return until it closes. A 20 ms timer owned
    // by the page polls for the active file dialog from inside the dialog's event loop and answers
    // it.
    auto* poll = new QTimer(m_page.get());
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, this, [&, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        answered = true;
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        if (!accept) {
            dialog->reject();
            return;
        }
        chooseInFileDialog(dialog, chosen);
        static_cast<QDialog*>(dialog)->accept(); // the dialog's own checks run
    });
    poll->start();
    child<QToolButton>("btnPath")->click();
    // Proves the dialog opened and was answered, not merely that click() returned.
    QVERIFY(answered);
    const QString stored =
        QSettings(QStringLiteral("./JingShenForm.ini"), QSettings::IniFormat).value(QStringLiteral("imgPath")).toString();
    if (accept) {
        QCOMPARE(QFileInfo(field->text()).absoluteFilePath(), QFileInfo(chosen).absoluteFilePath());
        QCOMPARE(QFileInfo(stored).absoluteFilePath(), QFileInfo(chosen).absoluteFilePath());
    } else {
        QCOMPARE(field->text(), before);
        // A cancelled choice changes neither the field nor the stored path.
        QVERIFY(QFileInfo(stored).absoluteFilePath() != QFileInfo(chosen).absoluteFilePath());
    }
}

void TestFusionPage::previewBoxLimit_data()
{
    addPageColumn();
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("most");
    for (const char* page : {"sweep", "real-time"}) {
        // Both limits are 16:9: 896 * 9 / 16 = 504 and 1792 * 9 / 16 = 1008.
        QTest::addRow("%s, index 10", page) << page << 10 << QSize(896, 504);
        QTest::addRow("%s, index 20", page) << page << 20 << QSize(1792, 1008);
    }
}

void TestFusionPage::previewBoxLimit()
{
    QFETCH(int, index);
    QFETCH(QSize, most);
    g_nResolutionType = index;
    makePage();
    m_page->show();
    // Wider than the box may be: the box stops at its limit, 16:9.
    m_page->resize(4000, m_page->height());
    auto* frame = child<QFrame>("frame");
    QTRY_COMPARE(frame->size(), most);
    QCOMPARE(frame->maximumSize(), most);
    // It asks for no width of its own, so it never holds the page (and the
    // side pane) wide: narrowed again, the box follows its row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int least = m_page->minimumSizeHint().width();
    QVERIFY(least < most.width());
    // Narrows to at least 400 pixels, and never below what the page can shrink to.
    const int narrow = qMax(400, least);
    m_page->resize(narrow, m_page->height());
    QWidget* row = child<QWidget>("widget_2");
    QTRY_VERIFY(row->width() <= narrow);
    // The height is the row's width times 9/16, truncated: a row of 600 gives 5400 * 0.0625 =
    // 337.5, so 337.
    QTRY_COMPARE(frame->size(), QSize(row->width(), int(row->width() * 9 * 0.0625)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // After narrowing, the page's least width is what it was, so the box never holds the page
    // wide.
    QCOMPARE(m_page->minimumSizeHint().width(), least);
}

void TestFusionPage::startStopAlignedAndSceneFitted_data()
{
    addPages();
}

void TestFusionPage::startStopAlignedAndSceneFitted()
{
    makePage();
    m_page->show();
    // Laid out again after showing, so the slot and Reset have their final geometry before the
    // buttons are compared.
    m_page->alignButtons();
    const QSize slot = child<QWidget>("widget_7")->size();
    const int resetY = child<QWidget>("btnReset")->y();
    for (const char* name : {"btnStart", "btnStop"}) {
        QWidget* button = child<QWidget>(name);
        // As large as the slot within the button's own limits.
        QCOMPARE(button->size(), slot.expandedTo(button->minimumSize()).boundedTo(button->maximumSize()));
        QCOMPARE(button->y(), resetY);
    }

    QGraphicsView* view = m_page->graphicsView();
    view->resize(480, 360);
    m_page->setSceneScale();
    // The scene is scaled to fit the view with its aspect kept: min(0.25, 0.333) gives 0.25 on
    // both axes.
    const qreal s = qMin(480.0 / 1920.0, 360.0 / 1080.0);
    QVERIFY(qAbs(view->transform().m11() - s) < 1e-6);
    QVERIFY(qAbs(view->transform().m22() - s) < 1e-6);
}

QTEST_MAIN(TestFusionPage)
#include "tst_fusionpage.moc"
