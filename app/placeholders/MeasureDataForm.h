#pragma once

#include <QWidget>

// Stand-in for the measurement data window until the measurement panels
// provide it.
class MeasureDataForm : public QWidget
{
    Q_OBJECT

public:
    explicit MeasureDataForm(QWidget* parent = nullptr);
};
