#pragma once
// Xlib's types without Xlib's header, whose macros (Bool, Status, None, KeyPress...) clash with
// Qt's headers. The files that talk to Xlib include it themselves; the others see only these.
typedef struct _XDisplay Display;

namespace kvchat::x11 {

using WindowId = unsigned long;   // Xlib's Window
using KeySymbol = unsigned long;  // Xlib's KeySym

}  // namespace kvchat::x11
