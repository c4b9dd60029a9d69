#pragma once
// Form1, the main window: every event handler of the program, written against the Desktop and
// FormView ports. The Win32 front end turns window messages into calls of these handlers.
#include <cstdint>
#include <string>

#include "app/menu_table.h"
#include "docking/docking.h"
#include "phrases/phrase_store.h"
#include "platform/desktop.h"
#include "platform/form_view.h"
#include "platform/hotkey.h"
#include "sending/history.h"
#include "sending/send_executor.h"

namespace kvchat {

class Form1 : private SendTarget {
  public:
    Form1(Desktop& desktop, FormView& view);

    // The phrase text: every phrase joined by CR LF, with one more CR LF after the last.
    std::u16string listword;
    // History flag: true means that the next send records its text in the history menu.
    bool e2lisi = false;

    // The hotkey Form_Load registers: Ctrl+F1 under id 1.
    static constexpr HotKeyRegistration kHotKey{1, kModControl, kVkF1Key};

    // Start-up, before the window is first shown. False when it ended the program (a phrase
    // file that exists but cannot be read); the message has been shown.
    bool Form_Load();
    // While on, every character typed in the window reaches Form_KeyPress first.
    bool keyPreview() const { return keyPreview_; }

    // A character typed anywhere in the window, before the control with the focus gets it.
    // True when the character is used up here and must not reach that control.
    bool Form_KeyPress(std::int16_t code);
    // Close box, system menu, Alt+F4: the window stays open and parks at the screen edge.
    void Form_QueryUnload();
    // The session ends (log-off, shutdown): let go of the hotkey so the program can end.
    void Form_EndSession();

    void List1_Click();
    void List1_DblClick();
    void Image3_MouseMove();
    void Image3_Click();
    // The global hotkey, caught by the window hook.
    void HotKey_Toggle();

    // A menu item was chosen, from the menu, its access key or its shortcut.
    void onCommand(CommandId id);

    // Menu handlers, named after their items.
    void gotop_Click();              // keep the window on top
    void cgdxbfvdcsd_Click();        // exit
    void lkjldfgjldfk_Click();       // send the input box's text
    void c1_Click();                 // a click on a phrase fills the input box
    void kdgfgdhtbdr_Click();        // clear the input box
    void lisi_Click(int slot);       // history slots: lisi1..lisi9 are 1..9, lisi0 is 10
    void yj_Click(int k);            // quick commands yj0..yj29
    void newhjkdxgfrdfh_Click();     // create a phrase from the input box
    void hkgjhdfgfgkhjfdtg_Click();  // overwrite the selected phrase
    void delhjkfged_Click();         // delete the selected phrase
    void gfdghdffghnggb_Click();     // brief description
    void ouiuehfisuhf_Click();       // about
    void checkget_Click();           // show key codes in the caption

  private:
    // SendTarget: the logic steps of a send.
    void recordHistory(const std::u16string& text) override;
    void setHistoryFlag() override;
    void emptyInputBox() override;
    void park() override;

    void dock(DockTrigger trigger);
    void flipCheck(CommandId id);
    bool saveContent(const std::u16string& content);
    void renderList();
    void refreshQuickCaptions();

    Desktop& desktop_;
    FormView& view_;
    PhraseStore phrases_;
    History history_;
    bool keyPreview_ = false;
};

}  // namespace kvchat
