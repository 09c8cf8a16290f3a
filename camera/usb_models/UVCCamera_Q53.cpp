/*
 * Sets up Q53 with the standard table; reads above 83000 us map to index 27664, and getFps caps at
 * 45.
 */
#include "UVCCamera_Q53.h"

UVCCamera_Q53::UVCCamera_Q53(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q53"), ExposureScale{27665, 83000, 27664}, parent, 45.0f)
{
    fillStandardParams();
}

#include "moc_UVCCamera_Q53.cpp"
