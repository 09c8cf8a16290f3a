#pragma once

#include "CaptureModes.h"

#include <QString>

#include <opencv2/core.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// What a virtual camera shows. Each scene is a generator of its own beside
// this file (TargetPicture.h, FocusScene.h, StageScene.h); a moving scene is
// a cycle of steps, each shown for a fixed time.
enum class VirtualScene {
    Target, // the calibration target, still
    Focus,  // the focus sweep
    Stage,  // a specimen carried along a serpentine path
    Flat,   // an even grey field through the same lens, still
};

// The names ZELTORA_VIRTUAL_SCENE takes: "target", "focus", "stage", "flat".
QString virtualSceneName(VirtualScene scene);
bool virtualSceneFromName(const QString& name, VirtualScene& scene);
// The scene named by ZELTORA_VIRTUAL_SCENE; the target when it is unset, and
// (logged) when it names no scene.
VirtualScene virtualSceneFromEnvironment();

// The step of the scene's cycle shown this long after the stream began; 0 for a still scene.
int virtualSceneStepAt(VirtualScene scene, std::chrono::milliseconds elapsed);
// The scene's picture at a step, BGR.
cv::Mat renderVirtualScene(VirtualScene scene, int step, int width, int height);
// That picture encoded as the camera sends it: MJPEG (quality 92), YUYV 4:2:2
// or NV12 (BT.601, limited range). Rendered and encoded once per scene, step,
// format and size, then shared; empty when the size is not usable.
std::shared_ptr<const std::vector<std::uint8_t>> virtualSceneFrame(VirtualScene scene, int step, RawFormat format,
                                                                   int width, int height);
