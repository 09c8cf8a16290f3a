/*
 * Sets up Q61 with the standard table and its exposure scale; getFps reports no more than 45.
 */
#include "UVCCamera_Q61.h"

UVCCamera_Q61::UVCCamera_Q61(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q61"), ExposureScale{8198, 24600, 8198}, parent, 45.0f)
{
    fillStandardParams();
}

#include "moc_UVCCamera_Q61.cpp"
