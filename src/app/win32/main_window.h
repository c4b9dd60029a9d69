#pragma once
// The main window on Win32: creates the controls and menus as designed, implements the view of
// the controls, and turns window messages into calls of MainForm's handlers.
#include <windows.h>

#include <map>
#include <memory>

#include "app/form_design.h"
#include "app/main_form.h"
#include "platform/form_view.h"
#include "platform/win32/win32_desktop.h"

namespace kvchat::win32 {

class MainWindow : public FormView {
  public:
    // The window class, by which a second start finds the running window.
    static constexpr wchar_t kClassName[] = L"KvChatMainWindow";
    // The message a second start sends to the running window, and the window's answer.
    static UINT secondStartMessage();
    static constexpr LRESULT kSecondStartAnswer = 0x4B56;

    explicit MainWindow(HINSTANCE instance);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window hidden, runs the start-up, shows it. False when the start-up ended the
    // program.
    bool create(int showCommand);
    // The message loop: accelerators, key preview, dispatch. Returns the exit code.
    int run();

    HWND handle() const { return hwnd_; }
    HMENU menuBar() const { return menuBar_; }
    HACCEL accelerators() const { return accelerators_; }
    // Any item's caption, with its shortcut written beside it.
    void setMenuCaption(CommandId id, const std::u16string& caption);

    // FormView
    std::u16string inputText() override;
    void setInputText(const std::u16string& text) override;
    void focusInputBox() override;
    void setInputCaret(std::size_t index) override;
    void setPhraseListItems(const TextList& items) override;
    int selectedPhraseIndex() override;
    std::u16string selectedPhraseItemText() override;
    void setQuickCommandCaption(int position, const std::u16string& caption) override;
    void setHistoryCaption(int slot, const std::u16string& caption) override;
    bool isOptionOn(WindowOption option) override;
    void setOptionOn(WindowOption option, bool on) override;
    void setWindowCaption(const std::u16string& caption) override;

  private:
    static LRESULT CALLBACK staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK pictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT proc(UINT message, WPARAM wParam, LPARAM lParam);

    void createControls();
    void buildMenus();
    void buildAccelerators();
    // Places the window, its controls and fonts for a DPI.
    void layout(int dpi, const RECT* suggested);
    void onCommand(WPARAM wParam, LPARAM lParam);
    // Remembers which of the input box and the phrase list last had the focus, from their
    // notifications.
    void noteFocus(HWND control, WORD notification);
    // Draws the background and the banner as they lie behind a picture control.
    void paintPictures(HWND picture, HDC dc);
    // Handles a message of the loop before dispatch; true when it was used up.
    bool preview(MSG& msg);
    RECT controlRect(const design::Rect& twips) const;

    HINSTANCE instance_;
    Win32Desktop desktop_;
    std::unique_ptr<MainForm> form_;
    HWND hwnd_ = nullptr;
    HWND inputBox_ = nullptr;
    HWND phraseList_ = nullptr;
    HWND edgeStrip_ = nullptr;  // invisible strip at the left edge: docks on the pointer
    HWND banner_ = nullptr;
    HWND background_ = nullptr;
    HMENU menuBar_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HFONT inputBoxFont_ = nullptr;
    HFONT phraseListFont_ = nullptr;
    HBRUSH inputBoxBrush_ = nullptr;
    HBRUSH phraseListBrush_ = nullptr;
    HBITMAP bannerPicture_ = nullptr;
    HBITMAP backgroundPicture_ = nullptr;
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    bool edgeStripPressed_ = false;
    // The control that gets the focus back when the window is activated again (after a
    // message box, or when the user comes back from another program), as a form does.
    HWND activeControl_ = nullptr;
};

}  // namespace kvchat::win32
