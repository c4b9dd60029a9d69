#include "docking/docking.h"

#include <gtest/gtest.h>

#include "platform/twips.h"

namespace kvchat {
namespace {

constexpr std::int32_t W = 1920 * 15;  // a 1920-pixel display at 96 dpi
constexpr double kWidth = 9210;        // the window's outer width

TEST(Docking, EveryTriggerFromEveryPlace) {
    const double retracted = W - 300;
    const double parked = W - 400;
    const double out = 10635;
    const double popOut = W - kWidth + 300;
    struct Case {
        const char* name;
        DockTrigger trigger;
        double left;
        DockMove expected;
    };
    const Case cases[] = {
        {"pointer, retracted",
         DockTrigger::PointerOverStrip,
         retracted,
         {popOut, InputBoxEffect::FocusCaretAtEnd}},
        {"pointer, out",
         DockTrigger::PointerOverStrip,
         out,
         {retracted, InputBoxEffect::Untouched}},
        {"pointer, parked counts as out",
         DockTrigger::PointerOverStrip,
         parked,
         {retracted, InputBoxEffect::Untouched}},
        {"click, retracted",
         DockTrigger::StripClick,
         retracted,
         {popOut, InputBoxEffect::FocusCaretAtEnd}},
        {"click, parked",
         DockTrigger::StripClick,
         parked,
         {popOut, InputBoxEffect::FocusCaretAtEnd}},
        {"click, out", DockTrigger::StripClick, out, {popOut, InputBoxEffect::FocusCaretAtEnd}},
        {"hotkey, retracted",
         DockTrigger::HotKey,
         retracted,
         {popOut, InputBoxEffect::EmptyAndFocus}},
        {"hotkey, parked", DockTrigger::HotKey, parked, {retracted, InputBoxEffect::Untouched}},
        {"hotkey, out", DockTrigger::HotKey, out, {retracted, InputBoxEffect::Untouched}},
        {"close, retracted",
         DockTrigger::CloseRequest,
         retracted,
         {parked, InputBoxEffect::Untouched}},
        {"close, out", DockTrigger::CloseRequest, out, {parked, InputBoxEffect::Untouched}},
        {"send end, retracted",
         DockTrigger::SendEnd,
         retracted,
         {parked, InputBoxEffect::Untouched}},
        {"send end, out", DockTrigger::SendEnd, out, {parked, InputBoxEffect::Untouched}},
        // A second start always brings the window out and keeps what the input box holds.
        {"second start, retracted",
         DockTrigger::SecondStart,
         retracted,
         {popOut, InputBoxEffect::FocusCaretAtEnd}},
        {"second start, out",
         DockTrigger::SecondStart,
         out,
         {popOut, InputBoxEffect::FocusCaretAtEnd}},
        // A window dragged by the user: the threshold alone decides.
        {"dragged just left of the threshold",
         DockTrigger::PointerOverStrip,
         retracted - 0.5,
         {retracted, InputBoxEffect::Untouched}},
        {"dragged past the threshold",
         DockTrigger::PointerOverStrip,
         W + 5000.0,
         {popOut, InputBoxEffect::FocusCaretAtEnd}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dockMove(c.trigger, W, c.left, kWidth), c.expected) << c.name;
    }
}

TEST(Docking, ParkedWindowNeedsTwoHotKeysToComeOut) {
    double left = parkPosition(W);
    left = dockMove(DockTrigger::HotKey, W, left, kWidth).left;
    EXPECT_TRUE(isRetracted(left, W));
    const DockMove second = dockMove(DockTrigger::HotKey, W, left, kWidth);
    EXPECT_FALSE(isRetracted(second.left, W));
    EXPECT_EQ(second.input, InputBoxEffect::EmptyAndFocus);
}

TEST(Docking, NarrowDisplayGivesANegativePopOutPosition) {
    const std::int32_t narrow = 6000;
    EXPECT_DOUBLE_EQ(dockMove(DockTrigger::StripClick, narrow, narrow - 300, kWidth).left,
                     narrow - kWidth + 300);
    EXPECT_LT(popOutPosition(narrow, kWidth), 0);
}

TEST(Docking, ScreenWidthIsRoundedToWholeTwips) {
    EXPECT_EQ(wholeScreenTwips(28800.4), 28800);
    EXPECT_EQ(wholeScreenTwips(28800.5), 28801);
    EXPECT_EQ(wholeScreenTwips(20480.0), 20480);
}

// Positions pass through whole pixels on the way to the window and back: a window put at the
// retract position must be found retracted by the next test, at every common scaling.
TEST(Docking, RetractPositionSurvivesThePixelRoundTrip) {
    for (const int dpi : {96, 120, 144}) {
        for (const int pixels : {1024, 1366, 1920, 2560, 3840}) {
            const std::int32_t screen = wholeScreenTwips(pixelsToTwips(pixels, dpi));
            // 300 twips is a whole number of pixels at 15, 12 and 10 twips per pixel.
            const double retracted =
                pixelsToTwips(twipsToPixels(retractPosition(screen), dpi), dpi);
            EXPECT_DOUBLE_EQ(retracted, retractPosition(screen)) << dpi << " dpi, " << pixels;
            EXPECT_TRUE(isRetracted(retracted, screen)) << dpi << " dpi";
            // 400 twips is not (33.3 pixels at 120 dpi), but parked must still count as out.
            const double parked = pixelsToTwips(twipsToPixels(parkPosition(screen), dpi), dpi);
            EXPECT_FALSE(isRetracted(parked, screen)) << dpi << " dpi";
        }
    }
}

}  // namespace
}  // namespace kvchat
