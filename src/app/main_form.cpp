#include "app/main_form.h"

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

MainForm::MainForm(Desktop& desktop, FormView& view)
    : desktop_(desktop), view_(view), phrases_(desktop) {}

bool MainForm::load() {
    recordNextSend = true;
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
    phraseText = std::move(*loaded);
    renderList();
    refreshQuickCaptions();
    return true;
}

bool MainForm::onKeyPress(std::int16_t code) {
    if (view_.isOptionOn(WindowOption::ShowKeyCodes)) view_.setWindowCaption(keyCodeText(code));
    if (code == kEnter) {
        sendChat();
        return true;  // the Enter that sent must not put a line break into the emptied box
    }
    if (code == kEscape) {
        view_.setInputText(u"");
        view_.focusInputBox();
    }
    return false;
}

void MainForm::onCloseRequest() {
    dock(DockTrigger::CloseRequest);
}

void MainForm::onSessionEnd() {
    desktop_.unhookHotKey();
}

void MainForm::onPhraseClick() {
    if (view_.isOptionOn(WindowOption::ClickFillsInput))
        view_.setInputText(listFillText(view_.selectedPhraseItemText()));
}

void MainForm::onPhraseDoubleClick() {
    view_.setInputText(listFillText(view_.selectedPhraseItemText()));
    desktop_.sleepMs(kDoubleClickPauseMs);
    sendChat();
}

void MainForm::onPointerOverEdgeStrip() {
    dock(DockTrigger::PointerOverStrip);
}

void MainForm::onEdgeStripClick() {
    dock(DockTrigger::StripClick);
}

void MainForm::onHotKey() {
    dock(DockTrigger::HotKey);
}

void MainForm::onSecondStart() {
    dock(DockTrigger::SecondStart);
}

void MainForm::onPhraseFileCheck() {
    const DiskCheck disk = phrases_.checkDisk();
    switch (disk.change) {
        case DiskChange::None:
            return clearFileWarning();
        case DiskChange::Changed:
            return adoptPhraseText(disk.phraseText);
        case DiskChange::Gone:
            return showFileWarning(u"注意：常用语句文件“" + phrases_.path() +
                                   u"”已不存在，列表保持不变，下次保存语句时会重新写入");
        case DiskChange::Unreadable:
            return showFileWarning(u"注意：" + disk.message + u"。列表保持不变");
    }
}

void MainForm::onCommand(CommandId id) {
    if (const auto position = quickCommandPosition(id)) return sendQuickCommand(*position);
    if (const auto slot = historySlotOf(id)) return resendHistorySlot(*slot);
    switch (id) {
        case CommandId::KeepOnTop:
            return toggleKeepOnTop();
        case CommandId::Exit:
            return exitProgram();
        case CommandId::SendChat:
            return sendChat();
        case CommandId::ClickFillsInput:
            return toggleClickFillsInput();
        case CommandId::ClearInput:
            return clearInputBox();
        case CommandId::CreatePhrase:
            return createPhrase();
        case CommandId::EditSelectedPhrase:
            return editSelectedPhrase();
        case CommandId::DeleteSelectedPhrase:
            return deleteSelectedPhrase();
        case CommandId::BriefDescription:
            return showBriefDescription();
        case CommandId::About:
            return showAbout();
        case CommandId::ShowKeyCodes:
            return toggleKeyCodeDisplay();
        default:
            return;  // the menus themselves
    }
}

void MainForm::toggleKeepOnTop() {
    flipOption(WindowOption::KeepOnTop);
    desktop_.setTopmost(view_.isOptionOn(WindowOption::KeepOnTop));
}

void MainForm::exitProgram() {
    desktop_.unhookHotKey();
    desktop_.endProgram();
}

void MainForm::sendChat() {
    const std::u16string text = view_.inputText();
    const std::vector<SendStep> plan = buildSendPlan(text, recordNextSend);
    const SendResult result = runSendPlan(plan, desktop_, *this, game_);
    recordNextSend = true;  // also after a send that stopped early, so the next one records again
    switch (result.outcome) {
        case SendOutcome::Sent:
            if (result.frontWindow) game_ = result.frontWindow;
            return;
        case SendOutcome::KeysRefused:
            // The game has the focus now: say it in the caption rather than in a box that
            // would take the focus away from it.
            view_.setWindowCaption(sendOutcomeMessage(result.outcome));
            return;
        case SendOutcome::ClipboardBusy:
            desktop_.messageBox(sendOutcomeMessage(result.outcome));
            return;
        case SendOutcome::NotSwitched:
            view_.setInputText(text);  // the emptied input box gets its text back
            desktop_.messageBox(sendOutcomeMessage(result.outcome));
            return;
        case SendOutcome::WrongWindow:
            view_.setInputText(text);
            if (desktop_.askYesNo(wrongWindowQuestion(*result.frontWindow, *game_))) {
                game_ = result.frontWindow;
            }
            return;
    }
}

void MainForm::toggleClickFillsInput() {
    flipOption(WindowOption::ClickFillsInput);
}

void MainForm::clearInputBox() {
    view_.setInputText(u"");
}

void MainForm::resendHistorySlot(int slot) {
    view_.setInputText(history_.sendText(slot));
    recordNextSend = false;
    sendChat();
}

void MainForm::sendQuickCommand(int position) {
    view_.setInputText(quickCommandText(phraseText, position));
    sendChat();
}

void MainForm::createPhrase() {
    // Phrases another program added since are kept: the new one goes after them.
    if (takeInOutsideEdits() == OutsideEdits::CannotRead) return;
    if (!saveContent(createContent(phraseText, view_.inputText()))) return;
    renderList();
    refreshQuickCaptions();
    view_.setOptionOn(WindowOption::ClickFillsInput, true);
    view_.setInputText(u"");
}

void MainForm::editSelectedPhrase() {
    // After an outside edit the selection may stand for another phrase: write nothing.
    switch (takeInOutsideEdits()) {
        case OutsideEdits::None:
            break;
        case OutsideEdits::TakenIn:
            return askToSelectAgain(u"要修改的语句，再按 Ctrl+S");
        case OutsideEdits::CannotRead:
            return;
    }
    if (!saveContent(editContent(phraseText, view_.selectedPhraseIndex(), view_.inputText())))
        return;
    renderList();
    refreshQuickCaptions();
    view_.setOptionOn(WindowOption::ClickFillsInput, true);
}

void MainForm::deleteSelectedPhrase() {
    switch (takeInOutsideEdits()) {
        case OutsideEdits::None:
            break;
        case OutsideEdits::TakenIn:
            return askToSelectAgain(u"要删除的语句，再按 Shift+Del");
        case OutsideEdits::CannotRead:
            return;
    }
    if (!saveContent(deleteContent(phraseText, view_.selectedPhraseIndex()))) return;
    renderList();  // the quick-command captions keep what they showed
    view_.setOptionOn(WindowOption::ClickFillsInput, true);
}

void MainForm::showBriefDescription() {
    desktop_.messageBox(std::u16string(kBriefDescription));
}

void MainForm::showAbout() {
    std::u16string text(kAboutText);
    if (desktop_.phraseFileMayBeElsewhere()) {
        text += u"\n\n";
        text += kPhraseFileLabel;
        text += phrases_.path();
    }
    desktop_.messageBox(text);
}

void MainForm::toggleKeyCodeDisplay() {
    flipOption(WindowOption::ShowKeyCodes);
}

void MainForm::recordHistory(const std::u16string& text) {
    history_.record(text);
    for (int slot = 1; slot <= kHistorySlotCount; ++slot) {
        view_.setHistoryCaption(slot, history_.menuCaption(slot));
    }
}

void MainForm::setHistoryFlag() {
    recordNextSend = true;
}

void MainForm::emptyInputBox() {
    view_.setInputText(u"");
}

void MainForm::park() {
    dock(DockTrigger::SendEnd);
}

void MainForm::dock(DockTrigger trigger) {
    const std::int32_t screenWidth = wholeScreenTwips(desktop_.screenWidthTwips());
    const DockMove move =
        dockMove(trigger, screenWidth, desktop_.windowLeftTwips(), desktop_.windowWidthTwips());
    desktop_.setWindowLeftTwips(move.left);
    switch (move.input) {
        case InputBoxEffect::Untouched:
            break;
        case InputBoxEffect::FocusCaretAtEnd:
            view_.focusInputBox();
            view_.setInputCaret(view_.inputText().size());
            break;
        case InputBoxEffect::EmptyAndFocus:
            view_.setInputText(u"");
            view_.focusInputBox();
            break;
    }
}

void MainForm::flipOption(WindowOption option) {
    view_.setOptionOn(option, !view_.isOptionOn(option));
}

MainForm::OutsideEdits MainForm::takeInOutsideEdits() {
    const DiskCheck disk = phrases_.checkDisk();
    switch (disk.change) {
        case DiskChange::None:
        case DiskChange::Gone:  // the save writes the list as it stands, so nothing is lost
            return OutsideEdits::None;
        case DiskChange::Changed:
            adoptPhraseText(disk.phraseText);
            return OutsideEdits::TakenIn;
        case DiskChange::Unreadable:
            desktop_.messageBox(disk.message + u"\n为免覆盖其他程序的修改，这次没有保存。");
            return OutsideEdits::CannotRead;
    }
    return OutsideEdits::None;
}

void MainForm::askToSelectAgain(std::u16string_view what) {
    desktop_.messageBox(
        u"常用语句文件刚被其他程序修改过，列表已重新读取。为免改错语句，这次没有保存："
        u"请重新选中" +
        std::u16string(what) + u"。");
}

void MainForm::adoptPhraseText(const std::u16string& text) {
    phraseText = text;
    renderList();
    refreshQuickCaptions();
    clearFileWarning();
}

void MainForm::showFileWarning(const std::u16string& warning) {
    if (fileWarning_ == warning) return;
    fileWarning_ = warning;
    view_.setWindowCaption(warning);
}

void MainForm::clearFileWarning() {
    if (fileWarning_.empty()) return;
    fileWarning_.clear();
    view_.setWindowCaption(std::u16string(kWindowCaption));
}

bool MainForm::saveContent(const std::u16string& content) {
    std::u16string error;
    if (!phrases_.save(content, error)) {
        desktop_.messageBox(error);  // nothing changed: file, phrase text, list, menus, input
        return false;
    }
    phraseText = content;
    phraseText += kCrLf;
    return true;
}

void MainForm::renderList() {
    view_.setPhraseListItems(renderListItems(phraseText));
}

void MainForm::refreshQuickCaptions() {
    for (const auto& [position, caption] : renderQuickCaptions(phraseText)) {
        view_.setQuickCommandCaption(position, caption);
    }
}

}  // namespace kvchat
