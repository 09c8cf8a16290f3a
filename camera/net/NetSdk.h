#pragma once

// The network camera SDK as the program calls it. The vendor's library is not
// available on Linux; the simulated SDK (camera/net/sim) implements these
// functions, and a real SDK would be linked in its place without touching the
// callers.
//
// Every per-camera call takes the camera number first; the program always
// passes 0. Results are 0 on success unless a comment says otherwise.
// Addresses are IPv4 values with the first octet in the lowest byte. Paths
// are zero-terminated UTF-16.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

// Room the caller gives WF_BroadcastResult for addresses.
#define WF_MAX_BROADCAST 12
// Port on which the cameras stream.
#define WF_CAMERA_PORT 8554

// Called once per frame on the SDK's own thread: length bytes, width x height x 3
// of the current resolution, top row first, rows end to end, each pixel blue,
// green, red. The frame is valid during the call only.
typedef void (*WF_FrameCallBack)(const unsigned char* frame, int length, void* context, int reserved);

// The all-parameters record.
typedef struct WF_AllParam
{
    int32_t nValue[64];
} WF_AllParam;

// Discovery: a search, then the answers. WF_BroadcastResult sets *count to the
// number of cameras that answered and writes at most WF_MAX_BROADCAST addresses.
int WF_BroadcastCamera(void);
int WF_BroadcastResult(int* count, uint32_t* addresses);
// The model type (0 to 8) of the camera at that discovery index.
int WF_BroadcastResultType(int index, int* type);

int WF_InitRes(int mode, int channels);
int WF_UnInitRes(void);

// Opens the camera found at the discovery index under the camera number.
int WF_InitCameraSingle(int cameraNo, int index, uint32_t address, int port);
int WF_SetFrameCallBack(int cameraNo, WF_FrameCallBack callback, void* context);
// 0 and 1: 1920 x 1080; 2: 3840 x 2160.
int WF_SetResolution(int cameraNo, int index);
int WF_LiveStart(int cameraNo);
// Returns once a callback in progress has finished.
int WF_LiveStop(int cameraNo);
// May be called from inside the frame callback.
int WF_GetCameraFrameRate(int cameraNo, float* fps);

// *value selects the parameter on entry (2: green gain) and holds it on success.
int WF_GetParam(int cameraNo, int* value);
int WF_GetAllParam(int cameraNo, WF_AllParam* record);

int WF_SetExposure(int cameraNo, int value);
int WF_SetBestAe(int cameraNo, int value);
int WF_SetGain_A(int cameraNo, int value);
int WF_SetGainR(int cameraNo, int value);
int WF_SetGainG(int cameraNo, int value);
int WF_SetGainB(int cameraNo, int value);
int WF_SetSaturation(int cameraNo, int value);
int WF_SetContrast(int cameraNo, int value);
int WF_SetSharpness(int cameraNo, int value);
int WF_SetHDR(int cameraNo, int value);
int WF_SetHFlip(int cameraNo, int value);
int WF_SetVFlip(int cameraNo, int value);
int WF_SetBWMode(int cameraNo, int value);
int WF_SetTemperature(int cameraNo, int value);
int WF_Set3DNR(int cameraNo, int value);
int WF_SetDoAWB(int cameraNo, int a, int run, int c, int d);
int WF_SetDoAE(int cameraNo, int a, int on, int c, int d);

// Writes the current frame to exactly that path.
int WF_GetFrameToImage(int cameraNo, const char16_t* path, int a, int b, int c);
// Takes a photo that the camera keeps; reception brings it over.
int WF_GetFrameFromCamera(int cameraNo, const char16_t* path);
// on 1: receive the camera's photos into the folder until called with on 0
// (folder may then be null).
int WF_ReceiveFile(int cameraNo, int on, const char16_t* folder);

#ifdef __cplusplus
}
#endif
