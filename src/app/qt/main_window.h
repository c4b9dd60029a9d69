#pragma once
// The main window on Linux: the controls and menus as designed, built with Qt Widgets; the view
// of the controls for the core; and Qt's events turned into calls of MainForm's handlers.
//
// Names for tools that look at the window from outside (objectName): the window "mainWindow",
// the input box "inputBox", the phrase list "phraseList", the edge strip "edgeStrip", the banner
// "banner", the background "background", and every menu and menu item the name of its command
// in the menu table ("SendChat", "QuickCommandMenu1", "HistorySlot10").
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "app/main_form.h"
#include "platform/form_view.h"
#include "platform/x11/x11_desktop.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QTimer;

namespace kvchat::qt {

class MainWindow : public QWidget, public FormView {
  public:
    explicit MainWindow(x11::X11Desktop& desktop);
    ~MainWindow() override;

    // Builds the window hidden, runs the start-up and shows the window at its design position.
    // False when the start-up ended the program.
    bool start();

    // Runs a handler of the core now, or, when another one is still running (a send waiting,
    // a message box open), once that one has returned. See the definition for why.
    void handle(std::function<void()> handler);
    MainForm& form() { return *form_; }
    QAction* action(CommandId id) const;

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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void createControls();
    void buildMenus();
    void placeAtDesignPosition();
    void layOut();
    // The key preview: a typed character reaches the core before the control with the focus.
    bool previewKey(QKeyEvent* event);
    bool isMenuShortcut(const QKeyEvent* event) const;
    void onActionTriggered(QAction* action, CommandId id);

    x11::X11Desktop& desktop_;
    std::unique_ptr<MainForm> form_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;  // the designed client area, below the menu bar
    QLabel* background_ = nullptr;
    QLabel* banner_ = nullptr;
    QWidget* edgeStrip_ = nullptr;
    QListWidget* phraseList_ = nullptr;
    QPlainTextEdit* inputBox_ = nullptr;
    QTimer* phraseFileTimer_ = nullptr;
    std::map<CommandId, QAction*> actions_;
    bool busy_ = false;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace kvchat::qt
