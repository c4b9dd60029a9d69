#include "app/win32/main_window.h"

#include <windowsx.h>

#include "app/form_design.h"
#include "app/texts.h"
#include "app/win32/resource.h"
#include "platform/twips.h"
#include "platform/win32/hotkey_hook.h"
#include "platform/win32/win32_util.h"

namespace kvchat::win32 {

namespace {
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide strings are UTF-16");
constexpr wchar_t kWindowClass[] = L"KvChatMainWindow";
static_assert(std::wstring_view(kWindowClass) == MainWindow::kClassName);
// How often config.txt is looked at for changes another program made.
constexpr UINT_PTR kPhraseFileTimer = 1;
constexpr UINT kPhraseFileCheckMs = 500;
constexpr wchar_t kPictureClass[] = L"KvChatPicture";
constexpr int kInputBoxId = 1001;
constexpr int kPhraseListId = 1002;
constexpr int kEdgeStripId = 1003;
constexpr int kBannerId = 1004;
constexpr int kBackgroundId = 1005;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = 0;

COLORREF rgb(design::Rgb c) {
    return RGB(c.r, c.g, c.b);
}

HFONT createFont(const design::Font& font, int dpi) {
    const int height = -MulDiv(font.hundredthsOfPoint, dpi, 7200);
    return CreateFontW(height, 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                       static_cast<BYTE>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, wide(font.face).c_str());
}

// The menu string: the caption, and the shortcut right-aligned after a tab.
std::wstring menuText(CommandId id, const std::u16string& caption) {
    std::wstring text = wide(caption);
    const std::u16string shortcut = shortcutText(menuItem(id).shortcut);
    if (!shortcut.empty()) text += L"\t" + wide(shortcut);
    return text;
}

void drawBitmap(HDC dc, HBITMAP bitmap, const RECT& target) {
    if (!bitmap) return;
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
               source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}
}  // namespace

MainWindow::MainWindow(HINSTANCE instance)
    : instance_(instance), desktop_(std::u16string(kAppTitle)) {
    form_ = std::make_unique<MainForm>(desktop_, *this);
}

MainWindow::~MainWindow() {
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(inputBoxFont_), static_cast<HGDIOBJ>(phraseListFont_),
          static_cast<HGDIOBJ>(inputBoxBrush_), static_cast<HGDIOBJ>(phraseListBrush_),
          static_cast<HGDIOBJ>(bannerPicture_), static_cast<HGDIOBJ>(backgroundPicture_)}) {
        if (object) DeleteObject(object);
    }
}

RECT MainWindow::controlRect(const design::Rect& twips) const {
    const int left = twipsToPixels(twips.left, dpi_);
    const int top = twipsToPixels(twips.top, dpi_);
    return {left, top, left + twipsToPixels(twips.width, dpi_),
            top + twipsToPixels(twips.height, dpi_)};
}

bool MainWindow::create(int showCommand) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &MainWindow::staticProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon =
        static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    WNDCLASSEXW pictureClass{};
    pictureClass.cbSize = sizeof(pictureClass);
    pictureClass.lpfnWndProc = &MainWindow::pictureProc;
    pictureClass.hInstance = instance_;
    pictureClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    pictureClass.lpszClassName = kPictureClass;
    RegisterClassExW(&pictureClass);

    bannerPicture_ = static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(IDB_BANNER),
                                                     IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    backgroundPicture_ = static_cast<HBITMAP>(LoadImageW(
        instance_, MAKEINTRESOURCEW(IDB_BACKGROUND), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));

    dpi_ = static_cast<int>(GetDpiForSystem());
    const std::wstring caption = wide(kWindowCaption);
    hwnd_ = CreateWindowExW(kWindowExStyle, kWindowClass, caption.c_str(), kWindowStyle, 0, 0, 100,
                            100, nullptr, nullptr, instance_, this);
    if (!hwnd_) {
        logFailure(L"CreateWindowExW");
        return false;
    }
    desktop_.attach(hwnd_);
    buildMenus();
    buildAccelerators();
    createControls();
    dpi_ = static_cast<int>(GetDpiForWindow(hwnd_));
    layout(dpi_, nullptr);
    hotkey_hook::setHandler([this] { form_->onHotKey(); });

    if (!form_->load()) return false;
    if (!SetTimer(hwnd_, kPhraseFileTimer, kPhraseFileCheckMs, nullptr)) logFailure(L"SetTimer");
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    SetFocus(phraseList_);  // first in tab order
    return true;
}

void MainWindow::createControls() {
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    const std::wstring initial = wide(kInitialInput);
    // Created top of the z-order first: each new child goes below the ones before it.
    inputBox_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", initial.c_str(),
        child | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0, 0, 0,
        hwnd_, reinterpret_cast<HMENU>(kInputBoxId), instance_, nullptr);
    // No length limit: the edit control's default silently cuts typed and pasted text at 30000
    // characters, and the program sends, records and stores texts of any length.
    SendMessageW(inputBox_, EM_SETLIMITTEXT, 0, 0);
    phraseList_ =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                        child | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0,
                        0, 0, hwnd_, reinterpret_cast<HMENU>(kPhraseListId), instance_, nullptr);
    edgeStrip_ = CreateWindowExW(0, kPictureClass, L"", child, 0, 0, 0, 0, hwnd_,
                                 reinterpret_cast<HMENU>(kEdgeStripId), instance_, this);
    banner_ = CreateWindowExW(0, kPictureClass, L"", child, 0, 0, 0, 0, hwnd_,
                              reinterpret_cast<HMENU>(kBannerId), instance_, this);
    background_ = CreateWindowExW(0, kPictureClass, L"", child, 0, 0, 0, 0, hwnd_,
                                  reinterpret_cast<HMENU>(kBackgroundId), instance_, this);
    inputBoxBrush_ = CreateSolidBrush(rgb(design::kInputBoxBack));
    phraseListBrush_ = CreateSolidBrush(rgb(design::kPhraseListBack));
    // Make the z-order explicit, from the top: input box, phrase list, edge strip, banner,
    // background.
    HWND above = HWND_TOP;
    for (HWND control : {inputBox_, phraseList_, edgeStrip_, banner_, background_}) {
        SetWindowPos(control, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = control;
    }
}

void MainWindow::layout(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    for (HFONT font : {inputBoxFont_, phraseListFont_}) {
        if (font) DeleteObject(font);
    }
    inputBoxFont_ = createFont(design::kInputBoxFont, dpi);
    phraseListFont_ = createFont(design::kPhraseListFont, dpi);
    SendMessageW(inputBox_, WM_SETFONT, reinterpret_cast<WPARAM>(inputBoxFont_), TRUE);
    SendMessageW(phraseList_, WM_SETFONT, reinterpret_cast<WPARAM>(phraseListFont_), TRUE);

    const std::pair<HWND, design::Rect> controls[] = {{inputBox_, design::kInputBox},
                                                      {phraseList_, design::kPhraseList},
                                                      {edgeStrip_, design::kEdgeStrip},
                                                      {banner_, design::kBanner},
                                                      {background_, design::kBackground}};
    for (const auto& [control, twips] : controls) {
        const RECT r = controlRect(twips);
        SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The client area is what is designed; the frame and menu bar come around it.
    const int clientWidth = twipsToPixels(design::kClientWidth, dpi);
    const int clientHeight = twipsToPixels(design::kClientHeight, dpi);
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectExForDpi(&outer, kWindowStyle, TRUE, kWindowExStyle, static_cast<UINT>(dpi));
    int left;
    int top;
    if (suggested) {
        left = suggested->left;
        top = suggested->top;
    } else {
        left = twipsToPixels(design::kOpenLeft, dpi) + outer.left;
        top = twipsToPixels(design::kOpenTop, dpi) + outer.top;
    }
    SetWindowPos(hwnd_, nullptr, left, top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps onto a second line takes from the client area: add it back.
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int missing = clientHeight - (client.bottom - client.top);
    if (missing != 0) {
        RECT window{};
        GetWindowRect(hwnd_, &window);
        int shift = 0;
        if (!suggested) {
            // Keep the client area's top-left corner at the opening position.
            POINT origin{0, 0};
            ClientToScreen(hwnd_, &origin);
            shift = twipsToPixels(design::kOpenTop, dpi) - origin.y;
        }
        SetWindowPos(hwnd_, nullptr, window.left, window.top + shift, window.right - window.left,
                     window.bottom - window.top + missing, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::buildMenus() {
    menuBar_ = CreateMenu();
    std::map<CommandId, HMENU> menus{{CommandId::MenuBar, menuBar_}};
    for (const MenuItem& item : menuItems()) {
        HMENU parent = menus.at(item.parent);
        const std::wstring text = menuText(item.id, std::u16string(item.caption));
        if (hasChildren(item.id)) {
            HMENU submenu = CreatePopupMenu();
            menus[item.id] = submenu;
            AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu),
                        text.c_str());
        } else {
            const UINT checked = item.check == CheckMark::On ? MF_CHECKED : MF_UNCHECKED;
            AppendMenuW(parent, MF_STRING | checked, static_cast<UINT_PTR>(item.id), text.c_str());
        }
    }
    SetMenu(hwnd_, menuBar_);
}

void MainWindow::buildAccelerators() {
    std::vector<ACCEL> table;
    for (const MenuItem& item : menuItems()) {
        if (!item.shortcut.present()) continue;
        BYTE flags = FVIRTKEY;
        if (item.shortcut.ctrl) flags |= FCONTROL;
        if (item.shortcut.shift) flags |= FSHIFT;
        table.push_back({flags, item.shortcut.virtualKey, static_cast<WORD>(item.id)});
    }
    accelerators_ = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

int MainWindow::run() {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Characters that TranslateMessage posts come round as WM_CHAR and are previewed here.
        if (preview(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

bool MainWindow::preview(MSG& msg) {
    const bool ours = msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd);
    if (!ours) return false;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (TranslateAcceleratorW(hwnd_, accelerators_, &msg)) return true;
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
                // Tab moves between the two controls that take the focus: the list, then the input
                // box.
                SetFocus(GetFocus() == phraseList_ ? inputBox_ : phraseList_);
                return true;
            }
            return false;
        case WM_CHAR:
            if (!form_->keyPreview()) return false;
            return form_->onKeyPress(static_cast<std::int16_t>(msg.wParam));
        default:
            return false;
    }
}

LRESULT CALLBACK MainWindow::staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<MainWindow*>(create->lpCreateParams)->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->proc(message, wParam, lParam);
}

UINT MainWindow::secondStartMessage() {
    static const UINT message = RegisterWindowMessageW(L"KvChat.SecondStart");
    return message;
}

LRESULT MainWindow::proc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == secondStartMessage()) {
        form_->onSecondStart();
        return kSecondStartAnswer;
    }
    switch (message) {
        case WM_COMMAND:
            onCommand(wParam, lParam);
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            const bool isInputBox = reinterpret_cast<HWND>(lParam) == inputBox_;
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, rgb(isInputBox ? design::kInputBoxFore : design::kPhraseListFore));
            SetBkColor(dc, rgb(isInputBox ? design::kInputBoxBack : design::kPhraseListBack));
            return reinterpret_cast<LRESULT>(isInputBox ? inputBoxBrush_ : phraseListBrush_);
        }
        case WM_ERASEBKGND:
            return 1;  // the background picture covers the whole client area
        case WM_ACTIVATE:
            // The default would focus the window itself, where typing reaches no control.
            if (LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam)) break;
            SetFocus(activeControl_ ? activeControl_ : phraseList_);
            return 0;
        case WM_CLOSE:
            form_->onCloseRequest();  // refused: the window parks at the screen edge
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;  // never stand in the way of log-off or shutdown
        case WM_ENDSESSION:
            if (wParam) {
                form_->onSessionEnd();
                ExitProcess(0);
            }
            return 0;
        case WM_TIMER:
            if (wParam != kPhraseFileTimer) break;
            form_->onPhraseFileCheck();
            return 0;
        case WM_DPICHANGED:
            layout(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void MainWindow::noteFocus(HWND control, WORD notification) {
    const bool gained = (control == inputBox_ && notification == EN_SETFOCUS) ||
                        (control == phraseList_ && notification == LBN_SETFOCUS);
    if (gained) activeControl_ = control;
}

void MainWindow::onCommand(WPARAM wParam, LPARAM lParam) {
    noteFocus(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    if (reinterpret_cast<HWND>(lParam) == phraseList_) {
        if (HIWORD(wParam) == LBN_SELCHANGE) form_->onPhraseClick();
        if (HIWORD(wParam) == LBN_DBLCLK) form_->onPhraseDoubleClick();
        return;
    }
    if (lParam != 0) return;  // other control notifications
    if (const MenuItem* item = findMenuItem(LOWORD(wParam))) form_->onCommand(item->id);
}

LRESULT CALLBACK MainWindow::pictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            self->paintPictures(hwnd, dc);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (hwnd == self->edgeStrip_) self->form_->onPointerOverEdgeStrip();
            return 0;
        case WM_LBUTTONDOWN:
            if (hwnd == self->edgeStrip_) {
                self->edgeStripPressed_ = true;
                SetCapture(hwnd);
            }
            return 0;
        case WM_LBUTTONUP:
            if (hwnd == self->edgeStrip_ && self->edgeStripPressed_) {
                self->edgeStripPressed_ = false;
                ReleaseCapture();
                RECT client{};
                GetClientRect(hwnd, &client);
                const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                if (PtInRect(&client, at)) self->form_->onEdgeStripClick();
            }
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void MainWindow::paintPictures(HWND picture, HDC dc) {
    // Each picture control draws what lies behind it, so the edge strip looks transparent.
    RECT own{};
    GetWindowRect(picture, &own);
    MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&own), 2);
    for (const auto& [bitmap, twips] : {std::pair{backgroundPicture_, design::kBackground},
                                        std::pair{bannerPicture_, design::kBanner}}) {
        RECT target = controlRect(twips);
        OffsetRect(&target, -own.left, -own.top);
        drawBitmap(dc, bitmap, target);
    }
}

std::u16string MainWindow::inputText() {
    const int length = GetWindowTextLengthW(inputBox_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(inputBox_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied));
    return narrow16(text);
}

void MainWindow::setInputText(const std::u16string& text) {
    SetWindowTextW(inputBox_, wide(text).c_str());
}

void MainWindow::focusInputBox() {
    // Popping out from the game (hotkey or pointer) means typing here next: take the keyboard.
    if (GetForegroundWindow() != hwnd_) SetForegroundWindow(hwnd_);
    SetFocus(inputBox_);
}

void MainWindow::setInputCaret(std::size_t index) {
    SendMessageW(inputBox_, EM_SETSEL, index, static_cast<LPARAM>(index));
    SendMessageW(inputBox_, EM_SCROLLCARET, 0, 0);
}

void MainWindow::setPhraseListItems(const TextList& items) {
    SendMessageW(phraseList_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(phraseList_, LB_RESETCONTENT, 0, 0);
    SendMessageW(phraseList_, LB_INITSTORAGE, items.size(),
                 static_cast<LPARAM>(items.unitsWithNuls() * sizeof(wchar_t)));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // wchar_t is UTF-16 on Windows: the core's text goes in as it is, without a copy.
        SendMessageW(phraseList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items.c_str(i)));
    }
    SendMessageW(phraseList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(phraseList_, nullptr, TRUE);
}

int MainWindow::selectedPhraseIndex() {
    const LRESULT index = SendMessageW(phraseList_, LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : static_cast<int>(index);
}

std::u16string MainWindow::selectedPhraseItemText() {
    const int index = selectedPhraseIndex();
    if (index < 0) return {};
    const LRESULT length = SendMessageW(phraseList_, LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(phraseList_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return narrow16(text);
}

void MainWindow::setMenuCaption(CommandId id, const std::u16string& caption) {
    std::wstring text = menuText(id, caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    if (!SetMenuItemInfoW(menuBar_, static_cast<UINT>(id), FALSE, &info)) {
        logFailure(L"SetMenuItemInfoW");
    }
}

void MainWindow::setQuickCommandCaption(int position, const std::u16string& caption) {
    setMenuCaption(quickCommand(position), caption);
}

void MainWindow::setHistoryCaption(int slot, const std::u16string& caption) {
    setMenuCaption(historySlot(slot), caption);
}

bool MainWindow::isOptionOn(WindowOption option) {
    const UINT state =
        GetMenuState(menuBar_, static_cast<UINT>(optionCommand(option)), MF_BYCOMMAND);
    return (state & MF_CHECKED) != 0;
}

void MainWindow::setOptionOn(WindowOption option, bool on) {
    CheckMenuItem(menuBar_, static_cast<UINT>(optionCommand(option)),
                  MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void MainWindow::setWindowCaption(const std::u16string& caption) {
    SetWindowTextW(hwnd_, wide(caption).c_str());
}

}  // namespace kvchat::win32
