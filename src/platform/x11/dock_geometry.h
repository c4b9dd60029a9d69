#pragma once
// Where the window really stands for a docking position. Window managers keep windows on the
// screen (openbox pulls a window that would mostly leave it back until a tenth shows), so a
// window whose left edge puts part of it past the right screen edge is narrowed to the part
// that would show, with its left edge exactly there; it gets its full width back when it comes
// out. Reading the window back reports the full width at that left edge, so the docking rules
// see the window they placed.
#include <algorithm>
#include <cmath>

#include "platform/twips.h"

namespace kvchat::x11 {

// The first whole pixel at or right of a left edge given in twips. The docking rules judge
// "retracted" by comparing the edge read back with the retract position; rounding to the nearest
// pixel could put the window up to half a pixel left of it where a pixel is not a whole number
// of twips, and the next toggle would retract again instead of popping out. The small allowance
// keeps an edge that already is a whole pixel where it is.
inline int leftEdgePixels(double twips, int dpi) {
    return static_cast<int>(std::ceil(twips * dpi / kTwipsPerInch - 1e-6));
}

// The outer width the window gets at a left edge: all of it while it fits on the screen,
// otherwise the part left of the screen's right edge (at least one pixel, so it stays a window).
inline int visibleOuterWidth(int left, int fullWidth, int screenWidth) {
    return std::clamp(screenWidth - left, 1, fullWidth);
}

}  // namespace kvchat::x11
