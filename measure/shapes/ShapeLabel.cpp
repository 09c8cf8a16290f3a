/*
 * Builds measurement label text from the shared layouts, and builds the suffix for area units.
 */
#include "ShapeLabel.h"

QString layoutLabel(int mode, const QString& name, int sequence, const QString& symbol, const QString& value,
                    const QString& suffix, OtherLabelModes other)
{
    QString text;
    switch (mode) {
    case 0:
        // E.g. name "L", sequence 2, symbol "D", value "3.50" and suffix "mm" give "L2:D=3.50mm".
        text = QStringLiteral("%1%2:%3=%4").arg(name, QString::number(sequence), symbol, value);
        break;
    case 1:
        text = QStringLiteral("%1:%2=%3").arg(QString::number(sequence), symbol, value);
        break;
    case 2:
        text = QStringLiteral("%1=%2").arg(symbol, value);
        break;
    case 3:
        text = value;
        break;
    default:
        // Any other mode skips the layouts, so mode 4 with SuffixOnly and suffix "mm" gives "mm".
        return other == OtherLabelModes::Empty ? QString() : suffix;
    }
    return text + suffix;
}

QString areaSuffix(const QString& unit)
{
    return unit + QChar(0x00B2);
}
