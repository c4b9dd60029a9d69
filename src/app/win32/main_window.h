#pragma once
// The main window on Win32: creates the controls and menus as designed, implements the view of
// the controls, and turns window messages into calls of Form1's handlers.
#include <windows.h>

#include <map>
#include <memory>

#include "app/form1.h"
#include "app/form_design.h"
#include "platform/form_view.h"
#include "platform/win32/win32_desktop.h"

namespace kvchat::win32 {

class MainWindow : public FormView {
  public:
    explicit MainWindow(HINSTANCE instance);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window hidden, runs Form_Load, shows it. False when start-up ended.
    bool create(int showCommand);
    // The message loop: accelerators, key preview, dispatch. Returns the exit code.
    int run();

    HWND handle() const { return hwnd_; }
    HMENU menuBar() const { return menuBar_; }
    HACCEL accelerators() const { return accelerators_; }

    // FormView
    std::u16string text1() override;
    void setText1(const std::u16string& text) override;
    void focusText1() override;
    void setText1Caret(std::size_t index) override;
    void setListItems(const std::vector<std::u16string>& items) override;
    int listSelectedIndex() override;
    std::u16string listSelectedText() override;
    void setMenuCaption(CommandId id, const std::u16string& caption) override;
    bool isChecked(CommandId id) override;
    void setChecked(CommandId id, bool checked) override;
    void setCaption(const std::u16string& caption) override;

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
    // Remembers which of Text1 and List1 last had the focus, from their notifications.
    void noteFocus(HWND control, WORD notification);
    // Draws the background and the banner as they lie behind a picture control.
    void paintPictures(HWND picture, HDC dc);
    // Handles a message of the loop before dispatch; true when it was used up.
    bool preview(MSG& msg);
    RECT controlRect(const design::Rect& twips) const;

    HINSTANCE instance_;
    Win32Desktop desktop_;
    std::unique_ptr<Form1> form_;
    HWND hwnd_ = nullptr;
    HWND text1_ = nullptr;   // Text1: the input box
    HWND list1_ = nullptr;   // List1: the phrase list
    HWND image3_ = nullptr;  // Image3: invisible strip at the left edge, docks on the mouse
    HWND image1_ = nullptr;  // Image1: banner
    HWND image2_ = nullptr;  // Image2: background
    HMENU menuBar_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HFONT text1Font_ = nullptr;
    HFONT list1Font_ = nullptr;
    HBRUSH text1Brush_ = nullptr;
    HBRUSH list1Brush_ = nullptr;
    HBITMAP banner_ = nullptr;
    HBITMAP background_ = nullptr;
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    bool image3Pressed_ = false;
    // The control that gets the focus back when the window is activated again (after a
    // message box, or when the user comes back from another program), as a form does.
    HWND activeControl_ = nullptr;
};

}  // namespace kvchat::win32
