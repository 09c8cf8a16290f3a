/*
 * Sets up Q43 with the standard table, then offers the exposure type (key 14) and drops key 16.
 */
#include "UVCCamera_Q43.h"

UVCCamera_Q43::UVCCamera_Q43(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q43"), ExposureScale{16531, 49600, 16531}, parent)
{
    fillStandardParams();
    m_mapParams.insert(14, {1, 0});
    m_mapParams.remove(16);
}

#include "moc_UVCCamera_Q43.cpp"
