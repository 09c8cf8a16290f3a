#pragma once

#include "PlaceholderPanel.h"

// Stand-ins for the cross-line panels.
class LineForm : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit LineForm(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("LineForm"), 200, parent)
    {
    }
};

class CrossLineSetWidget : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit CrossLineSetWidget(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("CrossLineSetWidget"), 150, parent)
    {
    }
};
