#pragma once
// The global hotkey on X11: a passive grab of the key on the root window, so the key reaches
// us whichever program has the focus. The grab is made once for every combination of the lock
// modifiers (Caps Lock, Num Lock), which X counts as part of the key's state.
#include <vector>

#include "platform/x11/x11_types.h"

namespace kvchat::x11 {

class HotKeyGrab {
  public:
    explicit HotKeyGrab(Display* display) : display_(display) {}
    ~HotKeyGrab() { release(); }
    HotKeyGrab(const HotKeyGrab&) = delete;
    HotKeyGrab& operator=(const HotKeyGrab&) = delete;

    // Grabs the key with the modifier mask (ControlMask...) on the root window. False when the
    // keymap has no such key or another program holds the combination; nothing stays grabbed
    // then.
    bool grab(KeySymbol keysym, unsigned int modifiers);
    void release();
    bool grabbed() const { return keycode_ != 0; }

    // Reads every event that has come in on the connection (the grab's key events are all it
    // gets) and counts the presses of the grabbed key with its modifiers, whatever the lock keys.
    int takePresses();
    // True when Xlib holds events it read during some other request: the connection's socket
    // will not signal them again.
    bool hasQueuedEvents() const;

  private:
    std::vector<unsigned int> lockCombinations() const;
    bool matches(unsigned int keycode, unsigned int state) const;

    Display* display_;
    unsigned int keycode_ = 0;
    unsigned int modifiers_ = 0;
};

}  // namespace kvchat::x11
