/*
 * An empty widget: the constructor only passes the parent to QWidget.
 */
#include "CameraParaForm.h"

CameraParaForm::CameraParaForm(QWidget* parent)
    : QWidget(parent)
{
}
