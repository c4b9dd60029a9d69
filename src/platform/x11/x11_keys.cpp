#include "platform/x11/x11_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kvchat::x11 {

namespace {

struct KeyName {
    int virtualKey;
    KeySym keysym;
};

constexpr KeyName kNamedKeys[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab},       {0x0D, XK_Return},    {0x10, XK_Shift_L},
    {0x11, XK_Control_L}, {0x12, XK_Alt_L},     {0x1B, XK_Escape},    {0x20, XK_space},
    {0x2E, XK_Delete},    {0x5B, XK_Super_L},   {0x5C, XK_Super_R},   {0xA0, XK_Shift_L},
    {0xA1, XK_Shift_R},   {0xA2, XK_Control_L}, {0xA3, XK_Control_R}, {0xA4, XK_Alt_L},
    {0xA5, XK_Alt_R},
};

constexpr std::uint8_t kModifierKeys[] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0x5B, 0x5C};

constexpr int kVkF1 = 0x70;
constexpr int kFunctionKeys = 24;

}  // namespace

std::optional<KeySymbol> keysymOf(int virtualKey) {
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');
    if (virtualKey >= kVkF1 && virtualKey < kVkF1 + kFunctionKeys)
        return XK_F1 + (virtualKey - kVkF1);
    for (const KeyName& key : kNamedKeys) {
        if (key.virtualKey == virtualKey) return key.keysym;
    }
    return std::nullopt;
}

std::span<const std::uint8_t> modifierVirtualKeys() {
    return kModifierKeys;
}

unsigned int modifierMask(int hotKeyModifiers) {
    unsigned int mask = 0;
    if (hotKeyModifiers & 0x1) mask |= Mod1Mask;
    if (hotKeyModifiers & 0x2) mask |= ControlMask;
    if (hotKeyModifiers & 0x4) mask |= ShiftMask;
    if (hotKeyModifiers & 0x8) mask |= Mod4Mask;
    return mask;
}

bool fakeKey(Display* display, int virtualKey, bool press) {
    const std::optional<KeySymbol> keysym = keysymOf(virtualKey);
    const KeyCode keycode = keysym ? XKeysymToKeycode(display, *keysym) : 0;
    if (keycode == 0) return false;
    const Bool ok = XTestFakeKeyEvent(display, keycode, press ? True : False, CurrentTime);
    XFlush(display);
    return ok != 0;
}

std::vector<std::uint8_t> heldModifierKeys(Display* display) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    std::vector<std::uint8_t> held;
    for (const std::uint8_t virtualKey : kModifierKeys) {
        const KeyCode keycode = XKeysymToKeycode(display, *keysymOf(virtualKey));
        if (keycode != 0 && (keys[keycode / 8] & (1 << (keycode % 8)))) held.push_back(virtualKey);
    }
    return held;
}

}  // namespace kvchat::x11
