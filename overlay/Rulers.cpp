/*
 * Hands the measurement facade a new drawing layer and cross-line overlay; a null facade is left
 * alone.
 */
#include "Rulers.h"

#include "CrossLineOverlay.h"
#include "DrawingLayer.h"
#include "TQMeasureSys.h"

#include <memory>

void installRulers(TQMeasureSys* sys)
{
    if (!sys)
        return;
    sys->SetDrawingLayer(std::make_unique<DrawingLayer>());
    sys->SetCrossLineLayer(std::make_unique<CrossLineOverlay>());
}
