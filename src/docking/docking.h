#pragma once
// Edge docking: the window waits at the right screen edge with only a strip of its left side on
// screen. Three positions, as the window's outer left edge in twips, W being the width of the
// primary display:
//   retract  W - 300            only the leftmost 300 twips are on screen
//   park     W - 400            100 twips further onto the screen; counts as "out"
//   pop out  W - width + 300    all but the rightmost 300 twips are on screen
// The window counts as retracted when its left edge >= W - 300. Only the horizontal position
// ever changes.
#include <cstdint>

namespace kvchat {

enum class DockTrigger {
    PointerOverStrip,  // the pointer moves over the strip at the window's left edge
    StripClick,        // a click on that strip
    HotKey,            // the global hotkey
    CloseRequest,      // close box, system menu, Alt+F4
    SendEnd,           // the end of every send
    SecondStart,       // the program was started again: bring the running window out
};

// What a move does to the input box.
enum class InputBoxEffect {
    Untouched,
    FocusCaretAtEnd,  // focus it and put the caret after its text
    EmptyAndFocus,    // empty it, then focus it
};

struct DockMove {
    double left;  // new outer left edge, twips
    InputBoxEffect input;
    friend bool operator==(const DockMove&, const DockMove&) = default;
};

// W as the docking rules use it: the display width rounded to a whole number of twips.
std::int32_t wholeScreenTwips(double screenWidthTwips);

double retractPosition(std::int32_t screenWidth);
double parkPosition(std::int32_t screenWidth);
double popOutPosition(std::int32_t screenWidth, double windowWidth);
bool isRetracted(double left, std::int32_t screenWidth);

// Where a trigger puts the window, given where it stands now.
DockMove dockMove(DockTrigger trigger, std::int32_t screenWidth, double left, double windowWidth);

}  // namespace kvchat
