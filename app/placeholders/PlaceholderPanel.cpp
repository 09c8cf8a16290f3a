/*
 * Sizes the panel by size class and paints it as a grey titled box.
 */
#include "PlaceholderPanel.h"

#include "Globals.h"

#include <QPainter>

PlaceholderPanel::PlaceholderPanel(const QString& title, int height, QWidget* parent)
    : QWidget(parent)
    , m_strTitle(title)
{
    // At class 12 a height of 300 gives 328x360, since 274 × 1.2 truncates to 328.
    resize(int(g_nResolutionType * 274 * 0.1), int(g_nResolutionType * height * 0.1));
}

void PlaceholderPanel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(60, 60, 60));
    painter.setPen(QColor(200, 200, 200));
    // Shrunk by one pixel so the right and bottom border lines fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignCenter, m_strTitle);
}
