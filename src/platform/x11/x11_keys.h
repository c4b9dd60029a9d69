#pragma once
// The keyboard through X: the virtual-key codes of the core (the values Windows uses) as X
// keysyms, synthesised key events (XTest), the keys held down, and the hotkey's modifier flags
// as X modifier masks.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/x11/x11_types.h"

namespace kvchat::x11 {

// The keysym a virtual-key code stands for: the left-hand key for the plain modifier codes
// (Alt 18 is Alt_L), letters lower case (86 is v). Nothing for a code without an X key here.
std::optional<KeySymbol> keysymOf(int virtualKey);

// The left/right modifier keys heldModifierKeys() reports: Shift 0xA0/0xA1, Ctrl 0xA2/0xA3,
// Alt 0xA4/0xA5, Windows (Super) 0x5B/0x5C.
std::span<const std::uint8_t> modifierVirtualKeys();

// MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8 as X masks (Super is Mod4 on every common
// keymap).
unsigned int modifierMask(int hotKeyModifiers);

// Presses or releases the key of a virtual-key code through XTest and sends it to the server at
// once. False when the keymap has no such key or the server refused the event.
bool fakeKey(Display* display, int virtualKey, bool press);
// The modifier keys held down now, as virtual-key codes of modifierVirtualKeys().
std::vector<std::uint8_t> heldModifierKeys(Display* display);

}  // namespace kvchat::x11
