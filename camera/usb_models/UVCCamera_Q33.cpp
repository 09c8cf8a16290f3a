/*
 * Sets up the Q33 register camera: its capture modes, exposure scale and standard parameter table.
 */
#include "UVCCamera_Q33.h"

UVCCamera_Q33::UVCCamera_Q33(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q33"), ExposureScale{5541, 16630, 5541}, parent)
{
    fillStandardParams();
}

#include "moc_UVCCamera_Q33.cpp"
