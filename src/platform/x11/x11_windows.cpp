#include "platform/x11/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace kvchat::x11 {

namespace {

constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr long kSourcePager = 2;

// The error code that the trap in force collects, 0 while none came.
int trappedError = 0;
bool trapping = false;

int quietErrorHandler(Display* display, XErrorEvent* event) {
    if (trapping) {
        if (trappedError == 0) trappedError = event->error_code;
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "kvchat: X error %d (%s), request %d\n", event->error_code, text,
                 event->request_code);
    return 0;
}

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// One property's items, freed when done.
struct Property {
    unsigned char* data = nullptr;
    unsigned long items = 0;
    int format = 0;
    Atom type = None;
    ~Property() {
        if (data) XFree(data);
    }
};

bool readProperty(Display* display, WindowId window, const char* name, Atom type, Property& out) {
    unsigned long after = 0;
    ErrorTrap trap(display);
    const int status =
        XGetWindowProperty(display, window, atom(display, name), 0, 1 << 16, False, type, &out.type,
                           &out.format, &out.items, &after, &out.data);
    return trap.sync() == 0 && status == Success && out.data && out.items > 0;
}

void sendToRoot(Display* display, WindowId window, const char* message, const long (&data)[5]) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, message);
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

}  // namespace

Display* openDisplay() {
    return XOpenDisplay(nullptr);
}

int connectionSocket(Display* display) {
    return ConnectionNumber(display);
}

void installQuietErrorHandler() {
    XSetErrorHandler(quietErrorHandler);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);  // errors of earlier requests are not ours to collect
    trappedError = 0;
    trapping = true;
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    trapping = false;
}

int ErrorTrap::sync() {
    XSync(display_, False);
    return trappedError;
}

WindowId activeWindow(Display* display) {
    Property property;
    if (!readProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW,
                      property) ||
        property.format != 32) {
        return None;
    }
    return static_cast<Window>(reinterpret_cast<unsigned long*>(property.data)[0]);
}

std::string windowTitle(Display* display, WindowId window) {
    {
        Property property;
        if (readProperty(display, window, "_NET_WM_NAME", atom(display, "UTF8_STRING"), property) &&
            property.format == 8) {
            return {reinterpret_cast<const char*>(property.data), property.items};
        }
    }
    XTextProperty name{};
    std::string title;
    ErrorTrap trap(display);
    if (XGetWMName(display, window, &name) && name.value) {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(display, &name, &list, &count) >= Success && list) {
            if (count > 0 && list[0]) title = list[0];
            XFreeStringList(list);
        }
        XFree(name.value);
    }
    return title;
}

std::optional<pid_t> windowProcessId(Display* display, WindowId window) {
    Property property;
    if (!readProperty(display, window, "_NET_WM_PID", XA_CARDINAL, property) ||
        property.format != 32) {
        return std::nullopt;
    }
    return static_cast<pid_t>(reinterpret_cast<unsigned long*>(property.data)[0]);
}

bool hasWindowState(Display* display, WindowId window, const char* state) {
    Property property;
    if (!readProperty(display, window, "_NET_WM_STATE", XA_ATOM, property) ||
        property.format != 32) {
        return false;
    }
    const Atom wanted = atom(display, state);
    const auto* states = reinterpret_cast<const unsigned long*>(property.data);
    for (unsigned long i = 0; i < property.items; ++i) {
        if (states[i] == wanted) return true;
    }
    return false;
}

void requestWindowState(Display* display, WindowId window, const char* state, bool on) {
    const long data[5] = {on ? kNetWmStateAdd : kNetWmStateRemove,
                          static_cast<long>(atom(display, state)), 0, kSourcePager, 0};
    sendToRoot(display, window, "_NET_WM_STATE", data);
}

void requestActivation(Display* display, WindowId window) {
    const long data[5] = {kSourcePager, CurrentTime, 0, 0, 0};
    sendToRoot(display, window, "_NET_ACTIVE_WINDOW", data);
}

}  // namespace kvchat::x11
