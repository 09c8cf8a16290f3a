/*
 * Sets up the Q41 register camera: its capture modes, exposure scale and standard parameter table.
 */
#include "UVCCamera_Q41.h"

UVCCamera_Q41::UVCCamera_Q41(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q41"), ExposureScale{16531, 49600, 16531}, parent)
{
    fillStandardParams();
}

#include "moc_UVCCamera_Q41.cpp"
