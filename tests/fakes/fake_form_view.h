#pragma once
// The window's controls as plain state, plus a log of the calls that matter to the tests.
#include <map>
#include <string>
#include <vector>

#include "platform/form_view.h"

namespace kvchat::testing {

class FakeFormView : public FormView {
  public:
    FakeFormView();  // menus as the window is designed: captions and check marks of the table

    std::u16string text;
    bool text1Focused = false;
    std::size_t caret = 0;
    std::vector<std::u16string> items;
    int selected = -1;
    std::map<CommandId, std::u16string> captions;
    std::map<CommandId, bool> checks;
    std::u16string windowCaption;
    int listRenderings = 0;
    std::vector<std::string> calls;

    std::u16string text1() override { return text; }
    void setText1(const std::u16string& value) override;
    void focusText1() override;
    void setText1Caret(std::size_t index) override;
    void setListItems(const std::vector<std::u16string>& newItems) override;
    int listSelectedIndex() override { return selected; }
    std::u16string listSelectedText() override;
    void setMenuCaption(CommandId id, const std::u16string& caption) override;
    bool isChecked(CommandId id) override { return checks[id]; }
    void setChecked(CommandId id, bool checked) override { checks[id] = checked; }
    void setCaption(const std::u16string& caption) override { windowCaption = caption; }

    // Selects the list item with this index, as a click would (without the click handler).
    void select(int index) { selected = index; }
};

}  // namespace kvchat::testing
