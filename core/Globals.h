#pragma once

// User-interface size index (10, 12, ... 20), chosen once at start-up from the
// primary screen's width; picks the per-size pictures and scales layouts by n * 0.1.
extern int g_nResolutionType;

// 10 on Windows 10 or later and on every other system, 7 on Windows 7/8.
extern int g_nWindowsVersion;

struct ResolutionChoice
{
    int sizeIndex;
    int fontPixelSize;
};

// The size index and application font size for a primary screen this wide.
ResolutionChoice resolutionForScreenWidth(int screenWidth);

// 10 unless the program runs on Windows older than 10.
int detectWindowsVersion();

// Maps the label and time-stamp font family onto an installed CJK font.
void installFontSubstitutions();

// The program draws with the raster engine only: the window system's OpenGL
// (and the driver it would load, with its memory and start-up time) is never
// set up. Called before the application object; an explicit setting wins.
void useRasterOnly();
