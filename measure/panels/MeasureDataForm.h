#pragma once

#include "PanelHelpers.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace Ui {
class MeasureDataForm;
}

// The measurement data window: a title bar over the ten-column table that
// lists every measured value the overlay sends.
class MeasureDataForm : public QWidget
{
    Q_OBJECT

public:
    explicit MeasureDataForm(QWidget* parent = nullptr);
    ~MeasureDataForm() override;

private slots:
    void updatemeasureDataSlot(int start, int end, QList<QString> names, QList<QString> values);
    void changeLanguageSLOT(int language);

private:
    void adaptToResolution();
    void initTextMap();
    void rebuildTable(const QList<QString>& names, const QList<QString>& values, const QList<int>& kinds);
    void updateRows(int start, int end, const QList<QString>& names, const QList<QString>& values,
                    const QList<int>& kinds);

    Ui::MeasureDataForm* ui = nullptr;
    PanelHelpers::TextMap m_mapText;
};
