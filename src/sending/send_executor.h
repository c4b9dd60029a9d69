#pragma once
// Runs a send plan: the logic steps against the window's state, the others through the desktop.
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "sending/send_plan.h"

namespace kvchat {

// The window-side effects of the logic steps.
class SendTarget {
  public:
    virtual ~SendTarget() = default;
    virtual void recordHistory(const std::u16string& text) = 0;
    virtual void setHistoryFlag() = 0;
    virtual void emptyInputBox() = 0;
    virtual void park() = 0;
};

enum class SendOutcome {
    Sent,
    ClipboardBusy,  // nothing sent; the text stays in the input box
    NotSwitched,    // Alt+Tab left our window in front: stopped before Enter, parked
    WrongWindow,    // Alt+Tab brought another program than the game forward: stopped before Enter
    KeysRefused,    // the system refused key events (the game runs with higher rights)
};

struct SendResult {
    SendOutcome outcome = SendOutcome::Sent;
    // The window in front after Alt+Tab: the one the send went to, or the wrong one it stopped
    // at. Nothing when the send stopped before, or when no window was in front.
    std::optional<WindowInfo> frontWindow;
};

// Runs the plan. `game` is the window whose program received the last send that ran to its
// end, nothing before the first: a send whose Alt+Tab brings another program forward stops
// before Enter. Modifier keys the player still holds when the first key event is due are
// waited for briefly, then released, so that the game sees only the sequence's own.
SendResult runSendPlan(const std::vector<SendStep>& plan, Desktop& desktop, SendTarget& target,
                       const std::optional<WindowInfo>& game = std::nullopt);

// The same program: the same process, or the same executable (a restarted game).
bool isSameProgram(const ProgramIdentity& a, const ProgramIdentity& b);

// What to tell the user after a send that did not go through; empty for Sent.
std::u16string sendOutcomeMessage(SendOutcome outcome);

// The question after Alt+Tab brought `front` forward instead of `game`: send there from now on?
std::u16string wrongWindowQuestion(const WindowInfo& front, const WindowInfo& game);

}  // namespace kvchat
