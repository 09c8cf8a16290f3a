#pragma once

#include "PlaceholderPanel.h"

// Stand-ins for the measurement panels until the measurement panels library
// provides them.
class ScaleSet : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit ScaleSet(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("ScaleSet"), 150, parent)
    {
    }
};

class MeasureForm : public PlaceholderPanel
{
    Q_OBJECT

public:
    explicit MeasureForm(QWidget* parent = nullptr)
        : PlaceholderPanel(QStringLiteral("MeasureForm"), 300, parent)
    {
    }
};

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
