/*
 * Owns its MeasureSys from construction to destruction and lets mouse events pass through.
 */
#include "ItemLayer.h"

ItemLayer::ItemLayer(QWidget* parent)
    : QWidget(parent)
    , m_pMeasureSys(new MeasureSys)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ItemLayer::~ItemLayer()
{
    delete m_pMeasureSys;
}
