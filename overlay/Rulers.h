#pragma once

class TQMeasureSys;

// Gives the measurement facade the real cross-line overlay and drawing layer
// in place of its empty ones. Call before ItemLayer::InitMeasureSys, which
// reads the rulers' files into them.
void installRulers(TQMeasureSys* sys);
