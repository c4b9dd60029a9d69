#include "sending/send_plan.h"

#include <iterator>

namespace kvchat {
namespace {

// Virtual-key codes of the keys a send synthesises (the values Windows uses).
constexpr int kVkTab = 9;
constexpr int kVkEnter = 13;
constexpr int kVkCtrl = 17;
constexpr int kVkAlt = 18;
constexpr int kVkV = 86;

SendStep step(SendStepKind kind) {
    return {kind, {}, 0};
}
SendStep textStep(SendStepKind kind, const std::u16string& text) {
    return {kind, text, 0};
}
SendStep press(int virtualKey) {
    return {SendStepKind::KeyPress, {}, virtualKey};
}
SendStep release(int virtualKey) {
    return {SendStepKind::KeyRelease, {}, virtualKey};
}
SendStep wait(int milliseconds) {
    return {SendStepKind::Wait, {}, milliseconds};
}

// Alt+Tab back to the game, Enter to open its chat line, Ctrl+V to paste, Enter to send.
// The waits give the game time to come to the front and to open the line; they are all the
// time the game gets, so they stay fixed.
void appendKeySequence(std::vector<SendStep>& plan) {
    const SendStep switchToGame[] = {press(kVkAlt), wait(50),        press(kVkTab), release(kVkTab),
                                     wait(50),      release(kVkAlt), wait(100)};
    const SendStep openChatLine[] = {press(kVkEnter), release(kVkEnter), wait(50)};
    const SendStep paste[] = {press(kVkCtrl), press(kVkV),      wait(50),
                              release(kVkV),  release(kVkCtrl), wait(100)};
    const SendStep sendLine[] = {press(kVkEnter), release(kVkEnter)};
    plan.insert(plan.end(), std::begin(switchToGame), std::end(switchToGame));
    plan.insert(plan.end(), std::begin(openChatLine), std::end(openChatLine));
    plan.insert(plan.end(), std::begin(paste), std::end(paste));
    plan.insert(plan.end(), std::begin(sendLine), std::end(sendLine));
}

}  // namespace

std::vector<SendStep> buildSendPlan(const std::u16string& text, bool record) {
    std::vector<SendStep> plan;
    plan.reserve(26);
    plan.push_back(step(SendStepKind::ClearClipboard));
    plan.push_back(wait(50));
    plan.push_back(textStep(SendStepKind::SetClipboardText, text));
    plan.push_back(wait(100));
    if (record) plan.push_back(textStep(SendStepKind::RecordHistory, text));
    plan.push_back(step(SendStepKind::SetHistoryFlag));
    plan.push_back(step(SendStepKind::EmptyInputBox));
    appendKeySequence(plan);
    plan.push_back(step(SendStepKind::Park));
    return plan;
}

}  // namespace kvchat
