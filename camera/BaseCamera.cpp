#include "BaseCamera.h"

BaseCamera::BaseCamera(QObject* parent)
    : QObject(parent)
{
}

BaseCamera::~BaseCamera() = default;

QString BaseCamera::typeName() const
{
    return QStringLiteral("BaseCamera");
}
