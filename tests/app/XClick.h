#pragma once

// A few X11 requests for driving another program on the same display, kept
// apart from Qt's headers (Xlib's macros clash with them).

// The top-level window with this title, 0 when there is none (yet).
unsigned long findTopLevelWindow(const char* title);
// Sends a left-button press and release at (x, y) of the window.
bool clickInWindow(unsigned long window, int x, int y);
