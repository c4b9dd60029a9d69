#include "docking/docking.h"

#include <cmath>

namespace kvchat {

namespace {
constexpr std::int32_t kRetractStrip = 300;  // twips of the window left on screen when retracted
constexpr std::int32_t kParkStrip = 400;     // ... when parked
constexpr double kPopOutOverhang = 300;      // twips of the popped-out window past the right edge
}  // namespace

std::int32_t wholeScreenTwips(double screenWidthTwips) {
    return static_cast<std::int32_t>(std::lround(screenWidthTwips));
}

double retractPosition(std::int32_t screenWidth) {
    return screenWidth - kRetractStrip;
}

double parkPosition(std::int32_t screenWidth) {
    return screenWidth - kParkStrip;
}

double popOutPosition(std::int32_t screenWidth, double windowWidth) {
    // Computed in double precision, handed on in single precision as the window position is.
    return static_cast<float>((static_cast<double>(screenWidth) - windowWidth) + kPopOutOverhang);
}

bool isRetracted(double left, std::int32_t screenWidth) {
    return left >= static_cast<double>(screenWidth - kRetractStrip);
}

DockMove dockMove(DockTrigger trigger, std::int32_t screenWidth, double left, double windowWidth) {
    const DockMove popOut{popOutPosition(screenWidth, windowWidth),
                          InputBoxEffect::FocusCaretAtEnd};
    const DockMove retract{retractPosition(screenWidth), InputBoxEffect::Untouched};
    const DockMove park{parkPosition(screenWidth), InputBoxEffect::Untouched};
    switch (trigger) {
        case DockTrigger::PointerOverStrip:
            return isRetracted(left, screenWidth) ? popOut : retract;
        case DockTrigger::StripClick:
        case DockTrigger::SecondStart:
            return popOut;
        case DockTrigger::HotKey:
            if (isRetracted(left, screenWidth)) {
                return {popOut.left, InputBoxEffect::EmptyAndFocus};
            }
            return retract;
        case DockTrigger::CloseRequest:
        case DockTrigger::SendEnd:
            return park;
    }
    return park;
}

}  // namespace kvchat
