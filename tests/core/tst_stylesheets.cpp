/*
 * Pins the text the StyleSheets builders produce for a size index. Each builder takes an int and
 * returns a style sheet. One table compares the index-14 output of all eight builders line by
 * line. Another checks how indicator and slider sizes follow the index, and a third loads every
 * resource image the sheets name, for each index. The builders pass through the data tables as
 * plain function pointers.
 */
#include "StyleSheets.h"

#include <QImage>
#include <QRegularExpression>
#include <QtTest>

using Builder = QString (*)(int);
// Registers the function-pointer type so a data column can hold it and QFETCH can take it back.
Q_DECLARE_METATYPE(Builder)

namespace {
// A newline and a run of spaces: the separator the builders put between lines, so expected texts
// can be written as lists and joined with it.
const QString kIndent = QStringLiteral("\n                   ");

// Joins the expected lines with that separator; nothing follows the last line.
QString lines(const QStringList& l)
{
    return l.join(kIndent);
}
} // namespace

class TestStyleSheets : public QObject
{
    Q_OBJECT

private slots:
    void exactTextsAtIndex14_data();
    void exactTextsAtIndex14();
    void indicatorAndSliderSizesPerIndex_data();
    void indicatorAndSliderSizesPerIndex();
    void everyReferencedPictureExists_data();
    void everyReferencedPictureExists();
};

void TestStyleSheets::exactTextsAtIndex14_data()
{
    QTest::addColumn<Builder>("builder");
    QTest::addColumn<QString>("expected");
    // Each row gives a builder and its whole expected output at index 14, so any change in
    // spacing, order or line breaks shows.
    QTest::newRow("tool button") << Builder(&StyleSheets::toolButton)
                                 << lines({"QToolButton{", "border-image: url(:/res/btnBG_14.png) 5 5 5 5 stretch stretch;",
                                           "border-width: 5;", "}", "QToolButton:checked{",
                                           "border-image: url(:/res/btnBGS_14.png) 5 5 5 5 stretch stretch;",
                                           "border-width: 5;", "}"});
    QTest::newRow("push button") << Builder(&StyleSheets::pushButton)
                                 << lines({"QPushButton{", "border-image: url(:/res/btnBG_14.png) 5 5 5 5 stretch stretch;",
                                           "border-width: 5;", "}"});
    QTest::newRow("combo box") << Builder(&StyleSheets::comboBox)
                               << lines({"QComboBox {", "border-image: url(:/res/editBg_14.png) 5 5 5 5 stretch stretch;",
                                         "border-width: 5;", "}", "QComboBox::drop-down {",
                                         "image: url(:/res/dropDown_14.png);", "padding:-2px;", "}"});
    QTest::newRow("check box") << Builder(&StyleSheets::checkBox)
                               << lines({"QCheckBox::indicator {", "width: 28px;", "height: 28px;", "}",
                                         "QCheckBox::indicator:unchecked {",
                                         "border-image: url(:/res/CameraForm/check_off.png) 5 5 5 5 stretch stretch;", "}",
                                         "QCheckBox::indicator:checked {",
                                         "border-image: url(:/res/CameraForm/check_on.png) 5 5 5 5 stretch stretch;", "}"});
    QTest::newRow("radio button") << Builder(&StyleSheets::radioButton)
                                  << lines({"QRadioButton::indicator {", "width: 28px;", "height: 28px;", "}",
                                            "QRadioButton::indicator:unchecked {",
                                            "border-image: url(:/res/CameraForm/radio_off.png) 5 5 5 5 stretch stretch;", "}",
                                            "QRadioButton::indicator:checked {",
                                            "border-image: url(:/res/CameraForm/radio_on.png) 5 5 5 5 stretch stretch;", "}"});
    // The row names mark spacing details the exact text must keep, such as two spaces before
    // stretch or a leading empty line.
    QTest::newRow("line edit, two spaces") << Builder(&StyleSheets::lineEdit)
                                           << lines({"QLineEdit{", "border-image: url(:/res/editBg_14.png) 5 5 5 5  stretch stretch;",
                                                     "border-width: 5;", "}"});
    QTest::newRow("spin box, two spaces") << Builder(&StyleSheets::spinBox)
                                          << lines({"QAbstractSpinBox {",
                                                    "border-image: url(:/res/editBg_14.png) 5 5 5 5  stretch stretch;",
                                                    "border-width: 5;", "}"});
    QTest::newRow("slider, leading empty line") << Builder(&StyleSheets::slider)
                                                << lines({"", "QSlider::groove:horizontal {",
                                                          "border-image: url(:/res/slider_14.png)13 13 13 13 stretch stretch;",
                                                          "border-width: 14;", "}", "QSlider::handle:horizontal {",
                                                          "image: url(:/res/slider_handle_14.png);", "margin-left: -13px;",
                                                          "margin-right: -13px;", "margin-top: -13px;",
                                                          "margin-bottom: -13px;", "}"});
}

void TestStyleSheets::exactTextsAtIndex14()
{
    QFETCH(Builder, builder);
    QFETCH(QString, expected);
    QCOMPARE(builder(14), expected);
    // The output ends on the last line's text, with no newline after it.
    QVERIFY(!builder(14).endsWith(QLatin1Char('\n')));
}

void TestStyleSheets::indicatorAndSliderSizesPerIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("indicator");
    // For each index n the indicators are 2n pixels: index 14 gives 28px, as in the exact rows.
    for (int n : {10, 12, 14, 16, 18, 20})
        QTest::newRow(qPrintable(QString::number(n))) << n << QString::number(2 * n);
}

void TestStyleSheets::indicatorAndSliderSizesPerIndex()
{
    QFETCH(int, index);
    QFETCH(QString, indicator);
    QVERIFY(StyleSheets::checkBox(index).contains(QStringLiteral("width: %1px;").arg(indicator)));
    QVERIFY(StyleSheets::radioButton(index).contains(QStringLiteral("height: %1px;").arg(indicator)));
    const QString slider = StyleSheets::slider(index);
    // The slider's border width equals the index and its margins are one less: 14 gives
    // border-width 14 and margin -13px.
    QVERIFY(slider.contains(QStringLiteral("border-width: %1;").arg(index)));
    QVERIFY(slider.contains(QStringLiteral("margin-top: -%1px;").arg(index - 1)));
    // No % left means every placeholder in the slider text was filled.
    QVERIFY(!slider.contains(QLatin1Char('%')));
}

void TestStyleSheets::everyReferencedPictureExists_data()
{
    QTest::addColumn<int>("index");
    for (int n : {10, 12, 14, 16, 18, 20})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void TestStyleSheets::everyReferencedPictureExists()
{
    QFETCH(int, index);
    const QString all = StyleSheets::toolButton(index) + StyleSheets::pushButton(index) + StyleSheets::comboBox(index)
                        + StyleSheets::checkBox(index) + StyleSheets::radioButton(index) + StyleSheets::lineEdit(index)
                        + StyleSheets::spinBox(index) + StyleSheets::slider(index);
    // Captures each :/res/ path inside url(...) across all eight sheets.
    QRegularExpression url(QStringLiteral("url\\((:/res/[^)]+)\\)"));
    int count = 0;
    for (auto it = url.globalMatch(all); it.hasNext(); ++count) {
        const QString path = it.next().captured(1);
        // Loads from the application's resources; each image must exist and be at least 10 by 10.
        const QImage img(path);
        QVERIFY2(!img.isNull(), qPrintable(path));
        QVERIFY2(img.width() >= 10 && img.height() >= 10, qPrintable(path));
    }
    // Thirteen urls per index: two each from the tool button, combo box, check box, radio button
    // and slider, and one each from the push button, line edit and spin box.
    QCOMPARE(count, 13);
}

QTEST_MAIN(TestStyleSheets)
#include "tst_stylesheets.moc"
