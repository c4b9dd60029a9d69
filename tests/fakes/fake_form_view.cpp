#include "fakes/fake_form_view.h"

#include "fakes/fake_desktop.h"

namespace kvchat::testing {

FakeFormView::FakeFormView() {
    std::copy(kQuickCommandDesignCaptions.begin(), kQuickCommandDesignCaptions.end(),
              quickCaptions.begin());
    std::copy(kHistoryDesignCaptions.begin(), kHistoryDesignCaptions.end(),
              historyCaptions.begin());
    options = {{WindowOption::KeepOnTop, true},
               {WindowOption::ClickFillsInput, true},
               {WindowOption::ShowKeyCodes, false}};
}

void FakeFormView::setInputText(const std::u16string& value) {
    text = value;
    caret = 0;
    calls.push_back("input " + u8(value));
}

void FakeFormView::focusInputBox() {
    inputFocused = true;
    calls.push_back("focus input");
}

void FakeFormView::setInputCaret(std::size_t index) {
    caret = index;
    calls.push_back("caret " + std::to_string(index));
}

void FakeFormView::setPhraseListItems(const TextList& newItems) {
    items.clear();
    for (std::u16string_view item : newItems) items.emplace_back(item);
    selected = -1;
    ++listRenderings;
}

std::u16string FakeFormView::selectedPhraseItemText() {
    if (selected < 0 || selected >= static_cast<int>(items.size())) return {};
    return items[static_cast<std::size_t>(selected)];
}

void FakeFormView::setQuickCommandCaption(int position, const std::u16string& caption) {
    quickCaptions.at(static_cast<std::size_t>(position)) = caption;
}

void FakeFormView::setHistoryCaption(int slot, const std::u16string& caption) {
    historyCaptions.at(static_cast<std::size_t>(slot - 1)) = caption;
}

}  // namespace kvchat::testing
