/*
 * Builds the Qt style sheet text for each shared kind of control from a size index, keeping no
 * state between calls. Each builder lists the sheet's lines, joins them with joined, then fills
 * the index into resource image names and sizes with QString::arg. Check boxes and radio buttons
 * share indicator, which sizes the indicator square from the index and picks the _off and _on
 * pictures for the unchecked and checked states.
 */
#include "StyleSheets.h"

#include <QStringList>

namespace {

// Lines are joined by a line feed and 19 spaces, with no final line feed: panels
// and tests compare these texts exactly.
QString joined(const QStringList& lines)
{
    return lines.join(QStringLiteral("\n                   "));
}

// Twice the index as text: index 3 gives 60 × 0.1 = 6, printed as "6", since 'g' with six
// significant digits drops trailing zeros.
QString indicatorSize(int sizeIndex)
{
    const float size = float(sizeIndex * 20) * 0.1f;
    return QString::number(double(size), 'g', 6);
}

QString indicator(const char* widget, const char* picture, int sizeIndex)
{
    const QString w = QLatin1String(widget);
    const QString p = QLatin1String(picture);
    // The picture name is filled into its own lines before joining, so the final arg reaches only
    // the width and height placeholders, which both take the same size.
    return joined({w + QStringLiteral("::indicator {"),
                   QStringLiteral("width: %1px;"),
                   QStringLiteral("height: %1px;"),
                   QStringLiteral("}"),
                   w + QStringLiteral("::indicator:unchecked {"),
                   QStringLiteral("border-image: url(:/res/CameraForm/%1_off.png) 5 5 5 5 stretch stretch;").arg(p),
                   QStringLiteral("}"),
                   w + QStringLiteral("::indicator:checked {"),
                   QStringLiteral("border-image: url(:/res/CameraForm/%1_on.png) 5 5 5 5 stretch stretch;").arg(p),
                   QStringLiteral("}")})
        .arg(indicatorSize(sizeIndex));
}

} // namespace

namespace StyleSheets {

// Index 2 gives btnBG_2.png when unchecked and btnBGS_2.png when checked, both with a five-pixel
// border.
QString toolButton(int n)
{
    return joined({QStringLiteral("QToolButton{"),
                   QStringLiteral("border-image: url(:/res/btnBG_%1.png) 5 5 5 5 stretch stretch;"),
                   QStringLiteral("border-width: 5;"),
                   QStringLiteral("}"),
                   QStringLiteral("QToolButton:checked{"),
                   QStringLiteral("border-image: url(:/res/btnBGS_%1.png) 5 5 5 5 stretch stretch;"),
                   QStringLiteral("border-width: 5;"),
                   QStringLiteral("}")})
        .arg(n);
}

QString pushButton(int n)
{
    return joined({QStringLiteral("QPushButton{"),
                   QStringLiteral("border-image: url(:/res/btnBG_%1.png) 5 5 5 5 stretch stretch;"),
                   QStringLiteral("border-width: 5;"),
                   QStringLiteral("}")})
        .arg(n);
}

// The same index picks both the edit background and the drop-down arrow image.
QString comboBox(int n)
{
    return joined({QStringLiteral("QComboBox {"),
                   QStringLiteral("border-image: url(:/res/editBg_%1.png) 5 5 5 5 stretch stretch;"),
                   QStringLiteral("border-width: 5;"),
                   QStringLiteral("}"),
                   QStringLiteral("QComboBox::drop-down {"),
                   QStringLiteral("image: url(:/res/dropDown_%1.png);"),
                   QStringLiteral("padding:-2px;"),
                   QStringLiteral("}")})
        .arg(n);
}

QString checkBox(int n)
{
    return indicator("QCheckBox", "check", n);
}

QString radioButton(int n)
{
    return indicator("QRadioButton", "radio", n);
}

// The text is kept as it stands, spacing included, because tests compare it exactly.
QString lineEdit(int n)
{
    return joined({QStringLiteral("QLineEdit{"),
                   QStringLiteral("border-image: url(:/res/editBg_%1.png) 5 5 5 5  stretch stretch;"),
                   QStringLiteral("border-width: 5;"),
                   QStringLiteral("}")})
        .arg(n);
}

QString spinBox(int n)
{
    return joined({QStringLiteral("QAbstractSpinBox {"),
                   QStringLiteral("border-image: url(:/res/editBg_%1.png) 5 5 5 5  stretch stretch;"),
                   QStringLiteral("border-width: 5;"),
                   QStringLiteral("}")})
        .arg(n);
}

// The empty first entry makes the sheet begin with the line feed and indent. Index 3 gives
// slider_3.png with border-image slices of 2, a border width of 3, and handle margins of -2px.
QString slider(int n)
{
    // %1 is filled everywhere first, then %2.
    return joined({QString(),
                   QStringLiteral("QSlider::groove:horizontal {"),
                   QStringLiteral("border-image: url(:/res/slider_%1.png)%2 %2 %2 %2 stretch stretch;"),
                   QStringLiteral("border-width: %1;"),
                   QStringLiteral("}"),
                   QStringLiteral("QSlider::handle:horizontal {"),
                   QStringLiteral("image: url(:/res/slider_handle_%1.png);"),
                   QStringLiteral("margin-left: -%2px;"),
                   QStringLiteral("margin-right: -%2px;"),
                   QStringLiteral("margin-top: -%2px;"),
                   QStringLiteral("margin-bottom: -%2px;"),
                   QStringLiteral("}")})
        .arg(n)
        .arg(n - 1);
}

} // namespace StyleSheets
