#pragma once

#include "MeasureForm.h"
#include "PlaceholderPanel.h"
#include "ScaleSet.h"

// Stand-ins for the measurement style and label panels until the measurement panels library
// provides them.
class MeasureSet : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit MeasureSet(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("MeasureSet"), 200, parent)
    {
    }
};

class MarkForm : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit MarkForm(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("MarkForm"), 150, parent)
    {
    }
};
