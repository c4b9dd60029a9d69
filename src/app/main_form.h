#pragma once
// The main window's behaviour: every event handler of the program, written against the Desktop
// and FormView ports. A front end turns its toolkit's events into calls of these handlers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/menu_table.h"
#include "docking/docking.h"
#include "phrases/phrase_store.h"
#include "platform/desktop.h"
#include "platform/form_view.h"
#include "platform/hotkey.h"
#include "sending/history.h"
#include "sending/send_executor.h"

namespace kvchat {

class MainForm : private SendTarget {
  public:
    MainForm(Desktop& desktop, FormView& view);

    // The phrase text: every phrase joined by CR LF, with one more CR LF after the last.
    std::u16string phraseText;
    // True means that the next send records its text in the history menu.
    bool recordNextSend = false;

    // The global hotkey the start-up registers: Ctrl+F1 under id 1.
    static constexpr HotKeyRegistration kHotKey{1, kModControl, kVkF1Key};

    // Start-up, before the window is first shown. False when it ended the program (a phrase
    // file that exists but cannot be read); the message has been shown.
    bool load();
    // While on, every character typed in the window reaches onKeyPress first.
    bool keyPreview() const { return keyPreview_; }

    // A character typed anywhere in the window, before the control with the focus gets it.
    // True when the character is used up here and must not reach that control.
    bool onKeyPress(std::int16_t code);
    // Close box, system menu, Alt+F4: the window stays open and parks at the screen edge.
    void onCloseRequest();
    // The session ends (log-off, shutdown): let go of the hotkey so the program can end.
    void onSessionEnd();

    // A phrase in the list was selected (mouse or keyboard), or double-clicked.
    void onPhraseClick();
    void onPhraseDoubleClick();
    // The pointer moved over, or clicked, the invisible strip at the window's left edge.
    void onPointerOverEdgeStrip();
    void onEdgeStripClick();
    // The global hotkey, caught by the window hook.
    void onHotKey();
    // The program was started again while this one runs: come out of the dock to the front.
    void onSecondStart();
    // Called about twice a second: notices when config.txt was changed by another program.
    void onPhraseFileCheck();

    // A menu item was chosen, from the menu, its access key or its shortcut.
    void onCommand(CommandId id);

    // The menu commands.
    void toggleKeepOnTop();
    void exitProgram();
    void sendChat();
    void toggleClickFillsInput();
    void clearInputBox();
    void resendHistorySlot(int slot);     // 1..10
    void sendQuickCommand(int position);  // the phrase at position 0..29
    void createPhrase();
    void editSelectedPhrase();
    void deleteSelectedPhrase();
    void showBriefDescription();
    void showAbout();
    void toggleKeyCodeDisplay();

  private:
    // SendTarget: the logic steps of a send.
    void recordHistory(const std::u16string& text) override;
    void setHistoryFlag() override;
    void emptyInputBox() override;
    void park() override;

    // Before a phrase command writes: what another program wrote to config.txt since it was
    // last read or written is taken in (list and captions follow).
    enum class OutsideEdits { None, TakenIn, CannotRead };
    OutsideEdits takeInOutsideEdits();
    void askToSelectAgain(std::u16string_view what);
    void adoptPhraseText(const std::u16string& text);
    // A config.txt that is gone or cannot be read is said in the caption until it is back.
    void showFileWarning(const std::u16string& warning);
    void clearFileWarning();

    void dock(DockTrigger trigger);
    void flipOption(WindowOption option);
    bool saveContent(const std::u16string& content);
    void renderList();
    void refreshQuickCaptions();

    Desktop& desktop_;
    FormView& view_;
    PhraseStore phrases_;
    History history_;
    bool keyPreview_ = false;
    // The window whose program received the last send that ran to its end: the game. A send
    // whose Alt+Tab brings another program forward stops before Enter.
    std::optional<WindowInfo> game_;
    std::u16string fileWarning_;  // what the caption says about config.txt, empty when all is well
};

}  // namespace kvchat
