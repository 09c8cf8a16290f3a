#pragma once

#include "PlaceholderPanel.h"

// Stand-in for the export settings panel.
class XlsSet : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit XlsSet(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("XlsSet"), 150, parent)
    {
    }
};
