/*
 * Tests JudgetDialog, a frameless two-button dialog that either asks for a picture, video or file
 * name or asks the operator to confirm a removal or an algorithm switch. Each test builds it after
 * setting resolution index 10, language 0 and image type jpg, and cleanup restores the same
 * globals. face() sums up what the prompt label, the name field and the suffix label show, and
 * most tests compare it after setMode. Further tests cover exec results, button texts per
 * language, geometry per resolution index, and the static file-name check.
 */
#include "JudgetDialog.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

class TestJudgetDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void builtWithButtonsOnly();
    void modes_data();
    void modes();
    void modeAfterMode_data();
    void modeAfterMode();
    void pictureSuffixReadWhenTheModeIsSet();
    void unknownModeChangesNothing_data();
    void unknownModeChangesNothing();
    void result_data();
    void result();
    void buttonTexts_data();
    void buttonTexts();
    void sizeIndexes_data();
    void sizeIndexes();
    void plainFileNames_data();
    void plainFileNames();

private:
    // Finds a named child of the current dialog, or null.
    template<typename T>
    T* child(const char* name) const
    {
        return m_pDialog->findChild<T*>(QLatin1String(name));
    }
    // What the operator sees of the message area.
    QStringList face() const;

    std::unique_ptr<TestDataFolder> m_pFolder;
    std::unique_ptr<JudgetDialog> m_pDialog;
};

void TestJudgetDialog::init()
{
    m_pFolder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
    MessagePassing::instance()->m_strImgType = QStringLiteral("jpg");
    m_pDialog = std::make_unique<JudgetDialog>();
}

void TestJudgetDialog::cleanup()
{
    m_pDialog.reset();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
    MessagePassing::instance()->m_strImgType = QStringLiteral("jpg");
    m_pFolder.reset();
}

// Visibility is taken relative to the window with isVisibleTo, so it is judged correctly while the
// dialog is not shown. Returns six strings: shown or hidden, then the text, for the prompt, the
// line edit and the suffix.
QStringList TestJudgetDialog::face() const
{
    const auto shown = [](const QWidget* w) { return w->isVisibleTo(w->window()) ? QStringLiteral("shown") : QStringLiteral("hidden"); };
    return {shown(child<QLabel>("label")),      child<QLabel>("label")->text(),
            shown(child<QLineEdit>("lineEdit")), child<QLineEdit>("lineEdit")->text(),
            shown(child<QLabel>("labSuffix")),   child<QLabel>("labSuffix")->text()};
}

// As built, the dialog has no title, system, close, help or stay-on-top hints and no context menu.
// Everything except the buttons is hidden, and the suffix already reads .jpg. OK and Cancel are
// visible and take no focus, and the logo, close icon and top background image are loaded from
// resources.
void TestJudgetDialog::builtWithButtonsOnly()
{
    const Qt::WindowFlags flags = m_pDialog->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!(flags & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                       | Qt::WindowContextHelpButtonHint | Qt::WindowStaysOnTopHint)));
    QCOMPARE(m_pDialog->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(face(), (QStringList{"hidden", "", "hidden", "", "hidden", ".jpg"}));
    QVERIFY(child<QToolButton>("btnOK")->isVisibleTo(m_pDialog.get()));
    QVERIFY(child<QToolButton>("btnNO")->isVisibleTo(m_pDialog.get()));
    QCOMPARE(child<QToolButton>("btnOK")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(child<QToolButton>("btnNO")->focusPolicy(), Qt::NoFocus);
    QVERIFY(child<QLabel>("labTitle")->text().isEmpty());
    QVERIFY(child<QLabel>("labLogo")->pixmap() && !child<QLabel>("labLogo")->pixmap()->isNull());
    QVERIFY(!child<QToolButton>("btnClose")->icon().isNull());
    QCOMPARE(child<QWidget>("widget_top")->styleSheet(),
             QStringLiteral("QWidget#widget_top{background:url(:/res/MainWindow/widget_top.png);}"));
    QVERIFY(!QPixmap(QStringLiteral(":/res/MainWindow/widget_top.png")).isNull());
}

// Mode 0 is picture with the image suffix, 1 is video with .mp4, 2 is remove, 3 is file and 4 is
// algorithm switch. Modes 0 and 1 show field and suffix, 3 shows only the field, and 2 and 4 only
// the prompt. Prompts come in languages 0–2.
void TestJudgetDialog::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("face");
    QTest::newRow("picture zh-CN") << 0 << 0 << QStringList{"shown", "请输入图片名字：", "shown", "", "shown", ".jpg"};
    QTest::newRow("picture en") << 0 << 1
                                << QStringList{"shown", "Please input image Name：", "shown", "", "shown", ".jpg"};
    QTest::newRow("picture zh-TW") << 0 << 2 << QStringList{"shown", "請輸入圖片名字：", "shown", "", "shown", ".jpg"};
    QTest::newRow("video zh-CN") << 1 << 0 << QStringList{"shown", "请输入录像名字：", "shown", "", "shown", ".mp4"};
    QTest::newRow("video en") << 1 << 1
                              << QStringList{"shown", "Please input video Name：", "shown", "", "shown", ".mp4"};
    QTest::newRow("video zh-TW") << 1 << 2 << QStringList{"shown", "請輸入錄像名字：", "shown", "", "shown", ".mp4"};
    QTest::newRow("remove zh-CN") << 2 << 0
                                  << QStringList{"shown", "确认删除该图片文件吗？", "hidden", "", "hidden", ".jpg"};
    QTest::newRow("remove en") << 2 << 1
                               << QStringList{"shown", "Is remove this image now?", "hidden", "", "hidden", ".jpg"};
    QTest::newRow("remove zh-TW") << 2 << 2
                                  << QStringList{"shown", "確認刪除該圖片文件嗎？", "hidden", "", "hidden", ".jpg"};
    QTest::newRow("file zh-CN") << 3 << 0 << QStringList{"shown", "请输入文件名称：", "shown", "", "hidden", ".jpg"};
    QTest::newRow("file en") << 3 << 1
                             << QStringList{"shown", "Please input file Name：", "shown", "", "hidden", ".jpg"};
    QTest::newRow("file zh-TW") << 3 << 2 << QStringList{"shown", "請輸入文件名稱：", "shown", "", "hidden", ".jpg"};
    QTest::newRow("algorithm zh-CN") << 4 << 0
                                     << QStringList{"shown", "切换算法需要重置图像，请确认是否切换？", "hidden", "",
                                                    "hidden", ".jpg"};
    QTest::newRow("algorithm en") << 4 << 1
                                  << QStringList{"shown", "Switch algorithm requires reset the image, please confirm?",
                                                 "hidden", "", "hidden", ".jpg"};
    QTest::newRow("algorithm zh-TW") << 4 << 2
                                     << QStringList{"shown", "切換算法需要重置圖像，請確認是否切換？", "hidden", "",
                                                    "hidden", ".jpg"};
}

void TestJudgetDialog::modes()
{
    QFETCH(int, mode);
    QFETCH(int, language);
    QFETCH(QStringList, face);
    MessagePassing::instance()->setLanguage(language);
    // Text left in the field shows whether setMode clears it.
    child<QLineEdit>("lineEdit")->setText(QStringLiteral("left over"));
    m_pDialog->setMode(mode);
    QStringList expected = face;
    // A hidden line edit keeps what it had.
    if (expected.at(2) == QLatin1String("hidden"))
        expected[3] = QStringLiteral("left over");
    QCOMPARE(this->face(), expected);
    // Alignment is checked only when the field is shown.
    if (expected.at(2) == QLatin1String("shown"))
        QCOMPARE(child<QLineEdit>("lineEdit")->alignment(), Qt::AlignLeft | Qt::AlignHCenter);
}

// Changing mode resets only what the new mode shows. Remove after picture keeps the typed text in
// the hidden field, and file after video clears the field but leaves ".mp4" on the hidden suffix.
// Picture after algorithm sets ".jpg" again.
void TestJudgetDialog::modeAfterMode_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("then");
    QTest::addColumn<QStringList>("face");
    QTest::newRow("remove after picture")
        << 0 << 2 << QStringList{"shown", "Is remove this image now?", "hidden", "typed", "hidden", ".jpg"};
    QTest::newRow("file after video") << 1 << 3
                                      << QStringList{"shown", "Please input file Name：", "shown", "", "hidden", ".mp4"};
    QTest::newRow("picture after algorithm")
        << 4 << 0 << QStringList{"shown", "Please input image Name：", "shown", "", "shown", ".jpg"};
}

void TestJudgetDialog::modeAfterMode()
{
    QFETCH(int, first);
    QFETCH(int, then);
    QFETCH(QStringList, face);
    MessagePassing::instance()->setLanguage(1);
    m_pDialog->setMode(first);
    child<QLineEdit>("lineEdit")->setText(QStringLiteral("typed"));
    m_pDialog->setMode(then);
    QCOMPARE(this->face(), face);
}

// The suffix comes from m_strImgType at the moment setMode runs; changing the type afterwards
// shows nothing until setMode is called again.
void TestJudgetDialog::pictureSuffixReadWhenTheModeIsSet()
{
    MessagePassing::instance()->m_strImgType = QStringLiteral("png");
    m_pDialog->setMode(0);
    QCOMPARE(child<QLabel>("labSuffix")->text(), QStringLiteral(".png"));
    MessagePassing::instance()->m_strImgType = QStringLiteral("bmp");
    QCOMPARE(child<QLabel>("labSuffix")->text(), QStringLiteral(".png"));
    m_pDialog->setMode(0);
    QCOMPARE(child<QLabel>("labSuffix")->text(), QStringLiteral(".bmp"));
}

// Modes outside 0–4, including -1 on a fresh dialog, leave the face exactly as it was.
void TestJudgetDialog::unknownModeChangesNothing_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("mode");
    QTest::newRow("5 after video") << 1 << 5;
    QTest::newRow("-1 after remove") << 2 << -1;
    QTest::newRow("5 when built") << -1 << 5;
}

void TestJudgetDialog::unknownModeChangesNothing()
{
    QFETCH(int, before);
    QFETCH(int, mode);
    m_pDialog->setMode(before);
    child<QLineEdit>("lineEdit")->setText(QStringLiteral("kept"));
    const QStringList was = face();
    m_pDialog->setMode(mode);
    QCOMPARE(face(), was);
}

void TestJudgetDialog::result_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("okSignals");
    QTest::newRow("OK with a name") << "btnOK" << "sample 1" << int(QDialog::Accepted) << 1;
    QTest::newRow("OK with nothing typed") << "btnOK" << "" << int(QDialog::Accepted) << 1;
    QTest::newRow("OK with a path") << "btnOK" << "../x" << int(QDialog::Accepted) << 1;
    QTest::newRow("Cancel") << "btnNO" << "sample 1" << int(QDialog::Rejected) << 0;
    QTest::newRow("close button") << "btnClose" << "sample 1" << int(QDialog::Rejected) << 0;
    QTest::newRow("Escape") << "Escape" << "sample 1" << int(QDialog::Rejected) << 0;
}

// The single shot runs once exec() has started its loop; it types and then clicks the named button
// or presses Escape. OK accepts whatever was typed, even empty or "../x", and emits
// btnOKClickSIGNAL once while still visible. Cancel, close and Escape reject without emitting it.
void TestJudgetDialog::result()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(int, result);
    QFETCH(int, okSignals);
    m_pDialog->setMode(0);
    QList<bool> visibleAtSignal;
    connect(m_pDialog.get(), &JudgetDialog::btnOKClickSIGNAL, this,
            [&visibleAtSignal, this] { visibleAtSignal << m_pDialog->isVisible(); });

    QTimer::singleShot(0, m_pDialog.get(), [this, action, typed] {
        QTest::keyClicks(child<QLineEdit>("lineEdit"), typed);
        if (action == QLatin1String("Escape"))
            QTest::keyClick(m_pDialog.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(m_pDialog->findChild<QToolButton*>(action), Qt::LeftButton);
    });
    QCOMPARE(m_pDialog->exec(), result);
    QCOMPARE(visibleAtSignal.size(), okSignals);
    QVERIFY(!visibleAtSignal.contains(false));
    QVERIFY(!m_pDialog->isVisible());
    // Read after closing, as typed and without the suffix.
    QCOMPARE(m_pDialog->inputText(), typed);
}

// Button texts come from the language set when the dialog is built; a later language change does
// not touch them.
void TestJudgetDialog::buttonTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("zh-CN") << 0 << QStringLiteral("确定") << QStringLiteral("取消");
    QTest::newRow("en") << 1 << QStringLiteral("Ok") << QStringLiteral("Cancel");
    QTest::newRow("zh-TW") << 2 << QStringLiteral("確定") << QStringLiteral("取消");
}

void TestJudgetDialog::buttonTexts()
{
    QFETCH(int, language);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    MessagePassing::instance()->setLanguage(language);
    JudgetDialog dialog;
    QCOMPARE(dialog.findChild<QToolButton*>(QStringLiteral("btnOK"))->text(), ok);
    QCOMPARE(dialog.findChild<QToolButton*>(QStringLiteral("btnNO"))->text(), cancel);
    // It keeps the language it was built in.
    MessagePassing::instance()->setLanguage(language == 1 ? 0 : 1);
    QCOMPARE(dialog.findChild<QToolButton*>(QStringLiteral("btnOK"))->text(), ok);
}

void TestJudgetDialog::sizeIndexes_data()
{
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("down");
    QTest::addColumn<int>("close");
    QTest::addColumn<QRect>("ok");
    QTest::addColumn<QRect>("cancel");
    QTest::newRow("10") << 10 << QSize(400, 200) << 41 << 50 << 23 << QRect(200, 7, 80, 35) << QRect(300, 7, 80, 35);
    QTest::newRow("14") << 14 << QSize(560, 280) << 57 << 70 << 32 << QRect(280, 10, 112, 49)
                        << QRect(420, 10, 112, 49);
    QTest::newRow("20") << 20 << QSize(800, 400) << 82 << 100 << 46 << QRect(400, 14, 160, 70)
                        << QRect(600, 14, 160, 70);
}

void TestJudgetDialog::sizeIndexes()
{
    QFETCH(int, sizeIndex);
    QFETCH(QSize, size);
    QFETCH(int, top);
    QFETCH(int, down);
    QFETCH(int, close);
    QFETCH(QRect, ok);
    QFETCH(QRect, cancel);
    g_nResolutionType = sizeIndex;
    // The dialog is rebuilt because the resolution index is read when it is constructed.
    m_pDialog = std::make_unique<JudgetDialog>();
    QCOMPARE(m_pDialog->size(), size);
    QCOMPARE(child<QWidget>("widget_top")->maximumHeight(), top);
    QCOMPARE(child<QWidget>("widget_down")->maximumHeight(), down);
    for (const char* name : {"btnClose", "labLogo"}) {
        QCOMPARE(child<QWidget>(name)->minimumSize(), QSize(close, close));
        QCOMPARE(child<QWidget>(name)->maximumSize(), QSize(close, close));
    }
    QCOMPARE(child<QToolButton>("btnClose")->iconSize(), QSize(close, close));
    QCOMPARE(child<QLabel>("labLogo")->pixmap()->width(), close);
    QCOMPARE(child<QToolButton>("btnOK")->geometry(), ok);
    QCOMPARE(child<QToolButton>("btnNO")->geometry(), cancel);
    // Laid out on show, the buttons keep their places.
    m_pDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pDialog.get()));
    QCOMPARE(m_pDialog->size(), size);
    QCOMPARE(child<QToolButton>("btnOK")->geometry(), ok);
    QCOMPARE(child<QToolButton>("btnClose")->size(), QSize(close, close));
}

// Rows cover full-width colons, CJK text, spaces, dots and a leading dot, all accepted. Refused
// are the empty string, "." and "..", slashes or backslashes, control characters (NUL, tab,
// newline, DEL 0x7F, C1 0x85) and the reserved characters.
void TestJudgetDialog::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("word") << "sample" << true;
    QTest::newRow("spaces and dots") << "sample 1.v2" << true;
    QTest::newRow("Chinese") << "样品 图片" << true;
    QTest::newRow("full-width colon") << "样品：1" << true;
    QTest::newRow("leading dot") << ".hidden" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent path") << "../x" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("sub folder") << "a/b" << false;
    QTest::newRow("backslash") << "..\\x" << false;
    QTest::newRow("line break") << "a\nb" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("nul") << QString(QChar(0)) + "a" << false;
    QTest::newRow("delete") << QString("a") + QChar(0x7f) << false;
    QTest::newRow("C1 control") << QString("a") + QChar(0x85) << false;
    // Iterating the QByteArray yields its seven characters without the terminator. Each gives a
    // row named after the character, testing "a" + c + "b".
    for (const char c : QByteArray("<>:\"|?*"))
        QTest::addRow("%c", c) << QStringLiteral("a%1b").arg(QLatin1Char(c)) << false;
}

void TestJudgetDialog::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(JudgetDialog::isPlainFileName(name), plain);
}

QTEST_MAIN(TestJudgetDialog)
#include "tst_judgetdialog.moc"
