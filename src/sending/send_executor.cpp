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
// How long a send waits for the player to let go of Shift, Ctrl, Alt or the Windows keys
// (Shift+Enter sends too) before it releases them itself, and how often it looks.
constexpr double kHeldModifierWaitMs = 300;
constexpr int kHeldModifierPollMs = 10;

bool isKeyEvent(const SendStep& step) {
    return step.kind == SendStepKind::KeyPress || step.kind == SendStepKind::KeyRelease;
}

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

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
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

    // A modifier still held would join the sequence: Shift makes Alt+Tab switch the other way
    // and Ctrl+V into Ctrl+Shift+V. Waits for the player to let go, then lets go itself; the
    // keys are not pressed again afterwards. The time spent here is not part of the rhythm.
    void releaseHeldModifiers() {
        std::vector<std::uint8_t> held = desktop_.heldModifierKeys();
        if (held.empty()) return;
        const double waitStart = desktop_.monotonicMs();
        while (!held.empty() && desktop_.monotonicMs() - waitStart < kHeldModifierWaitMs) {
            desktop_.sleepMs(kHeldModifierPollMs);
            held = desktop_.heldModifierKeys();
        }
        for (const std::uint8_t key : held) sendKey(key, KeyAction::Release);
        start_ += desktop_.monotonicMs() - waitStart;
    }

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
    double start_;         // when the send began, on the desktop's clock
    double waitedMs_ = 0;  // the waits of the plan so far
    bool keysRefused_ = false;
};

}  // namespace

bool isSameProgram(const ProgramIdentity& a, const ProgramIdentity& b) {
    if (a.processId != 0 && a.processId == b.processId) return true;
    if (a.executablePath.empty() || a.executablePath.size() != b.executablePath.size()) {
        return false;
    }
    // Paths name the same file whatever the case of their letters on Windows.
    return std::equal(a.executablePath.begin(), a.executablePath.end(), b.executablePath.begin(),
                      [](char16_t x, char16_t y) { return asciiLower(x) == asciiLower(y); });
}

SendResult runSendPlan(const std::vector<SendStep>& plan, Desktop& desktop, SendTarget& target,
                       const std::optional<WindowInfo>& game) {
    PlanRun run(desktop, target);
    const std::optional<std::size_t> checkSwitchAfter = switchCheckIndex(plan);
    const auto firstKey = std::find_if(plan.begin(), plan.end(), isKeyEvent);
    SendResult result;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (plan.begin() + static_cast<std::ptrdiff_t>(i) == firstKey) run.releaseHeldModifiers();
        if (!run.run(plan[i])) {
            // Nothing has reached the input box, the history or the game yet. Only the history
            // flag is set again, so that a resend from the history that failed here does not
            // keep the next send out of the history.
            if (setsHistoryFlag(plan)) target.setHistoryFlag();
            result.outcome = SendOutcome::ClipboardBusy;
            return result;
        }
        if (i != checkSwitchAfter) continue;
        if (desktop.isForegroundWindow()) {
            // Enter and Ctrl+V would land in our own window (and Enter would send again), so
            // stop here; the text is still on the clipboard for the user to paste.
            target.park();
            result.outcome =
                run.keysRefused() ? SendOutcome::KeysRefused : SendOutcome::NotSwitched;
            return result;
        }
        result.frontWindow = desktop.foregroundWindow();
        if (game && result.frontWindow &&
            !isSameProgram(result.frontWindow->program, game->program)) {
            // Alt+Tab went to whatever was used last: a browser, a messenger. The chat line must
            // not go there.
            result.outcome = SendOutcome::WrongWindow;
            return result;
        }
    }
    result.outcome = run.keysRefused() ? SendOutcome::KeysRefused : SendOutcome::Sent;
    return result;
}

std::u16string sendOutcomeMessage(SendOutcome outcome) {
    switch (outcome) {
        case SendOutcome::Sent:
        case SendOutcome::WrongWindow:  // a question of its own: wrongWindowQuestion
            return {};
        case SendOutcome::ClipboardBusy:
            return u"剪贴板正被其他程序占用，聊天没有发送，文字仍在输入栏中。请稍后再试。";
        case SendOutcome::NotSwitched:
            return u"没能切换到游戏窗口，聊天没有发送。文字已放回输入栏，也已复制到剪贴板，"
                   u"可以切换到游戏后按回车、Ctrl+V、回车发送。";
        case SendOutcome::KeysRefused:
            return u"系统拒绝了模拟按键，聊天可能没有发到游戏里。"
                   u"如果游戏以管理员身份运行，请也以管理员身份运行本工具。";
    }
    return {};
}

namespace {

// "“title”（program.exe）": how the user knows a window.
std::u16string windowName(const WindowInfo& window) {
    std::u16string name = u"“";
    name += window.title.empty() ? u"无标题窗口" : window.title;
    name += u"”";
    const std::u16string& path = window.program.executablePath;
    const std::size_t slash = path.find_last_of(u"\\/");
    const std::u16string file = slash == std::u16string::npos ? path : path.substr(slash + 1);
    if (!file.empty()) name += u"（" + file + u"）";
    return name;
}

}  // namespace

std::u16string wrongWindowQuestion(const WindowInfo& front, const WindowInfo& game) {
    return u"Alt+Tab 切换到的是 " + windowName(front) + u"，不是上次发送聊天的游戏 " +
           windowName(game) +
           u"。为免发错地方，这次没有发送，文字已放回输入栏，也已复制到剪贴板。\n\n"
           u"以后改为发送到 " +
           windowName(front) +
           u" 吗？\n选“是”：下次回车就发到这个程序的窗口；选“否”：仍然只发到原来的游戏。";
}

}  // namespace kvchat
