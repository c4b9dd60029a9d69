#pragma once
// The window's fixed texts.
#include <string_view>

namespace kvchat {

// Title of the message boxes.
inline constexpr std::u16string_view kAppTitle = u"《KESTRELVORN》聊天输入工具";

// Caption of the main window at start.
inline constexpr std::u16string_view kWindowCaption =
    u"《KESTRELVORN》聊天输入工具 v1.1 - 输入文字回车发到游戏/双击常用语句发送到游戏";

// Initial text of the input box.
inline constexpr std::u16string_view kInitialInput = u"大家好！";

// The brief description (menu 帮助 > 简单说明): one line, wrapped by the message box.
inline constexpr std::u16string_view kBriefDescription =
    u"简要说明：主要用于STEAM平台的《KESTRELVORN》游戏的文字输入。窗口默认在最上层，游戏时窗口右缩"
    u"到边缘，用鼠标箭头碰到即可弹出，输入文字后按回车键发送到游戏，或者直接双击常用短语或者用组合"
    u"快捷键就可以发上游戏里。对于需要创建的语句，在输入栏输入后扫Ctrl+"
    u"N创建，上面创建好的单击覆盖到输入框，双击直接发到游戏。对于单击选中的语句修改后Ctrl+S保存..."
    u"按DELETE或者ESC键或者F1键都可以清空输入栏现有的文字。除了可以用鼠标控制缩进屏幕右侧，也可以用"
    u"热键Ctrl+F1来控制。";

// Before the phrase file's path, where the about box names it (Desktop::phraseFileMayBeElsewhere).
inline constexpr std::u16string_view kPhraseFileLabel = u"常用语句文件：";

// The about box (menu 帮助 > 关于作者): the maker's credit line.
inline constexpr std::u16string_view kAboutText =
    u"《KESTRELVORN》聊天输入工具 v1.1 —— 由聊天输入工具开发小组制作，免费使用，祝游戏愉快！";

}  // namespace kvchat
