#pragma once
// The window's controls as plain state, plus a log of the calls that matter to the tests.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "phrases/quick_commands.h"
#include "platform/form_view.h"
#include "sending/history.h"

namespace kvchat::testing {

class FakeFormView : public FormView {
  public:
    FakeFormView();  // as the window is designed: design captions, the options' first marks

    std::u16string text;
    bool inputFocused = false;
    std::size_t caret = 0;
    std::vector<std::u16string> items;
    int selected = -1;
    std::array<std::u16string, kQuickCommandCount> quickCaptions;   // by phrase position
    std::array<std::u16string, kHistorySlotCount> historyCaptions;  // slot 1 first
    std::map<WindowOption, bool> options;
    std::u16string windowCaption;
    int listRenderings = 0;
    std::vector<std::string> calls;

    std::u16string inputText() override { return text; }
    void setInputText(const std::u16string& value) override;
    void focusInputBox() override;
    void setInputCaret(std::size_t index) override;
    void setPhraseListItems(const TextList& newItems) override;
    int selectedPhraseIndex() override { return selected; }
    std::u16string selectedPhraseItemText() override;
    void setQuickCommandCaption(int position, const std::u16string& caption) override;
    void setHistoryCaption(int slot, const std::u16string& caption) override;
    bool isOptionOn(WindowOption option) override { return options[option]; }
    void setOptionOn(WindowOption option, bool on) override { options[option] = on; }
    void setWindowCaption(const std::u16string& caption) override { windowCaption = caption; }

    // Selects the list item with this index, as a click would (without the click handler).
    void select(int index) { selected = index; }
    // The caption of a history slot, 1..10.
    const std::u16string& historyCaption(int slot) const {
        return historyCaptions.at(static_cast<std::size_t>(slot - 1));
    }
};

}  // namespace kvchat::testing
