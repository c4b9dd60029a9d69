#pragma once
// The window as designed: client size, opening position, and each control's place, colours and
// font. All geometry in twips, relative to the client area's top-left corner.
#include <cstdint>
#include <string_view>

namespace kvchat::design {

struct Rect {
    int left, top, width, height;
};

struct Rgb {
    std::uint8_t r, g, b;
};

struct Font {
    std::u16string_view face;
    int hundredthsOfPoint;  // 15.75 pt is 1575
    int weight;
    int charset;
};

inline constexpr int kClientWidth = 9120;
inline constexpr int kClientHeight = 8955;
// Where the client area's top-left corner opens, from the screen's top-left corner.
inline constexpr int kOpenLeft = 10680;
inline constexpr int kOpenTop = 2400;

inline constexpr int kGb2312Charset = 134;

// Controls, top of the z-order first.
inline constexpr Rect kText1{480, 7400, 8130, 1335};      // input box
inline constexpr Rect kList1{480, 2080, 8130, 5310};      // phrase list
inline constexpr Rect kImage3{0, 1875, 495, 7695};        // invisible strip: the mouse docks here
inline constexpr Rect kImage1{480, 240, 8130, 1650};      // banner, stretched
inline constexpr Rect kImage2{-840, -600, 10695, 10755};  // background at its own size

inline constexpr Rgb kText1Back{0, 0, 0};
inline constexpr Rgb kText1Fore{255, 255, 0};
inline constexpr Rgb kList1Back{64, 64, 0};
inline constexpr Rgb kList1Fore{255, 255, 0};

inline constexpr Font kText1Font{u"宋体", 1575, 700, kGb2312Charset};
inline constexpr Font kList1Font{u"宋体", 1200, 400, kGb2312Charset};

}  // namespace kvchat::design
