/*
 * Checks MeasureForm, the tool panel of 28 buttons named btn_0 to btn_27, which drives the rest of
 * the program only through signals on the MessagePassing hub. Most buttons send their own index as
 * a tool. Buttons 19 and 20 lock and unlock the moving of shapes, the checkable btn_21 switches
 * the auto edge state, and buttons 26 and 27 ask the hub's camera for a picture. The lock and auto
 * edge states are kept in MeasureForm.ini in the test data folder and sent to the hub when the
 * panel is built, and the panel also follows states raised by others. Each case builds its own
 * form, so init and cleanup only reset the globals, the language and the hub's camera.
 */
#include "MeasureForm.h"

#include "BaseCamera.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"

#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Records the snapshot requests the panel makes.
class SnapRecorder : public BaseCamera
{
public:
    // Overrides only snap, keeping every argument so that a case can check what the panel asked
    // for; no picture is taken.
    void snap(const QString& path, int type, bool autoName, bool timeSign, const QColor& colour, int timePos,
              int imgSize) override
    {
        calls << Call{path, type, autoName, timeSign, colour, timePos, imgSize};
    }
    struct Call
    {
        QString path;
        int type;
        bool autoName;
        bool timeSign;
        QColor colour;
        int timePos;
        int imgSize;
    };
    // One entry per snap call, in call order.
    QList<Call> calls;
};

} // namespace

class TestMeasureForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartSendsUnlockedAndEdgeSnapping();
    void storedStatesAreRestored();
    void toolButtonsSendTheirIndex_data();
    void toolButtonsSendTheirIndex();
    void lockButtonsSwapThroughTheHub();
    void autoEdgeToggleIsStoredAndEchoIsQuiet();
    void picturesNeedACamera();
    void picturesAskTheCamera_data();
    void picturesAskTheCamera();
    void hoverHintsFollowTheLanguage();
    void titlesInEveryLanguage_data();
    void titlesInEveryLanguage();
    void sizeIndexScalesButtonsAndPictures_data();
    void sizeIndexScalesButtonsAndPictures();

private:
    // Buttons are found by object name, so a missing index gives a null pointer.
    QToolButton* button(MeasureForm& form, int index)
    {
        return form.findChild<QToolButton*>(QStringLiteral("btn_%1").arg(index));
    }
    std::unique_ptr<TestDataFolder> m_pFolder;
};

void TestMeasureForm::init()
{
    m_pFolder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
}

void TestMeasureForm::cleanup()
{
    // The camera pointer is cleared because picturesAskTheCamera hands the hub a camera that lives
    // on its own stack.
    MessagePassing::instance()->setCamera(nullptr);
    g_nResolutionType = 10;
    m_pFolder.reset();
}

void TestMeasureForm::firstStartSendsUnlockedAndEdgeSnapping()
{
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy move(hub, &MessagePassing::setIsCanMoveItemSIGNAL);
    QSignalSpy edge(hub, &MessagePassing::setAutoEdgeStateSIGNAL);
    QSignalSpy tool(hub, &MessagePassing::useMeasureToolSIGNAL);
    MeasureForm form;
    // Construction alone sends the move state once as true and the auto edge state once as true,
    // and sends no tool.
    QCOMPARE(move.size(), 1);
    QCOMPARE(move.first().first().toBool(), true);
    QCOMPARE(edge.size(), 1);
    QCOMPARE(edge.first().first().toBool(), true);
    QVERIFY(tool.isEmpty());
    QVERIFY(button(form, 21)->isChecked());
    // isVisibleTo is checked against the form, which is never shown here: btn_20 is offered while
    // shapes can move, and btn_19 is hidden.
    QVERIFY(!button(form, 19)->isVisibleTo(&form));
    QVERIFY(button(form, 20)->isVisibleTo(&form));

    QSettings settings(m_pFolder->file(QStringLiteral("MeasureForm.ini")), QSettings::IniFormat);
    // A first start writes isAutoEdge as true but leaves isCanMoveItem unwritten.
    QCOMPARE(settings.value(QStringLiteral("isAutoEdge")).toString(), QStringLiteral("true"));
    QVERIFY(!settings.contains(QStringLiteral("isCanMoveItem")));
}

void TestMeasureForm::storedStatesAreRestored()
{
    QVERIFY(m_pFolder->write(QStringLiteral("MeasureForm.ini"), "isCanMoveItem=false\nisAutoEdge=false\n"));
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy move(hub, &MessagePassing::setIsCanMoveItemSIGNAL);
    QSignalSpy edge(hub, &MessagePassing::setAutoEdgeStateSIGNAL);
    MeasureForm form;
    QCOMPARE(move.size(), 1);
    QCOMPARE(move.first().first().toBool(), false);
    // With auto edge stored as false, no edge signal goes out at all, unlike a first start, which
    // sends true; the stored move state of false is sent and shows btn_19.
    QVERIFY(edge.isEmpty());
    QVERIFY(!button(form, 21)->isChecked());
    QVERIFY(button(form, 19)->isVisibleTo(&form));
    QVERIFY(!button(form, 20)->isVisibleTo(&form));
}

void TestMeasureForm::toolButtonsSendTheirIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("sendsTool");
    for (int i = 0; i < 28; ++i) {
        // Indices 0 to 18 and 22 to 25 send a tool; 19, 20, 21, 26 and 27 do not.
        const bool sends = i <= 18 || (i >= 22 && i <= 25);
        QTest::addRow("btn_%d", i) << i << sends;
    }
}

void TestMeasureForm::toolButtonsSendTheirIndex()
{
    QFETCH(int, index);
    QFETCH(bool, sendsTool);
    MeasureForm form;
    QSignalSpy tool(MessagePassing::instance(), &MessagePassing::useMeasureToolSIGNAL);
    QToolButton* b = button(form, index);
    QVERIFY(b);
    // Only btn_21 may be checkable.
    QVERIFY(!b->isCheckable() || index == 21);
    b->click();
    if (sendsTool) {
        QCOMPARE(tool.size(), 1);
        QCOMPARE(tool.first().first().toInt(), index);
    } else {
        QVERIFY(tool.isEmpty());
    }
}

void TestMeasureForm::lockButtonsSwapThroughTheHub()
{
    MeasureForm form;
    form.show();
    // The spy starts after construction, so only the clicks are counted.
    QSignalSpy move(MessagePassing::instance(), &MessagePassing::setIsCanMoveItemSIGNAL);
    QSettings settings(m_pFolder->file(QStringLiteral("MeasureForm.ini")), QSettings::IniFormat);

    button(form, 20)->click();
    QCOMPARE(move.size(), 1);
    // Clicking btn_20 sends false and swaps which lock button shows.
    QCOMPARE(move.last().first().toBool(), false);
    QVERIFY(button(form, 19)->isVisible());
    QVERIFY(!button(form, 20)->isVisible());
    // sync makes this QSettings object reload the file that the panel has written through its own
    // object.
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("isCanMoveItem")).toBool(), false);

    button(form, 19)->click();
    QCOMPARE(move.size(), 2);
    QCOMPARE(move.last().first().toBool(), true);
    QVERIFY(!button(form, 19)->isVisible());
    QVERIFY(button(form, 20)->isVisible());
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("isCanMoveItem")).toBool(), true);

    // Another sender's state is followed too.
    MessagePassing::instance()->emitSetIsCanMoveItem(false);
    QVERIFY(button(form, 19)->isVisible());
}

void TestMeasureForm::autoEdgeToggleIsStoredAndEchoIsQuiet()
{
    MeasureForm form;
    QSignalSpy edge(MessagePassing::instance(), &MessagePassing::setAutoEdgeStateSIGNAL);
    QSettings settings(m_pFolder->file(QStringLiteral("MeasureForm.ini")), QSettings::IniFormat);

    button(form, 21)->click();
    // One signal: the hub's echo sets the check mark without clicking again.
    QCOMPARE(edge.size(), 1);
    QCOMPARE(edge.first().first().toBool(), false);
    QVERIFY(!button(form, 21)->isChecked());
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("isAutoEdge")).toBool(), false);

    // A state raised elsewhere sets the check mark but is not stored, so the file keeps false.
    MessagePassing::instance()->emitSetAutoEdgeState(true);
    QVERIFY(button(form, 21)->isChecked());
    QCOMPARE(edge.size(), 2); // only the one just raised here
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("isAutoEdge")).toBool(), false);
}

void TestMeasureForm::picturesNeedACamera()
{
    MeasureForm form;
    QSignalSpy busy(MessagePassing::instance(), &MessagePassing::addIconCameraSIGNAL);
    button(form, 26)->click();
    button(form, 27)->click();
    // Without a camera, neither the busy signal nor the export folder appears.
    QVERIFY(busy.isEmpty());
    QVERIFY(!QFileInfo::exists(m_pFolder->file(QStringLiteral("Export/Image"))));
}

void TestMeasureForm::picturesAskTheCamera_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("type");
    // Screenshots ask for snapshot type 8 and graphics for type 9, each with its own file name
    // prefix.
    QTest::newRow("screenshot") << 26 << QStringLiteral("screenshot_") << 8;
    QTest::newRow("graphic") << 27 << QStringLiteral("graphic_") << 9;
}

void TestMeasureForm::picturesAskTheCamera()
{
    QFETCH(int, index);
    QFETCH(QString, prefix);
    QFETCH(int, type);
    SnapRecorder camera;
    MessagePassing::instance()->setCamera(&camera);
    MeasureForm form;
    QSignalSpy busy(MessagePassing::instance(), &MessagePassing::addIconCameraSIGNAL);
    button(form, index)->click();
    QCOMPARE(busy.size(), 1);
    QCOMPARE(camera.calls.size(), 1);
    const SnapRecorder::Call call = camera.calls.first();
    QCOMPARE(call.type, type);
    QVERIFY(call.autoName);
    QVERIFY(!call.timeSign);
    QCOMPARE(call.colour, QColor(Qt::red));
    QCOMPARE(call.timePos, 0);
    QCOMPARE(call.imgSize, 0);
    const QFileInfo info(call.path);
    // Canonical paths are compared so that relative parts or links in either path do not matter.
    QCOMPARE(QDir(info.absolutePath()).canonicalPath(),
             QDir(m_pFolder->file(QStringLiteral("Export/Image"))).canonicalPath());
    // The file name is the prefix followed by exactly seventeen digits and nothing else.
    QVERIFY(QRegularExpression(QStringLiteral("^%1\\d{17}$").arg(prefix)).match(info.fileName()).hasMatch());
    QSettings cameraSet(m_pFolder->file(QStringLiteral("CameraSet.ini")), QSettings::IniFormat);
    // A non-empty imgPath must also be written to CameraSet.ini.
    QVERIFY(!cameraSet.value(QStringLiteral("imgPath")).toString().isEmpty());
}

void TestMeasureForm::hoverHintsFollowTheLanguage()
{
    MeasureForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy hint(MessagePassing::instance(), &MessagePassing::bewriteTextUpdateSIGNAL);
    QToolButton* b = button(form, 23);
    // The hint is anchored at the top centre of the button, in screen coordinates.
    const QPoint top = b->mapToGlobal(QPoint(b->width() / 2, 0));

    QEvent enter(QEvent::Enter);
    // Enter is sent directly, with no mouse movement, so the hint does not depend on where the
    // pointer really is.
    QApplication::sendEvent(b, &enter);
    QCOMPARE(hint.size(), 1);
    QCOMPARE(hint.last().at(0).toBool(), true);
    QCOMPARE(hint.last().at(1).toPoint(), top);
    QCOMPARE(hint.last().at(2).toString(), QStringLiteral("标记"));

    MessagePassing::instance()->setLanguage(1);
    QTest::mouseClick(b, Qt::LeftButton); // the release shows it again
    QCOMPARE(hint.last().at(0).toBool(), true);
    QCOMPARE(hint.last().at(2).toString(), QStringLiteral("Sign"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    // Leaving hides the hint, with the point (0, 0) and an empty text.
    QCOMPARE(hint.last().at(0).toBool(), false);
    QCOMPARE(hint.last().at(1).toPoint(), QPoint(0, 0));
    QVERIFY(hint.last().at(2).toString().isEmpty());

    MessagePassing::instance()->setLanguage(2);
    // The same enter event is reused on btn_8 to see its text in language 2.
    QApplication::sendEvent(button(form, 8), &enter);
    QCOMPARE(hint.last().at(2).toString(), QStringLiteral("這線"));
}

void TestMeasureForm::titlesInEveryLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("tools");
    QTest::addColumn<QString>("functions");
    QTest::newRow("zh-CN") << 0 << QStringLiteral("测量工具") << QStringLiteral("测量功能");
    QTest::newRow("en") << 1 << QStringLiteral("Measure Tools") << QStringLiteral("Measure Function");
    QTest::newRow("zh-TW") << 2 << QStringLiteral("測量工具") << QStringLiteral("測量功能");
}

void TestMeasureForm::titlesInEveryLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, tools);
    QFETCH(QString, functions);
    MeasureForm form;
    // The language is switched after construction, so the titles must follow a live switch.
    MessagePassing::instance()->setLanguage(language);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("labTitle"))->text(), tools);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("labTitle_2"))->text(), functions);
    for (QToolButton* b : form.findChildren<QToolButton*>())
        QVERIFY(b->text().isEmpty());
}

void TestMeasureForm::sizeIndexScalesButtonsAndPictures_data()
{
    QTest::addColumn<int>("sizeIndex");
    for (int n : {10, 12, 14, 16, 18, 20})
        QTest::addRow("%d", n) << n;
}

void TestMeasureForm::sizeIndexScalesButtonsAndPictures()
{
    QFETCH(int, sizeIndex);
    g_nResolutionType = sizeIndex;
    MeasureForm form;
    // The form scales 274 by 400 by the index over ten in float, with fractions dropped: at 14,
    // 274*14*0.1=383.6 gives 383 and 400*14*0.1 gives 560. The same float steps are used so that
    // the rounding matches.
    QCOMPARE(form.size(), QSize(int(float(274 * sizeIndex) * 0.1f), int(float(400 * sizeIndex) * 0.1f)));
    QCOMPARE(form.findChild<QWidget*>(QStringLiteral("widgetTitle"))->maximumHeight(), 4 * sizeIndex);
    // Only the first title follows the index; the second stays 40 high.
    QCOMPARE(form.findChild<QWidget*>(QStringLiteral("widgetTitle_2"))->maximumHeight(), 40);
    const QList<QToolButton*> buttons = form.findChildren<QToolButton*>();
    QCOMPARE(buttons.size(), 28);
    for (QToolButton* b : buttons) {
        // Every button is a square fixed at five times the index, 70 pixels at 14.
        QCOMPARE(b->maximumSize(), QSize(5 * sizeIndex, 5 * sizeIndex));
        QCOMPARE(b->minimumSize(), QSize(5 * sizeIndex, 5 * sizeIndex));
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        QVERIFY(b->autoRaise());
        // Each button has one picture per size index, named after the button, e.g. btn_3_14.png,
        // at the button's own size.
        const QPixmap picture(QStringLiteral(":/res/MeasureForm/%1_%2.png").arg(b->objectName()).arg(sizeIndex));
        QCOMPARE(picture.size(), QSize(5 * sizeIndex, 5 * sizeIndex));
    }
    QCOMPARE(form.findChild<QWidget*>(QStringLiteral("widget_3"))->maximumSize(), QSize(5 * sizeIndex, 5 * sizeIndex));
    // line.png has no size suffix.
    QVERIFY(!QPixmap(QStringLiteral(":/res/MeasureForm/line.png")).isNull());
}

// QTEST_MAIN supplies main(); the moc include below is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestMeasureForm)
#include "tst_measureform.moc"
