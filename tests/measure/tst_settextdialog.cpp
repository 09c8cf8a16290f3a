/*
 * Checks the one-line text-entry dialog: its form, the texts chosen by the MessagePassing
 * language, the fixed size chosen by g_nResolutionType and the exec result for each way of closing
 * it. Both globals are read only when the dialog is built, so each case sets them first, and
 * cleanup restores language 0 and size index 10 after every case.
 */
#include "Globals.h"
#include "MessagePassing.h"
#include "SetTextDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestSetTextDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void form();
    void textsPerLanguage_data();
    void textsPerLanguage();
    void fixedSizePerSizeIndex_data();
    void fixedSizePerSizeIndex();
    void answers_data();
    void answers();
};

// Runs after every data row as well, so no row inherits another row's language or size.
void TestSetTextDialog::cleanup()
{
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
}

void TestSetTextDialog::form()
{
    SetTextDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("SetTextDialog"));
    auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    QVERIFY(line && dialog.findChild<QLabel*>(QStringLiteral("label")));
    QVERIFY(line->text().isEmpty());
    // Right-clicking the line opens no menu.
    QCOMPARE(line->contextMenuPolicy(), Qt::NoContextMenu);
    // Every child widget takes focus only by click, not just the line edit.
    for (QWidget* w : dialog.findChildren<QWidget*>())
        QCOMPARE(w->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(dialog.focusPolicy(), Qt::ClickFocus);
    QVERIFY(dialog.windowTitle().isEmpty());
    QVERIFY(!dialog.windowIcon().isNull());
    // The dialog stays above other windows and shows a close button.
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // Built without a parent: application-modal, so nothing under it takes clicks.
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
}

void TestSetTextDialog::textsPerLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("zh-CN") << 0 << QStringList{"请输入注释内容:", "确定", "取消"};
    QTest::newRow("en") << 1 << QStringList{"Please enter Text:", "Ok", "Cancel"};
    // For zh-TW only the buttons change; the label keeps the zh-CN text.
    QTest::newRow("zh-TW") << 2 << QStringList{"请输入注释内容:", "確定", "取消"};
    // An unknown language, here -1, gives the zh-CN texts.
    QTest::newRow("unknown") << -1 << QStringList{"请输入注释内容:", "确定", "取消"};
}

void TestSetTextDialog::textsPerLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    MessagePassing::instance()->setLanguage(language);
    SetTextDialog dialog(nullptr);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label"))->text(), texts.at(0));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("pushButton"))->text(), texts.at(1));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_2"))->text(), texts.at(2));
}

void TestSetTextDialog::fixedSizePerSizeIndex_data()
{
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QSize>("size");
    // Sizes scale exactly with the index, 24 wide and 9 high per step: index 14 gives 336 × 126.
    QTest::newRow("10") << 10 << QSize(240, 90);
    QTest::newRow("12") << 12 << QSize(288, 108);
    QTest::newRow("14") << 14 << QSize(336, 126);
    QTest::newRow("16") << 16 << QSize(384, 144);
    QTest::newRow("18") << 18 << QSize(432, 162);
    QTest::newRow("20") << 20 << QSize(480, 180);
}

void TestSetTextDialog::fixedSizePerSizeIndex()
{
    QFETCH(int, sizeIndex);
    QFETCH(QSize, size);
    g_nResolutionType = sizeIndex;
    SetTextDialog dialog(nullptr);
    QCOMPARE(dialog.minimumSize(), size);
    QCOMPARE(dialog.maximumSize(), size);
}

void TestSetTextDialog::answers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << "crack 3" << "pushButton" << int(QDialog::Accepted);
    // An empty entry can still be accepted.
    QTest::newRow("ok, empty") << "" << "pushButton" << int(QDialog::Accepted);
    QTest::newRow("cancel") << "crack 3" << "pushButton_2" << int(QDialog::Rejected);
    // An empty button name means the dialog is closed from the window instead of by a button.
    QTest::newRow("closed") << "crack 3" << "" << int(QDialog::Rejected);
}

void TestSetTextDialog::answers()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(int, result);
    SetTextDialog dialog(nullptr);
    dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(typed);
    // The lambda captures by reference; this holds because exec blocks until it has run.
    QTimer::singleShot(0, &dialog, [&] {
        if (button.isEmpty())
            dialog.close();
        else
            dialog.findChild<QPushButton*>(button)->click();
    });
    QCOMPARE(dialog.exec(), result);
    // GetText returns what was typed whatever the result, including after Cancel or close.
    QCOMPARE(dialog.GetText(), typed);
}

QTEST_MAIN(TestSetTextDialog)
#include "tst_settextdialog.moc"
