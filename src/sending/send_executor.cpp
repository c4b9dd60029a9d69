#include "sending/send_executor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kvchat {
namespace {

constexpr int kVkAlt = 18;
// How much of a wait may go to making up for the steps before it running late (a clipboard
// that answers slowly, a timer that wakes late): at most one coarse timer tick per wait, so
// that every wait still lasts most of its time.
constexpr double kMostCatchUpPerWaitMs = 15;

bool isAltRelease(const SendStep& step) {
    return step.kind == SendStepKind::KeyRelease && step.value == kVkAlt;
}

// The step after which Alt+Tab should have brought the game forward: the Alt release together
// with the waits that follow it. Nothing when the plan has no Alt+Tab.
std::optional<std::size_t> switchCheckIndex(const std::vector<SendStep>& plan) {
    const auto altRelease = std::find_if(plan.begin(), plan.end(), isAltRelease);
    if (altRelease == plan.end()) return std::nullopt;
    auto last = static_cast<std::size_t>(altRelease - plan.begin());
    while (last + 1 < plan.size() && plan[last + 1].kind == SendStepKind::Wait) ++last;
    return last;
}

bool setsHistoryFlag(const std::vector<SendStep>& plan) {
    return std::any_of(plan.begin(), plan.end(), [](const SendStep& step) {
        return step.kind == SendStepKind::SetHistoryFlag;
    });
}

// Runs one plan step at a time and remembers what went wrong along the way.
class PlanRun {
  public:
    PlanRun(Desktop& desktop, SendTarget& target)
        : desktop_(desktop), target_(target), start_(desktop.monotonicMs()) {}

    // False when the clipboard refused the step; the send must stop there.
    bool run(const SendStep& step) {
        switch (step.kind) {
            case SendStepKind::ClearClipboard:
                return desktop_.clearClipboard();
            case SendStepKind::SetClipboardText:
                return desktop_.setClipboardText(step.text);
            case SendStepKind::RecordHistory:
                target_.recordHistory(step.text);
                break;
            case SendStepKind::SetHistoryFlag:
                target_.setHistoryFlag();
                break;
            case SendStepKind::EmptyInputBox:
                target_.emptyInputBox();
                break;
            case SendStepKind::KeyPress:
                sendKey(step.value, KeyAction::Press);
                break;
            case SendStepKind::KeyRelease:
                sendKey(step.value, KeyAction::Release);
                break;
            case SendStepKind::Wait:
                wait(step.value);
                break;
            case SendStepKind::Park:
                target_.park();
                break;
        }
        return true;
    }

    bool keysRefused() const { return keysRefused_; }

  private:
    // The key events keep the rhythm of the plan measured from the start of the send: a wait
    // is shortened by what the steps before it ran late, so the delays of the system's own
    // steps do not add up over the sequence.
    void wait(int milliseconds) {
        const double late = desktop_.monotonicMs() - (start_ + waitedMs_);
        waitedMs_ += milliseconds;
        const double catchUp =
            std::clamp(late, 0.0, std::min<double>(kMostCatchUpPerWaitMs, milliseconds));
        desktop_.sleepMs(milliseconds - static_cast<int>(catchUp));
    }

    void sendKey(int virtualKey, KeyAction action) {
        // A refused key does not stop the send: the remaining releases must still go out, or the
        // game would be left with Alt or Ctrl held down.
        if (!desktop_.sendKey(static_cast<std::uint8_t>(virtualKey), action)) keysRefused_ = true;
    }

    Desktop& desktop_;
    SendTarget& target_;
    const double start_;   // when the send began, on the desktop's clock
    double waitedMs_ = 0;  // the waits of the plan so far
    bool keysRefused_ = false;
};

}  // namespace

SendOutcome runSendPlan(const std::vector<SendStep>& plan, Desktop& desktop, SendTarget& target) {
    PlanRun run(desktop, target);
    const std::optional<std::size_t> checkSwitchAfter = switchCheckIndex(plan);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (!run.run(plan[i])) {
            // Nothing has reached the input box, the history or the game yet. Only the history
            // flag is set again, so that a resend from the history that failed here does not
            // keep the next send out of the history.
            if (setsHistoryFlag(plan)) target.setHistoryFlag();
            return SendOutcome::ClipboardBusy;
        }
        if (i == checkSwitchAfter && desktop.isForegroundWindow()) {
            // Enter and Ctrl+V would land in our own window (and Enter would send again), so
            // stop here; the text is still on the clipboard for the user to paste.
            target.park();
            return run.keysRefused() ? SendOutcome::KeysRefused : SendOutcome::NotSwitched;
        }
    }
    return run.keysRefused() ? SendOutcome::KeysRefused : SendOutcome::Sent;
}

std::u16string sendOutcomeMessage(SendOutcome outcome) {
    switch (outcome) {
        case SendOutcome::Sent:
            return {};
        case SendOutcome::ClipboardBusy:
            return u"剪贴板正被其他程序占用，聊天没有发送，文字仍在输入栏中。请稍后再试。";
        case SendOutcome::NotSwitched:
            return u"没能切换到游戏窗口，聊天没有发送。文字已复制到剪贴板，"
                   u"可以切换到游戏后按回车、Ctrl+V、回车发送。";
        case SendOutcome::KeysRefused:
            return u"系统拒绝了模拟按键，聊天可能没有发到游戏里。"
                   u"如果游戏以管理员身份运行，请也以管理员身份运行本工具。";
    }
    return {};
}

}  // namespace kvchat
