#include "BaseCamera.h"
#include "GlobalApplication.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"

#include <QLineEdit>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

// Events go through GlobalApplication::notify exactly as the event loop sends them.
class TestGlobalApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_folder.reset(); }
    void init();
    void cleanup();

    void keysBecomeHubSignals_data();
    void keysBecomeHubSignals();
    void scannerModeTakesEveryKey();
    void wheelOverPicture_data();
    void wheelOverPicture();
    void wheelWithoutCameraOrElsewhereIsDispatched();

private:
    bool sendWheel(QObject* receiver, QPointF pos, QPoint angle);

    std::unique_ptr<TestDataFolder> m_folder;
    MessagePassing* m_hub = nullptr;
    std::unique_ptr<QLineEdit> m_edit;
};

void TestGlobalApplication::initTestCase()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
}

void TestGlobalApplication::init()
{
    m_hub->setGunMode(0);
    m_edit = std::make_unique<QLineEdit>();
    m_edit->show();
    m_edit->activateWindow();
    m_edit->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_edit.get()));
}

void TestGlobalApplication::cleanup()
{
    m_edit.reset();
    m_hub->setGunMode(0);
    m_hub->setCamera(nullptr);
}

void TestGlobalApplication::keysBecomeHubSignals_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("quits");
    QTest::addColumn<int>("snaps");
    QTest::addColumn<QString>("typed");
    QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 1 << 0 << "";
    QTest::newRow("ctrl+q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << 0 << 1 << "";
    QTest::newRow("ctrl+shift+q dispatched") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << 0 << "";
    QTest::newRow("alt+q dispatched") << int(Qt::Key_Q) << int(Qt::AltModifier) << 0 << 0 << "q";
    QTest::newRow("plain q typed") << int(Qt::Key_Q) << int(Qt::NoModifier) << 0 << 0 << "q";
}

void TestGlobalApplication::keysBecomeHubSignals()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, quits);
    QFETCH(int, snaps);
    QFETCH(QString, typed);
    QSignalSpy quit(m_hub, &MessagePassing::quitFullScreenSIGNAL);
    QSignalSpy snap(m_hub, &MessagePassing::snapCtrlQSIGNAL);
    QTest::keyClick(m_edit.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(quit.count(), quits);
    QCOMPARE(snap.count(), snaps);
    QCOMPARE(m_edit->text(), typed);
}

void TestGlobalApplication::scannerModeTakesEveryKey()
{
    QSignalSpy quit(m_hub, &MessagePassing::quitFullScreenSIGNAL);
    QSignalSpy code(m_hub, &MessagePassing::GunReturnSIGNAL);
    m_hub->setGunMode(1);
    QTest::keyClicks(m_edit.get(), QStringLiteral("ab12"));
    QTest::keyClick(m_edit.get(), Qt::Key_Escape); // quits full screen, leaves the code alone
    QCOMPARE(m_edit->text(), QString()); // nothing reached the field
    QCOMPARE(quit.count(), 1);
    QCOMPARE(m_hub->gunCode(), QStringLiteral("AB12"));
    QTest::keyClick(m_edit.get(), Qt::Key_Return);
    QVERIFY(!m_hub->isGunInputOpen());
    QTRY_COMPARE_WITH_TIMEOUT(code.count(), 1, 2000);
    QCOMPARE(code.at(0).at(0).toString(), QStringLiteral("AB12"));
}

bool TestGlobalApplication::sendWheel(QObject* receiver, QPointF pos, QPoint angle)
{
    QWheelEvent ev(pos, pos, QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    return qApp->notify(receiver, &ev);
}

void TestGlobalApplication::wheelOverPicture_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("adds");
    QTest::addColumn<int>("subs");
    QTest::addColumn<QPoint>("point");
    // Offsets: grandparent (5, 6), parent (10, 20), picture (100, 50): 115, 76 in all.
    QTest::newRow("up inside") << QPointF(215.4, 176.6) << QPoint(0, 120) << 1 << 0 << QPoint(100, 101);
    QTest::newRow("down inside") << QPointF(120, 80) << QPoint(0, -120) << 0 << 1 << QPoint(5, 4);
    QTest::newRow("delta 0 zooms out") << QPointF(120, 80) << QPoint(0, 0) << 0 << 1 << QPoint(5, 4);
    QTest::newRow("horizontal dominant") << QPointF(120, 80) << QPoint(120, -30) << 1 << 0 << QPoint(5, 4);
    QTest::newRow("top-left edge included") << QPointF(115, 76) << QPoint(0, 120) << 1 << 0 << QPoint(0, 0);
    QTest::newRow("bottom-right edge included") << QPointF(514, 375) << QPoint(0, 120) << 1 << 0 << QPoint(399, 299);
}

void TestGlobalApplication::wheelOverPicture()
{
    QFETCH(QPointF, pos);
    QFETCH(QPoint, angle);
    QFETCH(int, adds);
    QFETCH(int, subs);
    QFETCH(QPoint, point);
    QWidget grand;
    grand.move(5, 6);
    QWidget parent(&grand);
    parent.move(10, 20);
    QWidget picture(&parent);
    picture.setGeometry(100, 50, 400, 300);
    BaseCamera camera(&picture);
    m_hub->setCamera(&camera);
    QObject window;
    window.setObjectName(QStringLiteral("MianWidgetWindow"));

    QSignalSpy add(m_hub, &MessagePassing::wheelEventAddSIGNAL);
    QSignalSpy sub(m_hub, &MessagePassing::wheelEventSubSIGNAL);
    QVERIFY(sendWheel(&window, pos, angle));
    QCOMPARE(add.count(), adds);
    QCOMPARE(sub.count(), subs);
    QSignalSpy& fired = adds ? add : sub;
    QCOMPARE(fired.at(0).at(0).toPoint(), point);
}

void TestGlobalApplication::wheelWithoutCameraOrElsewhereIsDispatched()
{
    QSignalSpy add(m_hub, &MessagePassing::wheelEventAddSIGNAL);
    QSignalSpy sub(m_hub, &MessagePassing::wheelEventSubSIGNAL);
    QObject window;
    window.setObjectName(QStringLiteral("MianWidgetWindow"));
    sendWheel(&window, QPointF(10, 10), QPoint(0, 120)); // no camera

    QWidget picture;
    picture.resize(100, 100);
    BaseCamera camera(&picture);
    m_hub->setCamera(&camera);
    sendWheel(&window, QPointF(150, 10), QPoint(0, 120)); // outside the picture
    sendWheel(&window, QPointF(100, 50), QPoint(0, 120)); // one past the last pixel
    QObject other;
    other.setObjectName(QStringLiteral("mianwidgetwindow")); // the name is case-sensitive
    sendWheel(&other, QPointF(10, 10), QPoint(0, 120));
    BaseCamera orphan;
    m_hub->setCamera(&orphan); // no parent widget
    sendWheel(&window, QPointF(10, 10), QPoint(0, 120));
    QCOMPARE(add.count() + sub.count(), 0);
}

int main(int argc, char** argv)
{
    GlobalApplication app(argc, argv);
    TestGlobalApplication tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_globalapplication.moc"
