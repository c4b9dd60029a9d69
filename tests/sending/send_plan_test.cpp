#include "sending/send_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_desktop.h"

namespace kvchat {
namespace {

using testing::u16;
using testing::u8;

// One readable line per step, with the text in brackets so that blanks and line breaks show.
std::string describe(const SendStep& step) {
    const std::string text = "[" + u8(step.text) + "]";
    const std::string value = std::to_string(step.value);
    switch (step.kind) {
        case SendStepKind::ClearClipboard:
            return "clear clipboard";
        case SendStepKind::SetClipboardText:
            return "clipboard " + text;
        case SendStepKind::RecordHistory:
            return "record " + text;
        case SendStepKind::SetHistoryFlag:
            return "set flag";
        case SendStepKind::EmptyInputBox:
            return "empty input";
        case SendStepKind::KeyPress:
            return "press " + value;
        case SendStepKind::KeyRelease:
            return "release " + value;
        case SendStepKind::Wait:
            return "wait " + value;
        case SendStepKind::Park:
            return "park";
    }
    return "?";
}

std::vector<std::string> describe(const std::vector<SendStep>& plan) {
    std::vector<std::string> lines;
    for (const SendStep& step : plan) lines.push_back(describe(step));
    return lines;
}

// The steps after the history step are the same for every send.
// clang-format off
const std::vector<std::string> kKeySteps = {
    "set flag", "empty input",
    "press 18", "wait 50", "press 9", "release 9", "wait 50", "release 18", "wait 100",
    "press 13", "release 13", "wait 50",
    "press 17", "press 86", "wait 50", "release 86", "release 17", "wait 100",
    "press 13", "release 13",
    "park"};
// clang-format on

std::vector<std::string> expectedPlan(const std::string& text, bool record) {
    std::vector<std::string> lines = {"clear clipboard", "wait 50", "clipboard [" + text + "]",
                                      "wait 100"};
    if (record) lines.push_back("record [" + text + "]");
    lines.insert(lines.end(), kKeySteps.begin(), kKeySteps.end());
    return lines;
}

TEST(SendPlan, StepsInOrderWithAndWithoutTheHistoryStep) {
    const char* texts[] = {"大家好！", "",    "  two blanks  ", "a...b",
                           "ok.",      "R&D", "line\r\nnext\n"};
    for (const char* text : texts) {
        for (const bool record : {true, false}) {
            SCOPED_TRACE(std::string("text [") + text + "] record " + (record ? "yes" : "no"));
            const std::vector<SendStep> plan = buildSendPlan(u16(text), record);
            EXPECT_EQ(plan.size(), record ? 26u : 25u);
            EXPECT_EQ(describe(plan), expectedPlan(text, record));
        }
    }
}

TEST(SendPlan, WaitsTotal550With150BeforeTheFirstKey) {
    const std::vector<SendStep> plan = buildSendPlan(u"x", true);
    int total = 0;
    int beforeFirstKey = 0;
    bool keySeen = false;
    for (const SendStep& step : plan) {
        if (step.kind == SendStepKind::KeyPress) keySeen = true;
        if (step.kind != SendStepKind::Wait) continue;
        total += step.value;
        if (!keySeen) beforeFirstKey += step.value;
    }
    EXPECT_EQ(total, 550);
    EXPECT_EQ(beforeFirstKey, 150);
}

}  // namespace
}  // namespace kvchat
