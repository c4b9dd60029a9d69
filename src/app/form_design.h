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
inline constexpr Rect kInputBox{480, 7400, 8130, 1335};       // the text to send
inline constexpr Rect kPhraseList{480, 2080, 8130, 5310};     // the saved phrases, numbered
inline constexpr Rect kEdgeStrip{0, 1875, 495, 7695};         // invisible: the pointer docks here
inline constexpr Rect kBanner{480, 240, 8130, 1650};          // picture, stretched
inline constexpr Rect kBackground{-840, -600, 10695, 10755};  // picture at its own size

inline constexpr Rgb kInputBoxBack{0, 0, 0};
inline constexpr Rgb kInputBoxFore{255, 255, 0};
inline constexpr Rgb kPhraseListBack{64, 64, 0};
inline constexpr Rgb kPhraseListFore{255, 255, 0};

inline constexpr Font kInputBoxFont{u"宋体", 1575, 700, kGb2312Charset};
inline constexpr Font kPhraseListFont{u"宋体", 1200, 400, kGb2312Charset};

}  // namespace kvchat::design
