#pragma once
// Twips (1/1440 inch) <-> pixels at a given DPI: 15 twips a pixel at 96 dpi, 12 at 120, 10 at 144.
#include <cmath>

namespace kvchat {

inline constexpr int kTwipsPerInch = 1440;

inline int twipsToPixels(double twips, int dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

inline double pixelsToTwips(int pixels, int dpi) {
    return static_cast<double>(pixels) * kTwipsPerInch / dpi;
}

}  // namespace kvchat
