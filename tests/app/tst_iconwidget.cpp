/*
 * Exercises the status icon strip only through the hub's add, modify, remove and progress-bar
 * signals, and the zooming view used by the composition forms. Adding pushes a picture from
 * ":/res/IconWidget/<name>.png" and shows the strip; removing hides the clock and progress bar at
 * once but pops the top picture only after kRemoveDelayMs. The video icon starts a clock that
 * counts ticks as hours, minutes and seconds. Each case gets a fresh 800 by 600 parent with a
 * hidden strip at its top-right corner, while the hub is one instance shared by every case.
 */
#include "IconWidget.h"
#include "MessagePassing.h"
#include "NoWheelGraphicsView.h"
#include "TestDataFolder.h"
#include "TimerFence.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QLabel>
#include <QProgressBar>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {
// How long the strip keeps an icon after its removal, and the clock's tick.
constexpr int kRemoveDelayMs = 300;
// Matches the interval of the clock's QTimer, which addingVideoAgainRestartsClock checks.
constexpr int kClockTickMs = 1000;
} // namespace

// The status icon strip, driven through the hub, and the composition forms'
// zooming view.
class TestIconWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_base.reset(); }
    void init();
    void cleanup();

    void formAsBuilt();
    void videoRemovalStopsClockAtOnceIconAfterDelay();
    void twoRemovalsPopTwo();
    void modifyReplacesTopAndEmptyStackIsSafe();
    void clockFormat_data();
    void clockFormat();
    void addingVideoAgainRestartsClock();
    void progressBarShownAndHiddenByRemove();
    void everyIconPictureExists();

    void viewWheelZooms_data();
    void viewWheelZooms();
    void viewDoubleClickReportsRoundedPoint();

private:
    // Returns null if the strip has no child label with that name.
    QLabel* clock() { return m_strip->findChild<QLabel*>(QStringLiteral("label")); }

    // A data folder kept for the whole run, made in initTestCase and dropped in cleanupTestCase.
    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<QWidget> m_parent;
    // Owned by m_parent through Qt parenting, so it dangles between cleanup and the next init.
    IconWidget* m_strip = nullptr;
};

void TestIconWidget::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    // Calls the hub once so it is in place before any strip is made.
    MessagePassing::instance();
}

void TestIconWidget::init()
{
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(800, 600);
    m_strip = new IconWidget(m_parent.get());
    // With the strip 300 wide, this puts it at x = 800 - 300 = 500, the spot formAsBuilt expects.
    m_strip->placeHidden(QPoint(m_parent->width() - m_strip->width(), 0));
    m_parent->show();
}

void TestIconWidget::cleanup()
{
    // Deleting the parent deletes the strip too, so no icon stack or clock carries into the next
    // case.
    m_parent.reset();
}

void TestIconWidget::formAsBuilt()
{
    QCOMPARE(m_strip->objectName(), QStringLiteral("IconWidget"));
    QCOMPARE(m_strip->size(), QSize(300, 80));
    QCOMPARE(m_strip->pos(), QPoint(500, 0));
    QVERIFY(!m_strip->isVisible());
    // The picture fills the right 80 by 80 of the 300 by 80 strip, and the clock takes the 220 to
    // its left.
    QCOMPARE(m_strip->findChild<QLabel*>(QStringLiteral("labImg"))->geometry(), QRect(220, 0, 80, 80));
    QCOMPARE(clock()->geometry(), QRect(0, 0, 220, 40));
    QCOMPARE(clock()->font().pointSize(), 12);
    QVERIFY(clock()->font().bold());
    auto* bar = m_strip->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QCOMPARE(bar->geometry(), QRect(10, 30, 200, 20));
    QVERIFY(!bar->isTextVisible());
}

void TestIconWidget::videoRemovalStopsClockAtOnceIconAfterDelay()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitAddIcon(QStringLiteral("btnCamera"));
    hub->emitAddIcon(QStringLiteral("btnVideo"));
    QVERIFY(m_strip->isVisible());
    QVERIFY(clock()->isVisible());
    QCOMPARE(clock()->text(), QStringLiteral("00:00:00"));
    QElapsedTimer t;
    t.start();
    hub->emitRemoveIcon();
    // The clock hides at once, while the stack still holds both icons until the delay has passed.
    QVERIFY(!clock()->isVisible());
    QCOMPARE(m_strip->iconStack().size(), 2);
    QTRY_COMPARE(m_strip->iconStack().size(), 1);
    // 290 instead of 300 leaves room for a timer that fires a few milliseconds early.
    QVERIFY(t.elapsed() >= 290);
    QCOMPARE(m_strip->iconStack().last(), QStringLiteral(":/res/IconWidget/btnCamera.png"));
    // The clock stopped: past the second it would have ticked at, it shows none.
    QVERIFY(waitPastTimers(kClockTickMs));
    QCOMPARE(clock()->text(), QStringLiteral("00:00:00"));
}

void TestIconWidget::twoRemovalsPopTwo()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitAddIcon(QStringLiteral("btnAE"));
    hub->emitAddIcon(QStringLiteral("btnAWB"));
    hub->emitRemoveIcon();
    // A timer of the same delay armed between the two removals fires after the
    // first one's and before the second one's, however late the loop runs them.
    int between = -1;
    QObject context; // ends the timer with the case
    // Armed after the first removal's timer and before the second one's, with the same delay, so
    // it sees exactly one pop.
    QTimer::singleShot(kRemoveDelayMs, Qt::PreciseTimer, &context, [&] { between = m_strip->iconStack().size(); });
    hub->emitRemoveIcon();
    QTRY_COMPARE(m_strip->iconStack().size(), 0);
    QCOMPARE(between, 1);
    QVERIFY(!m_strip->isVisible());
}

void TestIconWidget::modifyReplacesTopAndEmptyStackIsSafe()
{
    MessagePassing* hub = MessagePassing::instance();
    // Modify and remove on an empty stack must not fail; the wait lets any delayed pop run before
    // the check.
    hub->emitModifyIcon(QStringLiteral("btnAE"));
    hub->emitRemoveIcon();
    QVERIFY(waitPastTimers(kRemoveDelayMs));
    QVERIFY(m_strip->iconStack().isEmpty());
    hub->emitAddIcon(QStringLiteral("btnAE"));
    // Modify swaps the top entry instead of pushing, so the stack still holds one picture.
    hub->emitModifyIcon(QStringLiteral("btnAWB"));
    QCOMPARE(m_strip->iconStack(), QStringList{QStringLiteral(":/res/IconWidget/btnAWB.png")});
    // A name without a picture still shows the strip.
    hub->emitModifyIcon(QStringLiteral("nothing"));
    QVERIFY(m_strip->isVisible());
}

void TestIconWidget::clockFormat_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1 << "00:00:01";
    QTest::newRow("3725") << 3725 << "01:02:05";
    // Hours do not wrap: 360061 s is 100 h, 1 min and 1 s, and 3725 s above is 1 h, 2 min and 5 s.
    QTest::newRow("100 hours") << 360000 + 61 << "100:01:01";
}

void TestIconWidget::clockFormat()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    MessagePassing::instance()->emitAddIcon(QStringLiteral("btnVideo"));
    for (int i = 0; i < seconds; ++i)
        QMetaObject::invokeMethod(m_strip, "oneSecUpdate");
    QCOMPARE(clock()->text(), text);
}

void TestIconWidget::addingVideoAgainRestartsClock()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitAddIcon(QStringLiteral("btnVideo"));
    // The first QTimer child; the interval check below shows that it is the clock's tick.
    auto* tick = m_strip->findChild<QTimer*>();
    QVERIFY(tick);
    QCOMPARE(tick->interval(), kClockTickMs);
    // The clock shows the seconds ticked since the video icon came: one, or
    // more where a busy machine held the loop past the next tick before the
    // look (a look for "00:00:01" alone could then miss it).
    QSignalSpy ticks(tick, &QTimer::timeout);
    // Builds the expected text from the number of ticks seen; this holds only below 60 ticks.
    const auto ticked = [&] { return QStringLiteral("00:00:%1").arg(ticks.count(), 2, 10, QLatin1Char('0')); };
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 1, 1500);
    QCOMPARE(clock()->text(), ticked());
    hub->emitAddIcon(QStringLiteral("btnVideo"));
    QCOMPARE(clock()->text(), QStringLiteral("00:00:00"));
    // The clock restarted from zero, so the tick count must restart as well.
    ticks.clear();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 1, 1500);
    QCOMPARE(clock()->text(), ticked());
}

void TestIconWidget::progressBarShownAndHiddenByRemove()
{
    auto* bar = m_strip->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    MessagePassing* hub = MessagePassing::instance();
    hub->emitAddIcon(QStringLiteral("btnCamera"));
    hub->emitAddIconProgressBar(42);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 42);
    hub->emitRemoveIcon();
    // Unlike the icon, the bar hides on the removal itself, without waiting for the delay.
    QVERIFY(!bar->isVisible());
}

void TestIconWidget::everyIconPictureExists()
{
    // The pictures behind the four icon names the cases above push.
    for (const char* name : {"btnAE", "btnAWB", "btnCamera", "btnVideo"})
        QVERIFY2(!QPixmap(QStringLiteral(":/res/IconWidget/%1.png").arg(QLatin1String(name))).isNull(), name);
}

void TestIconWidget::viewWheelZooms_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<double>("scale");
    QTest::newRow("in") << QList<int>{120} << 1.1;
    QTest::newRow("in twice") << QList<int>{120, 120} << 1.21;
    QTest::newRow("in and out") << QList<int>{120, -120} << 0.99;
    // Each positive delta scales by 1.1 and any other delta, zero included, by 0.9: 1.1 × 1.1 =
    // 1.21 and 1.1 × 0.9 = 0.99.
    QTest::newRow("zero delta zooms out") << QList<int>{0} << 0.9;
}

void TestIconWidget::viewWheelZooms()
{
    QFETCH(QList<int>, deltas);
    QFETCH(double, scale);
    // A scene larger than the view, so it has something to zoom over.
    QGraphicsScene scene(0, 0, 2000, 2000);
    NoWheelGraphicsView view;
    view.setScene(&scene);
    view.resize(300, 200);
    view.show();
    const int before = view.verticalScrollBar()->value();
    view.verticalScrollBar()->setValue(before);
    for (int d : deltas) {
        QWheelEvent e(QPointF(50, 50), QPointF(view.viewport()->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, d),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &e);
    }
    // Compared with a tolerance because the factors are products of doubles.
    QVERIFY(qAbs(view.transform().m11() - scale) < 1e-9);
    QVERIFY(qAbs(view.transform().m22() - scale) < 1e-9);
}

void TestIconWidget::viewDoubleClickReportsRoundedPoint()
{
    NoWheelGraphicsView view;
    view.resize(300, 200);
    view.show();
    QSignalSpy spy(&view, &NoWheelGraphicsView::addSIGN);
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(10.5, 20.4), QPointF(10.5, 20.4), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &e);
    QCOMPARE(spy.count(), 1);
    // The point is rounded, not cut off: 10.5 becomes 11 and 20.4 becomes 20.
    QCOMPARE(spy.at(0).at(0).toPoint(), QPoint(11, 20));
}

QTEST_MAIN(TestIconWidget)
#include "tst_iconwidget.moc"
