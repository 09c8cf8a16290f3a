/*
 * Sends key and wheel events through the application object and checks which MessagePassing hub
 * signals they turn into. It also checks that Qt's own dialog texts follow the hub's language once
 * followLanguage is called. init focuses a fresh QLineEdit so typed keys have a target. cleanup
 * turns scanner mode off, clears the camera, sets English and removes the application's connection
 * to language changes.
 */
#include "BaseCamera.h"
#include "GlobalApplication.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "WarningLog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTranslator>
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
    void qtTextsFollowLanguage_data();
    void qtTextsFollowLanguage();
    void missingQtCataloguesLeaveEnglish();

private:
    bool sendWheel(QObject* receiver, QPointF pos, QPoint angle);
    // Valid only because main builds a GlobalApplication; static_cast does no check.
    static GlobalApplication* app() { return static_cast<GlobalApplication*>(qApp); }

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
    // Scanner mode is off before each case, so keys are dispatched normally.
    m_hub->setGunMode(0);
    m_edit = std::make_unique<QLineEdit>();
    m_edit->show();
    m_edit->activateWindow();
    m_edit->setFocus();
    // Waits for activation so focus is settled before any key is sent.
    QVERIFY(QTest::qWaitForWindowActive(m_edit.get()));
}

void TestGlobalApplication::cleanup()
{
    m_edit.reset();
    m_hub->setGunMode(0);
    m_hub->setCamera(nullptr);
    // English, and not following: each case starts as main() does before followLanguage.
    m_hub->setLanguage(1);
    // Removes every connection from the hub's language signal to the application, so a case that
    // called followLanguage does not affect a later one.
    disconnect(m_hub, &MessagePassing::changeLanguageSIGNAL, app(), nullptr);
}

void TestGlobalApplication::keysBecomeHubSignals_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("quits");
    QTest::addColumn<int>("snaps");
    QTest::addColumn<QString>("typed");
    // Escape and Ctrl+Q become hub signals and type nothing; Ctrl+Shift+Q gives neither a signal
    // nor text, while Alt+Q and plain Q reach the field as q.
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
    // The field's text shows whether the key was passed on to the widget.
    QCOMPARE(m_edit->text(), typed);
}

void TestGlobalApplication::scannerModeTakesEveryKey()
{
    QSignalSpy quit(m_hub, &MessagePassing::quitFullScreenSIGNAL);
    QSignalSpy code(m_hub, &MessagePassing::GunReturnSIGNAL);
    // In scanner mode 1 the hub collects keys instead of letting them reach the field.
    m_hub->setGunMode(1);
    QTest::keyClicks(m_edit.get(), QStringLiteral("ab12"));
    QTest::keyClick(m_edit.get(), Qt::Key_Escape); // quits full screen, leaves the code alone
    QCOMPARE(m_edit->text(), QString()); // nothing reached the field
    QCOMPARE(quit.count(), 1);
    // The typed ab12 is collected as AB12.
    QCOMPARE(m_hub->gunCode(), QStringLiteral("AB12"));
    QTest::keyClick(m_edit.get(), Qt::Key_Return);
    // Return closes the scanner input; the code signal may arrive later, hence the two-second
    // wait.
    QVERIFY(!m_hub->isGunInputOpen());
    QTRY_COMPARE_WITH_TIMEOUT(code.count(), 1, 2000);
    QCOMPARE(code.at(0).at(0).toString(), QStringLiteral("AB12"));
}

bool TestGlobalApplication::sendWheel(QObject* receiver, QPointF pos, QPoint angle)
{
    // Local and global position are the same point, the pixel delta is empty, and only the angle
    // carries the turn.
    QWheelEvent ev(pos, pos, QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // notify delivers at once, so its result and any signals are in place before this returns.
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
    // A zero angle counts as zooming out.
    QTest::newRow("delta 0 zooms out") << QPointF(120, 80) << QPoint(0, 0) << 0 << 1 << QPoint(5, 4);
    // The larger axis decides: 120 across outweighs −30 down, so the turn counts as up.
    QTest::newRow("horizontal dominant") << QPointF(120, 80) << QPoint(120, -30) << 1 << 0 << QPoint(5, 4);
    QTest::newRow("top-left edge included") << QPointF(115, 76) << QPoint(0, 120) << 1 << 0 << QPoint(0, 0);
    // 514 − 115 and 375 − 76 give 399, 299, the last pixel of the 400 x 300 picture, which is
    // still inside.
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
    // The camera's parent is the picture widget, whose area the wheel position is tested against.
    BaseCamera camera(&picture);
    m_hub->setCamera(&camera);
    QObject window;
    // Wheel events count only when sent to an object with this exact name.
    window.setObjectName(QStringLiteral("MianWidgetWindow"));

    QSignalSpy add(m_hub, &MessagePassing::wheelEventAddSIGNAL);
    QSignalSpy sub(m_hub, &MessagePassing::wheelEventSubSIGNAL);
    // notify must report the event as handled.
    QVERIFY(sendWheel(&window, pos, angle));
    QCOMPARE(add.count(), adds);
    QCOMPARE(sub.count(), subs);
    // The point is read from whichever signal fired and is in picture coordinates.
    QSignalSpy& fired = adds ? add : sub;
    QCOMPARE(fired.at(0).at(0).toPoint(), point);
}

void TestGlobalApplication::wheelWithoutCameraOrElsewhereIsDispatched()
{
    QSignalSpy add(m_hub, &MessagePassing::wheelEventAddSIGNAL);
    QSignalSpy sub(m_hub, &MessagePassing::wheelEventSubSIGNAL);
    QObject window;
    window.setObjectName(QStringLiteral("MianWidgetWindow"));
    // None of the sends below may raise a zoom signal; the counts are checked once at the end.
    sendWheel(&window, QPointF(10, 10), QPoint(0, 120)); // no camera

    QWidget picture;
    picture.resize(100, 100);
    BaseCamera camera(&picture);
    m_hub->setCamera(&camera);
    sendWheel(&window, QPointF(150, 10), QPoint(0, 120)); // outside the picture
    // 100, 50 is one past column 99 of the 100-wide picture, so the right edge is exclusive.
    sendWheel(&window, QPointF(100, 50), QPoint(0, 120)); // one past the last pixel
    QObject other;
    other.setObjectName(QStringLiteral("mianwidgetwindow")); // the name is case-sensitive
    sendWheel(&other, QPointF(10, 10), QPoint(0, 120));
    // A camera with no parent widget has no picture area to test against.
    BaseCamera orphan;
    m_hub->setCamera(&orphan); // no parent widget
    sendWheel(&window, QPointF(10, 10), QPoint(0, 120));
    QCOMPARE(add.count() + sub.count(), 0);
}

namespace {

// What Qt's catalogue says for a text, read from the installed file; the text
// itself for English (no catalogue).
QString qtText(const QString& catalogue, const char* context, const char* text)
{
    // English has no catalogue, so the source text is the expected text.
    if (catalogue.isEmpty())
        return QString::fromLatin1(text);
    QTranslator translator;
    // An empty result means the catalogue could not be loaded; the test turns that into a
    // not-installed failure.
    if (!translator.load(catalogue, QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return QString();
    return translator.translate(context, text);
}

struct QtTexts
{
    QString cancel;
    QString lookIn;
    QString ok;
};

// Qt's own widgets as the program opens them: a folder chooser and a message box.
struct QtDialogs
{
    QtDialogs()
        : box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel)
    {
        // Qt's own dialog rather than the platform's, so its child widgets buttonBox and
        // lookInLabel exist and can be read.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::Directory);
        // Both are shown and modeless, so they are live widgets that receive language change
        // events.
        chooser.show();
        box.show();
    }

    QtTexts texts() const
    {
        QtTexts t;
        // A missing child leaves that text empty, which then fails the comparison.
        if (auto* buttons = chooser.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            t.cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        if (auto* label = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel")))
            t.lookIn = label->text();
        t.ok = box.button(QMessageBox::Ok)->text();
        return t;
    }

    QFileDialog chooser;
    QMessageBox box;
};

} // namespace

void TestGlobalApplication::qtTextsFollowLanguage_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("switches");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("cancel");
    // 0 中(简), 1 En, 2 中(繁): the stored language before the first window, then the operator's choices.
    QTest::newRow("中(简) at start") << 0 << QList<int>{} << "qtbase_zh_CN" << "取消";
    QTest::newRow("中(繁) at start") << 2 << QList<int>{} << "qtbase_zh_TW" << "取消";
    QTest::newRow("En at start") << 1 << QList<int>{} << "" << "Cancel";
    QTest::newRow("En to 中(简)") << 1 << QList<int>{0} << "qtbase_zh_CN" << "取消";
    QTest::newRow("中(简) to 中(繁)") << 0 << QList<int>{2} << "qtbase_zh_TW" << "取消";
    QTest::newRow("中(繁) back to En") << 2 << QList<int>{1} << "" << "Cancel";
    QTest::newRow("中(简) back to En") << 0 << QList<int>{1} << "" << "Cancel";
    QTest::newRow("中(简), En, 中(繁)") << 0 << QList<int>{1, 2} << "qtbase_zh_TW" << "取消";
}

void TestGlobalApplication::qtTextsFollowLanguage()
{
    QFETCH(int, start);
    QFETCH(QList<int>, switches);
    QFETCH(QString, catalogue);
    QFETCH(QString, cancel);
    // Cancel comes from the row, and the other two are looked up in Qt's catalogue under the
    // contexts QFileDialog and QPlatformTheme.
    const QtTexts expected{cancel, qtText(catalogue, "QFileDialog", "Look in:"),
                           qtText(catalogue, "QPlatformTheme", "OK")};
    QVERIFY2(!expected.lookIn.isEmpty(), qPrintable(catalogue + " is not installed"));
    if (!catalogue.isEmpty()) // the catalogue really translates these
        QVERIFY(expected.lookIn != QLatin1String("Look in:") && expected.ok != QLatin1String("OK"));

    // The language is set before followLanguage, as a stored setting would be, and is then changed
    // while the dialogs in before are open.
    m_hub->setLanguage(start);
    app()->followLanguage();
    QtDialogs before; // open while the language changes
    for (int language : switches)
        m_hub->setLanguage(language);
    // Opened after the last switch, so its texts must be right at once.
    QtDialogs after;

    const QtTexts shown = after.texts();
    QCOMPARE(shown.cancel, expected.cancel);
    QCOMPARE(shown.lookIn, expected.lookIn);
    QCOMPARE(shown.ok, expected.ok);
    // Open dialogs change with the language change events.
    QTRY_COMPARE(before.texts().cancel, expected.cancel);
    QTRY_COMPARE(before.texts().lookIn, expected.lookIn);
    QTRY_COMPARE(before.texts().ok, expected.ok);
}

void TestGlobalApplication::missingQtCataloguesLeaveEnglish()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    WarningLog log(QStringLiteral("[Language]"));
    m_hub->setLanguage(0);
    // Catalogues are looked up in an empty folder, so none can load.
    app()->followLanguage(empty.path());
    for (int language : {2, 1, 0}) {
        m_hub->setLanguage(language);
        QtDialogs dialogs;
        const QtTexts shown = dialogs.texts();
        QCOMPARE(shown.cancel, QStringLiteral("Cancel"));
        QCOMPARE(shown.lookIn, QStringLiteral("Look in:"));
        QCOMPARE(shown.ok, QStringLiteral("OK"));
    }
    // Exactly one [Language] warning is expected across the start and the three switches, not one
    // per switch.
    QCOMPARE(log.lines().size(), 1);
}

int main(int argc, char** argv)
{
    // Built here instead of through QTEST_MAIN, so qApp is a GlobalApplication, which app() and
    // sendWheel rely on.
    GlobalApplication app(argc, argv);
    TestGlobalApplication tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_globalapplication.moc"
