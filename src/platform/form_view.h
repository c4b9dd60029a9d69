#pragma once
// The main window's controls as the handlers see them.
//
// Conventions for implementers:
//  - Text is UTF-16; list indices count from 0, -1 meaning "no selection".
//  - Check marks live in the menu itself: the handlers read them at each event and keep no copy.
//  - Menu captions are the raw captions, "&" marking the access key; the implementation adds the
//    shortcut text beside them.
#include <cstddef>
#include <string>
#include <vector>

#include "app/menu_table.h"

namespace kvchat {

class FormView {
  public:
    virtual ~FormView() = default;

    // Text1, the input box.
    virtual std::u16string text1() = 0;
    virtual void setText1(const std::u16string& text) = 0;
    virtual void focusText1() = 0;
    // Puts the caret at a character index with nothing selected.
    virtual void setText1Caret(std::size_t index) = 0;

    // List1, the phrase list. Replacing the items leaves no item selected.
    virtual void setListItems(const std::vector<std::u16string>& items) = 0;
    virtual int listSelectedIndex() = 0;
    virtual std::u16string listSelectedText() = 0;

    // Menu items, addressed by command id.
    virtual void setMenuCaption(CommandId id, const std::u16string& caption) = 0;
    virtual bool isChecked(CommandId id) = 0;
    virtual void setChecked(CommandId id, bool checked) = 0;

    // The window's title bar.
    virtual void setCaption(const std::u16string& caption) = 0;
};

}  // namespace kvchat
