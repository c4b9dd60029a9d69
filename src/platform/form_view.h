#pragma once
// The main window's controls as the handlers see them: the input box, the phrase list, the menu
// items the handlers change, and the title bar.
//
// Conventions for implementers:
//  - Text is UTF-16; list indices count from 0, -1 meaning "no selection".
//  - The window options live in the menu as check marks: the handlers read them at each event
//    and keep no copy.
//  - Menu captions are the raw captions, "&" marking the access key; the implementation adds the
//    shortcut text beside them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text_list.h"

namespace kvchat {

// The options the user switches with check-marked menu items.
enum class WindowOption : std::uint8_t {
    KeepOnTop,        // the window stays above ordinary windows
    ClickFillsInput,  // a click on a phrase puts it into the input box
    ShowKeyCodes,     // every typed character's code shows in the window caption
};

class FormView {
  public:
    virtual ~FormView() = default;

    // The input box: the text to send.
    virtual std::u16string inputText() = 0;
    virtual void setInputText(const std::u16string& text) = 0;
    virtual void focusInputBox() = 0;
    // Puts the caret at a character index with nothing selected.
    virtual void setInputCaret(std::size_t index) = 0;

    // The phrase list. Replacing the items leaves no item selected.
    virtual void setPhraseListItems(const TextList& items) = 0;
    virtual int selectedPhraseIndex() = 0;
    // The selected item's text as the list shows it ("3.phrase"); empty without a selection.
    virtual std::u16string selectedPhraseItemText() = 0;

    // The quick-command item of a phrase position (0..29) and a history slot (1..10).
    virtual void setQuickCommandCaption(int position, const std::u16string& caption) = 0;
    virtual void setHistoryCaption(int slot, const std::u16string& caption) = 0;
    virtual bool isOptionOn(WindowOption option) = 0;
    virtual void setOptionOn(WindowOption option, bool on) = 0;

    // The window's title bar.
    virtual void setWindowCaption(const std::u16string& caption) = 0;
};

}  // namespace kvchat
