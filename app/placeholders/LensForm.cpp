/*
 * An empty widget: the constructor only passes the parent to QWidget.
 */
#include "LensForm.h"

LensForm::LensForm(QWidget* parent)
    : QWidget(parent)
{
}
