/*
 * Tests the list entry widget that shows a name in a label and swaps it for a line edit while the
 * name is being changed. Each test gets a fresh entry inside a 245-pixel-wide parent, which init
 * builds and cleanup destroys. The tests find the entry's children by object name and drive it
 * with synthesized mouse and key events or with direct calls to startEdit and
 * lineEditReturnPressed. QSignalSpy records the entry's myMousePressEvent and myReturnPressed
 * signals. Together the tests pin down which names can be edited, that a commit announces only a
 * changed name, and that the shown name changes only when a listener calls setText.
 */
#include "XlsLineEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class TestXlsLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void builtPlain();
    void doubleClickEditsAllButDefault_data();
    void doubleClickEditsAllButDefault();
    void returnCommits_data();
    void returnCommits();
    void acceptedRenameShowsNewNameUnselected();
    void deselectDropsEditSilently();
    void clickEmitsOncePressInsideEditStaysThere();

private:
    // Each helper looks its child up by object name on every call, so it returns null if that
    // child is renamed; builtPlain checks all three exist before the other tests rely on them.
    QLabel* label() const { return m_entry->findChild<QLabel*>(QStringLiteral("label")); }
    QLineEdit* edit() const { return m_entry->findChild<QLineEdit*>(QStringLiteral("lineEdit")); }
    QWidget* highlight() const { return m_entry->findChild<QWidget*>(QStringLiteral("widgetSeclet")); }

    // The parent owns the entry through Qt's object tree, so resetting m_list in cleanup also
    // deletes m_entry; m_entry is never deleted on its own.
    std::unique_ptr<QWidget> m_list;
    XlsLineEdit* m_entry = nullptr;
};

void TestXlsLineEdit::init()
{
    // A fresh parent per test keeps edit and selection state from leaking from one test function
    // into the next.
    m_list = std::make_unique<QWidget>();
    m_list->resize(245, 400);
    m_entry = new XlsLineEdit(m_list.get());
    m_entry->setText(QStringLiteral("template_1"));
    // The window must be shown and exposed before visibility and focus checks mean anything,
    // because isVisible is false for children of a hidden window.
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
}

void TestXlsLineEdit::cleanup()
{
    m_list.reset();
}

void TestXlsLineEdit::builtPlain()
{
    QCOMPARE(m_entry->objectName(), QStringLiteral("XlsLineEdit"));
    // The entry is expected to take the parent's full width of 245 at a fixed height of 40, with
    // the one-pixel line as its bottom row at y 39.
    QCOMPARE(m_entry->size(), QSize(245, 40));
    QVERIFY(label() && edit() && highlight());
    QCOMPARE(m_entry->findChild<QWidget*>(QStringLiteral("widgetLine"))->geometry(), QRect(0, 39, 245, 1));
    QCOMPARE(label()->font().pointSize(), 11);
    QCOMPARE(label()->font().family(), QApplication::font().family());
    QVERIFY(label()->isVisible());
    QVERIFY(!edit()->isVisible());
    QVERIFY(!highlight()->isVisible());
    QCOMPARE(m_entry->text(), QStringLiteral("template_1"));
    // Selecting only shows the highlight; it does not start an edit.
    m_entry->setSelected(true);
    QVERIFY(highlight()->isVisible());
    QVERIFY(m_entry->isSelected());
}

void TestXlsLineEdit::doubleClickEditsAllButDefault_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("edits");
    // Only the exact lower-case name is protected from editing; the match is case-sensitive, so
    // Default still edits.
    QTest::newRow("default") << "default" << false;
    QTest::newRow("Default") << "Default" << true;
    QTest::newRow("template_1") << "template_1" << true;
}

void TestXlsLineEdit::doubleClickEditsAllButDefault()
{
    QFETCH(QString, name);
    QFETCH(bool, edits);
    m_entry->setText(name);
    QSignalSpy presses(m_entry, &XlsLineEdit::myMousePressEvent);
    // The point (100, 20) lies inside the entry's 245 by 40 area.
    QTest::mouseDClick(m_entry, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    QCOMPARE(m_entry->isEditing(), edits);
    QCOMPARE(edit()->isVisible(), edits);
    QCOMPARE(label()->isVisible(), !edits);
    // The double click counts as one more press.
    QCOMPARE(presses.count(), 1);
    if (edits) {
        QCOMPARE(edit()->text(), name);
        // The whole name is selected when editing starts, so the first key typed replaces it.
        QCOMPARE(edit()->selectedText(), name);
        // QTRY_VERIFY polls because focus reaches the line edit through the event loop, after the
        // edit has become visible.
        QTRY_VERIFY(edit()->hasFocus());
    }
}

void TestXlsLineEdit::returnCommits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("emitted");
    // Committing unchanged text emits nothing; any other text, including leading spaces or an
    // empty string, is emitted exactly as typed, once.
    QTest::newRow("unchanged") << "template_1" << QStringList();
    QTest::newRow("changed, as typed") << " plate 7-A.x" << QStringList{" plate 7-A.x"};
    QTest::newRow("empty") << "" << QStringList{""};
}

void TestXlsLineEdit::returnCommits()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, emitted);
    QSignalSpy renames(m_entry, &XlsLineEdit::myReturnPressed);
    m_entry->startEdit();
    edit()->setText(typed);
    QTest::keyClick(edit(), Qt::Key_Return);
    QStringList got;
    for (const QVariantList& args : qAsConst(renames))
        got << args.at(0).toString();
    QCOMPARE(got, emitted);
    // Nobody accepted: the old name stays.
    QVERIFY(!edit()->isVisible());
    QVERIFY(label()->isVisible());
    // Both the label and the line edit fall back to the current name, so the next edit starts from
    // it again.
    QCOMPARE(m_entry->text(), QStringLiteral("template_1"));
    QCOMPARE(edit()->text(), QStringLiteral("template_1"));
}

void TestXlsLineEdit::acceptedRenameShowsNewNameUnselected()
{
    // The listener accepts the rename by passing the emitted name back through setText, which is
    // what makes the new name appear.
    connect(m_entry, &XlsLineEdit::myReturnPressed, m_entry, [this](const QString& name) { m_entry->setText(name); });
    m_entry->setSelected(true);
    m_entry->startEdit();
    edit()->setText(QStringLiteral("plate7Ax"));
    // A direct call commits without any key event.
    m_entry->lineEditReturnPressed();
    QCOMPARE(m_entry->text(), QStringLiteral("plate7Ax"));
    QCOMPARE(edit()->text(), QStringLiteral("plate7Ax"));
    QVERIFY(!m_entry->isEditing());
    // A completed rename also clears the selection highlight.
    QVERIFY(!highlight()->isVisible());
}

void TestXlsLineEdit::deselectDropsEditSilently()
{
    QSignalSpy renames(m_entry, &XlsLineEdit::myReturnPressed);
    m_entry->setSelected(true);
    m_entry->startEdit();
    edit()->setText(QStringLiteral("something else"));
    // Deselecting during an edit ends it without emitting myReturnPressed and puts the current
    // name back into the line edit.
    m_entry->setSelected(false);
    QCOMPARE(renames.count(), 0);
    QVERIFY(!m_entry->isEditing());
    QVERIFY(!highlight()->isVisible());
    QCOMPARE(edit()->text(), QStringLiteral("template_1"));
    // Outside an edit a commit changes nothing.
    m_entry->lineEditReturnPressed();
    QCOMPARE(renames.count(), 0);
}

void TestXlsLineEdit::clickEmitsOncePressInsideEditStaysThere()
{
    QSignalSpy presses(m_entry, &XlsLineEdit::myMousePressEvent);
    // A click on the entry outside an edit emits myMousePressEvent exactly once.
    QTest::mouseClick(m_entry, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(presses.count(), 1);
    m_entry->startEdit();
    // A click on the visible line edit emits no further press, and the edit carries on.
    QTest::mouseClick(edit(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(presses.count(), 1);
    QVERIFY(m_entry->isEditing());
}

// QTEST_MAIN supplies a main function with a QApplication, which the widgets shown here need.
QTEST_MAIN(TestXlsLineEdit)
#include "tst_xlslineedit.moc"
