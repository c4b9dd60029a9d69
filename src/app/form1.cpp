#include "app/form1.h"

#include "app/texts.h"
#include "phrases/phrase_text.h"
#include "sending/send_plan.h"
#include "sending/triggers.h"

namespace kvchat {

namespace {
constexpr std::int16_t kEnter = 13;
constexpr std::int16_t kEscape = 27;
constexpr int kDoubleClickPauseMs = 50;
}  // namespace

Form1::Form1(Desktop& desktop, FormView& view)
    : desktop_(desktop), view_(view), phrases_(desktop) {}

bool Form1::Form_Load() {
    e2lisi = true;
    desktop_.hookHotKey(kHotKey.modifiers, kHotKey.virtualKey, kHotKey.id);
    desktop_.setTopmost(true);
    keyPreview_ = true;
    std::u16string error;
    std::optional<std::u16string> loaded = phrases_.load(error);
    if (!loaded) {
        desktop_.messageBox(error);
        desktop_.unhookHotKey();
        desktop_.endProgram();
        return false;
    }
    listword = std::move(*loaded);
    renderList();
    refreshQuickCaptions();
    return true;
}

bool Form1::Form_KeyPress(std::int16_t code) {
    if (view_.isChecked(CommandId::checkget)) view_.setCaption(keyCodeText(code));
    if (code == kEnter) {
        lkjldfgjldfk_Click();
        return true;  // the Enter that sent must not put a line break into the emptied box
    }
    if (code == kEscape) {
        view_.setText1(u"");
        view_.focusText1();
    }
    return false;
}

void Form1::Form_QueryUnload() {
    dock(DockTrigger::CloseRequest);
}

void Form1::Form_EndSession() {
    desktop_.unhookHotKey();
}

void Form1::List1_Click() {
    if (view_.isChecked(CommandId::c1)) view_.setText1(listFillText(view_.listSelectedText()));
}

void Form1::List1_DblClick() {
    view_.setText1(listFillText(view_.listSelectedText()));
    desktop_.sleepMs(kDoubleClickPauseMs);
    lkjldfgjldfk_Click();
}

void Form1::Image3_MouseMove() {
    dock(DockTrigger::PointerOverStrip);
}

void Form1::Image3_Click() {
    dock(DockTrigger::StripClick);
}

void Form1::HotKey_Toggle() {
    dock(DockTrigger::HotKey);
}

void Form1::onCommand(CommandId id) {
    if (const auto k = quickCommandIndex(id)) return yj_Click(*k);
    if (const auto slot = historySlotIndex(id)) return lisi_Click(*slot);
    switch (id) {
        case CommandId::gotop:
            return gotop_Click();
        case CommandId::cgdxbfvdcsd:
            return cgdxbfvdcsd_Click();
        case CommandId::lkjldfgjldfk:
            return lkjldfgjldfk_Click();
        case CommandId::c1:
            return c1_Click();
        case CommandId::kdgfgdhtbdr:
            return kdgfgdhtbdr_Click();
        case CommandId::newhjkdxgfrdfh:
            return newhjkdxgfrdfh_Click();
        case CommandId::hkgjhdfgfgkhjfdtg:
            return hkgjhdfgfgkhjfdtg_Click();
        case CommandId::delhjkfged:
            return delhjkfged_Click();
        case CommandId::gfdghdffghnggb:
            return gfdghdffghnggb_Click();
        case CommandId::ouiuehfisuhf:
            return ouiuehfisuhf_Click();
        case CommandId::checkget:
            return checkget_Click();
        default:
            return;  // the menus themselves
    }
}

void Form1::gotop_Click() {
    flipCheck(CommandId::gotop);
    desktop_.setTopmost(view_.isChecked(CommandId::gotop));
}

void Form1::cgdxbfvdcsd_Click() {
    desktop_.unhookHotKey();
    desktop_.endProgram();
}

void Form1::lkjldfgjldfk_Click() {
    const std::vector<SendStep> plan = buildSendPlan(view_.text1(), e2lisi);
    const SendOutcome outcome = runSendPlan(plan, desktop_, *this);
    e2lisi = true;  // also after a send that stopped early, so the next one records again
    switch (outcome) {
        case SendOutcome::Sent:
            return;
        case SendOutcome::KeysRefused:
            // The game has the focus now: say it in the caption rather than in a box that
            // would take the focus away from it.
            view_.setCaption(sendOutcomeMessage(outcome));
            return;
        case SendOutcome::ClipboardBusy:
        case SendOutcome::NotSwitched:
            desktop_.messageBox(sendOutcomeMessage(outcome));
            return;
    }
}

void Form1::c1_Click() {
    flipCheck(CommandId::c1);
}

void Form1::kdgfgdhtbdr_Click() {
    view_.setText1(u"");
}

void Form1::lisi_Click(int slot) {
    view_.setText1(history_.sendText(slot));
    e2lisi = false;
    lkjldfgjldfk_Click();
}

void Form1::yj_Click(int k) {
    view_.setText1(quickCommandText(listword, k));
    lkjldfgjldfk_Click();
}

void Form1::newhjkdxgfrdfh_Click() {
    if (!saveContent(createContent(listword, view_.text1()))) return;
    renderList();
    refreshQuickCaptions();
    view_.setChecked(CommandId::c1, true);
    view_.setText1(u"");
}

void Form1::hkgjhdfgfgkhjfdtg_Click() {
    if (!saveContent(editContent(listword, view_.listSelectedIndex(), view_.text1()))) return;
    renderList();
    refreshQuickCaptions();
    view_.setChecked(CommandId::c1, true);
}

void Form1::delhjkfged_Click() {
    if (!saveContent(deleteContent(listword, view_.listSelectedIndex()))) return;
    renderList();  // the quick-command captions keep what they showed
    view_.setChecked(CommandId::c1, true);
}

void Form1::gfdghdffghnggb_Click() {
    desktop_.messageBox(std::u16string(kBriefDescription));
}

void Form1::ouiuehfisuhf_Click() {
    desktop_.messageBox(std::u16string(kAboutText));
}

void Form1::checkget_Click() {
    flipCheck(CommandId::checkget);
}

void Form1::recordHistory(const std::u16string& text) {
    history_.record(text);
    for (int slot = 1; slot <= kHistorySlotCount; ++slot) {
        view_.setMenuCaption(historySlotId(slot), history_.menuCaption(slot));
    }
}

void Form1::setHistoryFlag() {
    e2lisi = true;
}

void Form1::emptyInputBox() {
    view_.setText1(u"");
}

void Form1::park() {
    dock(DockTrigger::SendEnd);
}

void Form1::dock(DockTrigger trigger) {
    const std::int32_t screenWidth = wholeScreenTwips(desktop_.screenWidthTwips());
    const DockMove move =
        dockMove(trigger, screenWidth, desktop_.windowLeftTwips(), desktop_.windowWidthTwips());
    desktop_.setWindowLeftTwips(move.left);
    switch (move.input) {
        case InputBoxEffect::Untouched:
            break;
        case InputBoxEffect::FocusCaretAtEnd:
            view_.focusText1();
            view_.setText1Caret(view_.text1().size());
            break;
        case InputBoxEffect::EmptyAndFocus:
            view_.setText1(u"");
            view_.focusText1();
            break;
    }
}

void Form1::flipCheck(CommandId id) {
    view_.setChecked(id, !view_.isChecked(id));
}

bool Form1::saveContent(const std::u16string& content) {
    std::u16string error;
    if (!phrases_.save(content, error)) {
        desktop_.messageBox(error);  // nothing changed: file, phrase text, list, menus, input
        return false;
    }
    listword = content;
    listword += kCrLf;
    return true;
}

void Form1::renderList() {
    view_.setListItems(renderListItems(listword));
}

void Form1::refreshQuickCaptions() {
    for (const auto& [k, caption] : renderQuickCaptions(listword)) {
        view_.setMenuCaption(quickCommandId(k), caption);
    }
}

}  // namespace kvchat
