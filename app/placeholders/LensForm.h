#pragma once

#include <QWidget>

// Stand-in for the lens panel of the motorised-lens model until the
// camera-panel subsystem provides it.
class LensForm : public QWidget
{
    Q_OBJECT

public:
    explicit LensForm(QWidget* parent = nullptr);
};
