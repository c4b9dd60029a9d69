#include "x11_support.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "platform/x11/x11_windows.h"

namespace kvchat::test {

namespace {

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

KeyCode keycodeOf(Display* display, const std::string& keysym) {
    const KeySym symbol = XStringToKeysym(keysym.c_str());
    return symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
}

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

OtherClient::OtherClient() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("no X display");
}

OtherClient::~OtherClient() {
    for (const x11::WindowId window : windows_) XDestroyWindow(display_, window);
    XCloseDisplay(display_);
}

x11::WindowId OtherClient::openWindow(const std::string& title) {
    const Window root = DefaultRootWindow(display_);
    const Window window = XCreateSimpleWindow(display_, root, 100, 100, 300, 200, 0, 0, 0);
    XSelectInput(display_, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XChangeProperty(display_, window, atom(display_, "_NET_WM_NAME"), atom(display_, "UTF8_STRING"),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    const unsigned long pid = static_cast<unsigned long>(::getpid());
    XChangeProperty(display_, window, atom(display_, "_NET_WM_PID"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display_, window, &hints);
    XMapWindow(display_, window);
    XFlush(display_);
    windows_.push_back(window);
    const double deadline = nowMs() + 3000;
    while (nowMs() < deadline) {
        XEvent event;
        if (XCheckTypedWindowEvent(display_, window, MapNotify, &event)) break;
        ::usleep(5000);
    }
    return window;
}

bool OtherClient::activate(x11::WindowId window) {
    return waitUntil([&] {
        if (test::activeWindow(display_) == window) return true;
        x11::requestActivation(display_, window);
        ::usleep(20000);
        return test::activeWindow(display_) == window;
    });
}

std::vector<KeyEvent> OtherClient::keyEvents(std::size_t count, int milliseconds) {
    std::vector<KeyEvent> events;
    const double deadline = nowMs() + milliseconds;
    while (events.size() < count && nowMs() < deadline) {
        if (XPending(display_) == 0) {
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, 10);
            continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        const KeySym symbol = XkbKeycodeToKeysym(display_, event.xkey.keycode, 0, 0);
        const char* name = XKeysymToString(symbol);
        events.push_back({event.type == KeyPress, name ? name : "?"});
    }
    return events;
}

void OtherClient::press(const std::string& keysym) {
    XTestFakeKeyEvent(display_, keycodeOf(display_, keysym), True, CurrentTime);
    XSync(display_, False);
}

void OtherClient::release(const std::string& keysym) {
    XTestFakeKeyEvent(display_, keycodeOf(display_, keysym), False, CurrentTime);
    XSync(display_, False);
}

bool OtherClient::grabKey(const std::string& keysym, unsigned int modifiers) {
    x11::ErrorTrap trap(display_);
    XGrabKey(display_, keycodeOf(display_, keysym), modifiers, DefaultRootWindow(display_), False,
             GrabModeAsync, GrabModeAsync);
    return trap.sync() == 0;
}

void OtherClient::ungrabKey(const std::string& keysym, unsigned int modifiers) {
    XUngrabKey(display_, keycodeOf(display_, keysym), modifiers, DefaultRootWindow(display_));
    XSync(display_, False);
}

x11::WindowId OtherClient::windowOfProcess(long processId) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    x11::WindowId found = 0;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_),
                           atom(display_, "_NET_CLIENT_LIST"), 0, 4096, False, XA_WINDOW, &type,
                           &format, &items, &after, &data) == Success &&
        data) {
        for (unsigned long i = 0; i < items && !found; ++i) {
            const Window window = reinterpret_cast<Window*>(data)[i];
            if (x11::windowProcessId(display_, window) == processId) found = window;
        }
    }
    if (data) XFree(data);
    return found;
}

void OtherClient::movePointer(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

void OtherClient::click() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

Box frameBox(Display* display, x11::WindowId window) {
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atom(display, "_NET_FRAME_EXTENTS"), 0, 4, False,
                           XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        data && items == 4) {
        for (int i = 0; i < 4; ++i) extents[i] = reinterpret_cast<long*>(data)[i];
    }
    if (data) XFree(data);
    return {x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2]),
            attributes.width + static_cast<int>(extents[0] + extents[1]),
            attributes.height + static_cast<int>(extents[2] + extents[3])};
}

x11::WindowId activeWindow(Display* display) {
    return x11::activeWindow(display);
}

bool hasState(Display* display, x11::WindowId window, const char* state) {
    return x11::hasWindowState(display, window, state);
}

void requestClose(Display* display, x11::WindowId window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_CLOSE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // as a pager would
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

unsigned int controlMask() {
    return ControlMask;
}

unsigned int lockMask() {
    return LockMask;
}

unsigned int numLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XStringToKeysym("Num_Lock"));
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (numLock && map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

}  // namespace kvchat::test
