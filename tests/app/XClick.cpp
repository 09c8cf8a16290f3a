/*
 * Finds an X11 window by title and sends it a synthetic left click; each call opens its own
 * display connection and closes it before returning.
 */
#include "XClick.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

// Depth-first search: the window's own name is checked before its children, and the first match
// ends the walk. A failed tree query yields 0 for that branch.
Window findIn(Display* display, Window parent, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, parent, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return parent;
    }
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = findIn(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

} // namespace

unsigned long findTopLevelWindow(const char* title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const Window found = findIn(display, DefaultRootWindow(display), title);
    XCloseDisplay(display);
    return found;
}

bool clickInWindow(unsigned long window, int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    XButtonEvent& b = event.xbutton;
    b.display = display;
    b.window = window;
    b.root = DefaultRootWindow(display);
    b.subwindow = 0;
    b.time = CurrentTime;
    b.x = x;
    b.y = y;
    // The root coordinates are set to the window coordinates.
    b.x_root = x;
    b.y_root = y;
    b.button = Button1;
    b.same_screen = True;
    // An empty mask sends the event to the client that made the window.
    b.type = ButtonPress;
    bool ok = XSendEvent(display, window, False, 0, &event) != 0;
    b.type = ButtonRelease;
    // The release carries Button1Mask because the button counts as down at that moment.
    b.state = Button1Mask;
    // The release is sent even when the press failed; ok stays true only if both sends succeed.
    ok = XSendEvent(display, window, False, 0, &event) != 0 && ok;
    XFlush(display);
    XCloseDisplay(display);
    return ok;
}
