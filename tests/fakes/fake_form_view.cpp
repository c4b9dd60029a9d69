#include "fakes/fake_form_view.h"

#include "fakes/fake_desktop.h"

namespace kvchat::testing {

FakeFormView::FakeFormView() {
    for (const MenuItem& item : menuItems()) {
        captions[item.id] = std::u16string(item.caption);
        if (item.check != CheckMark::NoMark) checks[item.id] = item.check == CheckMark::On;
    }
}

void FakeFormView::setText1(const std::u16string& value) {
    text = value;
    caret = 0;
    calls.push_back("text1 " + u8(value));
}

void FakeFormView::focusText1() {
    text1Focused = true;
    calls.push_back("focus text1");
}

void FakeFormView::setText1Caret(std::size_t index) {
    caret = index;
    calls.push_back("caret " + std::to_string(index));
}

void FakeFormView::setListItems(const std::vector<std::u16string>& newItems) {
    items = newItems;
    selected = -1;
    ++listRenderings;
}

std::u16string FakeFormView::listSelectedText() {
    if (selected < 0 || selected >= static_cast<int>(items.size())) return {};
    return items[static_cast<std::size_t>(selected)];
}

void FakeFormView::setMenuCaption(CommandId id, const std::u16string& caption) {
    captions[id] = caption;
}

}  // namespace kvchat::testing
