#pragma once
// Runs a send plan: the logic steps against the window's state, the others through the desktop.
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
    KeysRefused,    // the system refused key events (the game runs with higher rights)
};

SendOutcome runSendPlan(const std::vector<SendStep>& plan, Desktop& desktop, SendTarget& target);

// What to tell the user after a send that did not go through; empty for Sent.
std::u16string sendOutcomeMessage(SendOutcome outcome);

}  // namespace kvchat
