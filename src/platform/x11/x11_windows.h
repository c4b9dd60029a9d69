#pragma once
// Reading and asking for the state of top-level windows through the window manager (EWMH):
// which window is in front, whose it is, and the "above" state.
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/x11/x11_types.h"

namespace kvchat::x11 {

// A connection of our own to the X server named by DISPLAY; nothing when there is none.
Display* openDisplay();
// The connection's socket, to wait for its events in an event loop.
int connectionSocket(Display* display);

// Xlib ends the program on any protocol error unless told otherwise. Errors on our own
// connection (a window that went away while we read it, a key another program has grabbed) are
// expected: this handler only counts them, and a trap collects them for one piece of work.
void installQuietErrorHandler();

class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server to answer everything sent so far; the first error code, or 0.
    int sync();

  private:
    Display* display_;
};

// _NET_ACTIVE_WINDOW of the root window: the window the window manager has put in front, or
// None.
WindowId activeWindow(Display* display);
// The window's title as UTF-8: _NET_WM_NAME, or WM_NAME where a program sets only that.
std::string windowTitle(Display* display, WindowId window);
// _NET_WM_PID: the process that says it owns the window.
std::optional<pid_t> windowProcessId(Display* display, WindowId window);
// Whether _NET_WM_STATE holds the named state (for example "_NET_WM_STATE_ABOVE").
bool hasWindowState(Display* display, WindowId window, const char* state);

// Asks the window manager to add or remove a _NET_WM_STATE of a mapped window.
void requestWindowState(Display* display, WindowId window, const char* state, bool on);
// Asks the window manager to activate a window as a pager would (source 2): window managers
// refuse an application's own request when another program has the focus.
void requestActivation(Display* display, WindowId window);

}  // namespace kvchat::x11
