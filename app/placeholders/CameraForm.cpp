/*
 * An empty widget: the constructor only passes the parent to QWidget.
 */
#include "CameraForm.h"

CameraForm::CameraForm(QWidget* parent)
    : QWidget(parent)
{
}
