#pragma once

// Test side of the simulated network camera SDK. The cameras come from
// ZELTORA_SIM_NETCAMS ("N41@127.0.0.2,Q73@127.0.0.3"), read at the first
// WF_BroadcastCamera after start or after netsim_reset. Camera indexes below
// are positions in that list after malformed entries were skipped, which is
// also the SDK's discovery index.
//
// Frames carry a counter in the first 32 pixels of their top row (bit k of the
// counter at pixel k, all three bytes 255 for 1, 0 for 0).

#include <string>
#include <vector>

// Runs on the frame thread right before (or after) the frame callback.
using NetSimHook = void (*)(void* context, unsigned frameCounter);

// Stops every stream and reception, forgets the cameras, the call log and the
// injected results; the variable is read again at the next broadcast.
void netsim_reset();

// Every WF_* call except WF_GetCameraFrameRate, as "WF_SetExposure(0,1100000)";
// paths as text, a null path as "null".
std::vector<std::string> netsim_callLog();
void netsim_clearLog();
// Calls of WF_GetCameraFrameRate so far.
int netsim_frameRateQueries();

// From now on the named WF_* function returns result and does nothing else
// ("WF_InitRes", "WF_InitCameraSingle", "WF_GetParam", "WF_ReceiveFile",
// "WF_GetFrameToImage", "WF_GetFrameFromCamera", ...).
void netsim_setResult(const std::string& function, int result);
void netsim_clearResult(const std::string& function);

int netsim_cameraCount();
// The type WF_BroadcastResultType reports (any int, also out of 0..8), or
// leaves the caller's value alone.
void netsim_setType(int index, int type);
void netsim_leaveTypeUnwritten(int index, bool unwritten);

// The rate the camera reports and streams at (at least one frame a second);
// 0 returns to the rate of its resolution.
void netsim_setFps(int index, float fps);
// Manual: the stream sends only frames asked for with netsim_deliverFrame.
void netsim_setManual(int index, bool manual);
// Sends one frame on the frame thread and waits until the callback returned.
// width and height 0: the current size; any other size gives a stale frame of
// that size. False when the camera is not streaming or the wait timed out.
bool netsim_deliverFrame(int index, int width = 0, int height = 0, int timeoutMs = 5000);
void netsim_setFrameHooks(int index, NetSimHook before, NetSimHook after, void* context);

bool netsim_isLive(int index);
int netsim_resolution(int index);
// Frames whose callback has returned.
int netsim_framesSent(int index);
// The counter of a frame as the SDK sent it.
unsigned netsim_frameCounter(const unsigned char* bgrFrame);

// The all-parameters record as the camera holds it.
int netsim_param(int index, int field);
void netsim_setParam(int index, int field, int value);

// A photo the camera keeps, named as given (reception keeps only the last
// part of the name).
void netsim_addPhoto(int index, const std::string& name);
std::vector<std::string> netsim_photos(int index);
bool netsim_isReceiving(int index);
