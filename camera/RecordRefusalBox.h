#pragma once

class BaseCamera;
class QString;

// After camera->startRecord answered false, on the GUI thread: the "Error"
// box that says why, in the chosen language: the folder's reason naming file,
// the last recording still being saved, no recorder for this camera, or too
// little room.
void showRecordRefusalBox(BaseCamera* camera, const QString& file);

// The disk-space box of a refused start, also shown when the recorder stopped
// a recording for low space.
void showLowSpaceBox();
