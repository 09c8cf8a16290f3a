/*
 * Checks the scale-information dialog as built from its form and the two globals it reads when
 * constructed, the language held by MessagePassing and g_nResolutionType. Each case builds a fresh
 * dialog after setting those globals, then reads children by object name and compares them with
 * the GetScale* answers. The cleanup step puts both globals back after each case, so a case that
 * changes them leaves the next one on language 0 and size index 10. The dialog is always built
 * with a null parent.
 */
#include "Globals.h"
#include "MessagePassing.h"
#include "SetScaleInfoDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestSetScaleInfoDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formAndDefaults();
    void textsPerLanguage_data();
    void textsPerLanguage();
    void fixedSizePerSizeIndex_data();
    void fixedSizePerSizeIndex();
    void clickingIntoTheLengthClearsIt();
    void answers();
};

// Runs after every case, including each data row, so the size and language rows never carry over
// into the next construction.
void TestSetScaleInfoDialog::cleanup()
{
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
}

void TestSetScaleInfoDialog::formAndDefaults()
{
    SetScaleInfoDialog dialog(nullptr);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("nameLine"));
    auto* unit = dialog.findChild<QComboBox*>(QStringLiteral("unitBox"));
    auto* bits = dialog.findChild<QComboBox*>(QStringLiteral("bitsBox"));
    // The object names, including "lenghtSpinBox" and later "lenghtLabel", must match the form
    // exactly, because findChild returns null on any mismatch.
    auto* length = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("lenghtSpinBox"));
    QVERIFY(name && unit && bits && length);
    QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("widget")));
    QCOMPARE(dialog.objectName(), QStringLiteral("SetScaleInfoDialog"));

    QVERIFY(name->text().isEmpty());
    QStringList units;
    for (int i = 0; i < unit->count(); ++i)
        units << unit->itemText(i);
    QCOMPARE(units, QStringList({"cm", "mm", "um", "inch", "mil"}));
    // The default unit is "mm", the second entry of the five.
    QCOMPARE(dialog.GetScaleUnit(), QStringLiteral("mm"));
    QCOMPARE(bits->count(), 5);
    // Five precision entries, and GetScaleBits gives 2 before anything is chosen; after
    // setCurrentIndex(4) in answers it gives 4.
    QCOMPARE(dialog.GetScaleBits(), 2);
    // The length box accepts up to 10000 with two decimals, and it starts at 0.
    QCOMPARE(length->maximum(), 10000.0);
    QCOMPARE(length->decimals(), 2);
    QCOMPARE(dialog.GetScaleLength(), 0.0);

    // Click focus only, so Tab does not walk the entries.
    for (QWidget* w : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(name), static_cast<QWidget*>(unit),
                       static_cast<QWidget*>(bits), static_cast<QWidget*>(length)})
        QCOMPARE(w->focusPolicy(), Qt::ClickFocus);
    // A close button and nothing else on the title bar.
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // Both the minimise and the maximise hints must be absent.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestSetScaleInfoDialog::textsPerLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    // Each row lists four label texts, then the two button texts, then the window title, in the
    // order the test reads them.
    QTest::newRow("zh-CN") << 0 << QStringList{"名称", "单位", "精度", "长度", "确定", "取消", "定标信息"};
    QTest::newRow("en") << 1 << QStringList{"Name", "Unit", "Precision", "Length", "Ok", "Cancel", "Scale"};
    QTest::newRow("zh-TW") << 2 << QStringList{"名稱", "單位", "精度", "長度", "確定", "取消", "定標資訊"};
    // Unknown: the form's own texts stay, the title is empty.
    QTest::newRow("unknown") << 7 << QStringList{"名称", "单位", "精度", "长度", "确定", "取消", ""};
}

void TestSetScaleInfoDialog::textsPerLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    MessagePassing::instance()->setLanguage(language);
    SetScaleInfoDialog dialog(nullptr);
    // The labels are read in the same order as the first four entries of texts.
    const char* const labels[] = {"nameLabel", "unitLabel", "bitsLabel", "lenghtLabel"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(dialog.findChild<QLabel*>(QLatin1String(labels[i]))->text(), texts.at(i));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("sureBtn"))->text(), texts.at(4));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("cancelBtn"))->text(), texts.at(5));
    QCOMPARE(dialog.windowTitle(), texts.at(6));
    // Read once: a later language change leaves the dialog as it is.
    MessagePassing::instance()->setLanguage(language == 1 ? 0 : 1);
    // The title is unchanged after the switch, so the texts are fixed when the dialog is
    // constructed.
    QCOMPARE(dialog.windowTitle(), texts.at(6));
}

void TestSetScaleInfoDialog::fixedSizePerSizeIndex_data()
{
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QSize>("size");
    // The expected sizes grow in proportion to the index: width 22 per step, height 18.3 per step
    // with the fraction dropped, so index 16 gives 18.3 × 16 = 292.8, expected as 292.
    QTest::newRow("10") << 10 << QSize(220, 183);
    QTest::newRow("12") << 12 << QSize(264, 219);
    QTest::newRow("14") << 14 << QSize(308, 256);
    QTest::newRow("16") << 16 << QSize(352, 292);
    QTest::newRow("18") << 18 << QSize(396, 329);
    QTest::newRow("20") << 20 << QSize(440, 366);
}

void TestSetScaleInfoDialog::fixedSizePerSizeIndex()
{
    QFETCH(int, sizeIndex);
    QFETCH(QSize, size);
    // Set before construction, because the size is fixed when the dialog is built.
    g_nResolutionType = sizeIndex;
    SetScaleInfoDialog dialog(nullptr);
    QCOMPARE(dialog.minimumSize(), size);
    QCOMPARE(dialog.maximumSize(), size);
}

void TestSetScaleInfoDialog::clickingIntoTheLengthClearsIt()
{
    SetScaleInfoDialog dialog(nullptr);
    auto* length = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("lenghtSpinBox"));
    length->setValue(12.5);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    // Click near the left end of the box, at half its height.
    QTest::mouseClick(length, Qt::LeftButton, {}, QPoint(5, length->height() / 2));
    QTRY_VERIFY(length->hasFocus());
    // Getting focus by click empties the shown text but leaves the stored value in place.
    QVERIFY(length->text().isEmpty());
    // Nothing typed: the box's previous value is what the dialog reports.
    QCOMPARE(dialog.GetScaleLength(), 12.5);
    QTest::keyClicks(length, QStringLiteral("3.25"));
    QCOMPARE(dialog.GetScaleLength(), 3.25);
}

void TestSetScaleInfoDialog::answers()
{
    SetScaleInfoDialog dialog(nullptr);
    dialog.findChild<QLineEdit*>(QStringLiteral("nameLine"))->setText(QStringLiteral("ten mm"));
    dialog.findChild<QComboBox*>(QStringLiteral("unitBox"))->setCurrentIndex(3);
    dialog.findChild<QComboBox*>(QStringLiteral("bitsBox"))->setCurrentIndex(4);
    QCOMPARE(dialog.GetScaleName(), QStringLiteral("ten mm"));
    QCOMPARE(dialog.GetScaleUnit(), QStringLiteral("inch"));
    QCOMPARE(dialog.GetScaleBits(), 4);

    // A zero-delay timer fires only after exec has started its own event loop, so the click lands
    // on the dialog while it is modal.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("sureBtn"))->click(); });
    // The same dialog is run three times: OK accepts, then Cancel rejects and closing from the
    // window rejects too.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("cancelBtn"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

QTEST_MAIN(TestSetScaleInfoDialog)
#include "tst_setscaleinfodialog.moc"
