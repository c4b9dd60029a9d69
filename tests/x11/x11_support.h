#pragma once
// What the X11 layer's tests need from the X server besides the program: another client with
// windows of its own, reading the keys that reach it and where the window manager really put a
// window. Xlib stays inside x11_support.cpp; Qt stays outside it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/x11_types.h"

namespace kvchat::test {

struct KeyEvent {
    bool press;
    std::string keysym;  // XKeysymToString: "Return", "Alt_L", "v"
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A rectangle in screen pixels.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// Another X client: a connection of its own, as a game would have.
class OtherClient {
  public:
    OtherClient();
    ~OtherClient();
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    Display* display() const { return display_; }
    // A mapped top-level window that takes key events, titled through _NET_WM_NAME, with this
    // process's id in _NET_WM_PID. Waits until the window manager has mapped it.
    x11::WindowId openWindow(const std::string& title);
    // Asks the window manager to activate the window and waits until it is active.
    bool activate(x11::WindowId window);
    // The key events that reach this client's windows within `milliseconds` (all of them, in
    // order), stopping early once `count` have come.
    std::vector<KeyEvent> keyEvents(std::size_t count, int milliseconds);
    // Presses and releases keys with XTest from this client ("Control_L", "F1").
    void press(const std::string& keysym);
    void release(const std::string& keysym);
    // Grabs a key with modifiers on the root window; false when another client holds it.
    bool grabKey(const std::string& keysym, unsigned int modifiers);
    void ungrabKey(const std::string& keysym, unsigned int modifiers);
    // The top-level window the window manager lists for a process (_NET_CLIENT_LIST and
    // _NET_WM_PID), or 0.
    x11::WindowId windowOfProcess(long processId);
    // Moves the pointer to a screen position.
    void movePointer(int x, int y);
    void click();

  private:
    Display* display_;
    std::vector<x11::WindowId> windows_;
};

// The window's outer rectangle as the window manager placed it: the client window's position
// on the root window and size, with _NET_FRAME_EXTENTS around it.
Box frameBox(Display* display, x11::WindowId window);
x11::WindowId activeWindow(Display* display);
bool hasState(Display* display, x11::WindowId window, const char* state);
// Asks the window manager to close a window, as its close box does.
void requestClose(Display* display, x11::WindowId window);

// Modifier masks for grabKey.
unsigned int controlMask();
unsigned int lockMask();
unsigned int numLockMask(Display* display);

// Keeps Qt's event loop going (and the X connections served) until `done` or the time is up.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 3000);

}  // namespace kvchat::test
