#include "sending/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_desktop.h"

namespace kvchat {
namespace {

using testing::u16;
using testing::u8;

std::string digitOf(int slot) {
    return std::to_string(slot % 10);
}

TEST(History, StartsWithTheDesignCaptions) {
    const History history;
    for (int slot = 1; slot <= kHistorySlotCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(u8(history.menuCaption(slot)), "开心就好...&" + digitOf(slot));
        EXPECT_EQ(history.menuCaption(slot),
                  kHistoryDesignCaptions[static_cast<std::size_t>(slot - 1)]);
        EXPECT_EQ(u8(history.sendText(slot)), "开心就好");
    }
}

struct SlotExpectation {
    int slot;
    const char* caption;
    const char* sendText;
};

struct Case {
    const char* name;
    std::vector<const char*> sends;  // recorded in this order
    std::vector<SlotExpectation> expected;
};

// clang-format off
const Case kCases[] = {
    {"first send: the others keep the design text", {"你好"},
     {{1, "你好...&1", "你好"}, {2, "开心就好...&2", "开心就好"}, {10, "开心就好...&0", "开心就好"}}},
    {"empty text", {""},
     {{1, "...&1", ""}, {2, "开心就好...&2", "开心就好"}}},
    {"empty text moved down", {"", "x"},
     {{1, "x...&1", "x"}, {2, "...&2", ""}}},
    {"\"...\" inside: slot 1 shows it whole", {"a...b"},
     {{1, "a...b...&1", "a...b"}}},
    {"\"...\" inside: moved down it shows the part before, and still sends all", {"a...b", "c"},
     {{1, "c...&1", "c"}, {2, "a...&2", "a...b"}}},
    {"full stops at the end are kept for sending", {"ok.", "ok..", "ok...", "...x", "y"},
     {{1, "y...&1", "y"}, {2, "...&2", "...x"}, {3, "ok...&3", "ok..."},
      {4, "ok...&4", "ok.."}, {5, "ok...&5", "ok."}}},
    {"\"ok.\" in slot 1 shows its four dots", {"ok."},
     {{1, "ok....&1", "ok."}}},
    {"\"&\" is doubled in the caption, sent as typed", {"R&D", "&&", "a...&b"},
     {{1, "a...&&b...&1", "a...&b"}, {2, "&&&&...&2", "&&"}, {3, "R&&D...&3", "R&D"}}},
    {"\"&\" after a \"...\" is cut off when moved down", {"a...&b", "z"},
     {{2, "a...&2", "a...&b"}}},
    {"duplicates are kept", {"gg", "gg"},
     {{1, "gg...&1", "gg"}, {2, "gg...&2", "gg"}, {3, "开心就好...&3", "开心就好"}}},
    {"line breaks and blanks stay", {" a\r\nb "},
     {{1, " a\r\nb ...&1", " a\r\nb "}}},
    {"the eleventh send pushes the first out",
     {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "t11"},
     {{1, "t11...&1", "t11"}, {2, "t10...&2", "t10"}, {9, "t3...&9", "t3"},
      {10, "t2...&0", "t2"}}},
};
// clang-format on

TEST(History, CaptionsAndResentTextsAfterRecording) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        History history;
        for (const char* text : c.sends) history.record(u16(text));
        for (const SlotExpectation& e : c.expected) {
            SCOPED_TRACE("slot " + std::to_string(e.slot));
            EXPECT_EQ(u8(history.menuCaption(e.slot)), e.caption);
            EXPECT_EQ(u8(history.sendText(e.slot)), e.sendText);
        }
    }
}

TEST(History, EveryTextMovesDownOneSlotPerSend) {
    History history;
    for (int i = 1; i <= 25; ++i) {
        history.record(u16("t" + std::to_string(i)));
        for (int slot = 1; slot <= kHistorySlotCount; ++slot) {
            const int sentAt = i - slot + 1;
            const std::string text = sentAt >= 1 ? "t" + std::to_string(sentAt) : "开心就好";
            ASSERT_EQ(u8(history.sendText(slot)), text) << "after send " << i << ", slot " << slot;
            ASSERT_EQ(u8(history.menuCaption(slot)), text + "...&" + digitOf(slot));
        }
    }
}

TEST(History, SlotsOutsideOneToTenAreEmpty) {
    History history;
    history.record(u"x");
    for (const int slot : {0, -1, 11}) {
        EXPECT_EQ(history.menuCaption(slot), u"") << slot;
        EXPECT_EQ(history.sendText(slot), u"") << slot;
    }
}

}  // namespace
}  // namespace kvchat
