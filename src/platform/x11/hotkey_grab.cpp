#include "platform/x11/hotkey_grab.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/x11/x11_windows.h"

namespace kvchat::x11 {

namespace {

// The modifier bit that Num Lock sets on this keymap (Mod2 on most, but not all).
unsigned int numLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    if (numLock == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return 0;
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock) {
                mask = 1u << modifier;
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

}  // namespace

std::vector<unsigned int> HotKeyGrab::lockCombinations() const {
    const unsigned int numLock = numLockMask(display_);
    std::vector<unsigned int> masks{0, LockMask};
    if (numLock != 0) {
        masks.push_back(numLock);
        masks.push_back(numLock | LockMask);
    }
    return masks;
}

bool HotKeyGrab::grab(KeySymbol keysym, unsigned int modifiers) {
    release();
    const KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (keycode == 0) return false;
    const Window root = DefaultRootWindow(display_);
    ErrorTrap trap(display_);
    for (const unsigned int locks : lockCombinations()) {
        XGrabKey(display_, keycode, modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
    }
    if (trap.sync() != 0) {
        // Another program holds one of the combinations: let go of the ones we got.
        for (const unsigned int locks : lockCombinations()) {
            XUngrabKey(display_, keycode, modifiers | locks, root);
        }
        return false;
    }
    keycode_ = keycode;
    modifiers_ = modifiers;
    return true;
}

void HotKeyGrab::release() {
    if (keycode_ == 0) return;
    const Window root = DefaultRootWindow(display_);
    for (const unsigned int locks : lockCombinations()) {
        XUngrabKey(display_, keycode_, modifiers_ | locks, root);
    }
    XFlush(display_);
    keycode_ = 0;
    modifiers_ = 0;
}

bool HotKeyGrab::matches(unsigned int keycode, unsigned int state) const {
    if (keycode_ == 0) return false;
    const unsigned int locks = LockMask | numLockMask(display_);
    const unsigned int relevant = (ShiftMask | ControlMask | Mod1Mask | Mod4Mask) & ~locks;
    return keycode == keycode_ && (state & relevant) == modifiers_;
}

int HotKeyGrab::takePresses() {
    int presses = 0;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == KeyPress && matches(event.xkey.keycode, event.xkey.state)) ++presses;
    }
    return presses;
}

bool HotKeyGrab::hasQueuedEvents() const {
    return XEventsQueued(display_, QueuedAlready) > 0;
}

}  // namespace kvchat::x11
