/*
 * Sets up Q47 with the standard table; getFps reports no more than 45.
 */
#include "UVCCamera_Q47.h"

UVCCamera_Q47::UVCCamera_Q47(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q47"), ExposureScale{21998, 66000, 21998}, parent, 45.0f)
{
    fillStandardParams();
}

#include "moc_UVCCamera_Q47.cpp"
