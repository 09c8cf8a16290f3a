/*
 * An empty widget: the constructor only passes the parent to QWidget.
 */
#include "MeasureDataForm.h"

MeasureDataForm::MeasureDataForm(QWidget* parent)
    : QWidget(parent)
{
}
