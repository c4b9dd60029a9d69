#include "app/qt/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <optional>

#include "app/form_design.h"
#include "app/qt/line_breaks.h"
#include "app/texts.h"
#include "platform/twips.h"
#include "platform/x11/x11_windows.h"

namespace kvchat::qt {

namespace {

// How often the core looks at config.txt for changes made by other programs.
constexpr int kPhraseFileCheckMs = 500;

// Asked for first; Linux rarely has the designed face, so the usual CJK faces follow.
const QStringList kCjkFaces{QStringLiteral("宋体"), QStringLiteral("SimSun"),
                            QStringLiteral("WenQuanYi Micro Hei"),
                            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK")};

QString qtText(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string coreText(const QString& text) {
    return text.toStdU16String();
}

QColor color(design::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QFont designFont(const design::Font& font, int dpi) {
    QFont qfont;
    QStringList faces{qtText(font.face)};
    faces += kCjkFaces;
    qfont.setFamilies(faces);
    // The same pixel height as the Windows program's font at this DPI.
    qfont.setPixelSize(std::max(1, (font.hundredthsOfPoint * dpi + 3600) / 7200));
    qfont.setWeight(static_cast<QFont::Weight>(font.weight));
    return qfont;
}

QKeyCombination keyOf(const Shortcut& shortcut) {
    const std::uint8_t vk = shortcut.virtualKey;
    Qt::Key key = Qt::Key_unknown;
    if (vk >= kVkF1 && vk < kVkF1 + 24) {
        key = static_cast<Qt::Key>(Qt::Key_F1 + (vk - kVkF1));
    } else if (vk == kVkDelete) {
        key = Qt::Key_Delete;
    } else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        key = static_cast<Qt::Key>(vk);  // Qt's codes for letters and digits are their ASCII
    }
    Qt::KeyboardModifiers modifiers;
    if (shortcut.ctrl) modifiers |= Qt::ControlModifier;
    if (shortcut.shift) modifiers |= Qt::ShiftModifier;
    return QKeyCombination(modifiers, key);
}

// The invisible strip at the window's left edge: every pointer move over it and every click
// on it goes to the core.
class EdgeStrip : public QWidget {
  public:
    // `movedUnder(at)`: true when the window last moved with the pointer resting at `at`, and
    // the pointer has not left the strip since; `onLeave` is told when it leaves.
    EdgeStrip(QWidget* parent, std::function<void()> onMove, std::function<void()> onClick,
              std::function<bool(QPoint)> movedUnder, std::function<void()> onLeave)
        : QWidget(parent),
          onMove_(std::move(onMove)),
          onClick_(std::move(onClick)),
          movedUnder_(std::move(movedUnder)),
          onLeave_(std::move(onLeave)) {
        setMouseTracking(true);
    }

  protected:
    // Qt reports no move where its cursor last was: the pointer coming back onto the strip at
    // that very pixel (a player pushing the mouse against the right screen edge may well hit
    // it again) arrives as an entry only. An entry is a move onto the strip unless the window
    // moved under a pointer at rest (a send parks it there): that is no move of the pointer.
    void enterEvent(QEnterEvent* event) override {
        const QPoint at = event->globalPosition().toPoint();
        if (movedUnder_(at) || !isOnTheStripNow(at)) return;
        entry_ = at;
        onMove_();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->globalPosition().toPoint();
        const bool sameAsEntry = entry_ == at;
        entry_.reset();
        if (!sameAsEntry && isOnTheStripNow(at)) onMove_();  // else it has counted already
    }
    void leaveEvent(QEvent*) override {
        entry_.reset();
        onLeave_();
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button() == Qt::LeftButton;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click = pressed_ && event->button() == Qt::LeftButton &&
                           rect().contains(event->position().toPoint());
        pressed_ = false;
        if (click) onClick_();
    }

  private:
    // The window moves when the window manager gets to it: moves the X server queued for the
    // strip before that, where the strip no longer stands, must not dock the window again.
    bool isOnTheStripNow(QPoint at) const { return rect().contains(mapFromGlobal(at)); }

    std::function<void()> onMove_;
    std::function<void()> onClick_;
    std::function<bool(QPoint)> movedUnder_;
    std::function<void()> onLeave_;
    bool pressed_ = false;
    std::optional<QPoint> entry_;  // where the pointer came onto the strip, until it moves on
};

}  // namespace

MainWindow::MainWindow(x11::X11Desktop& desktop)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      desktop_(desktop) {
    setObjectName(QStringLiteral("mainWindow"));
    form_ = std::make_unique<MainForm>(desktop_, *this);
}

MainWindow::~MainWindow() = default;

void MainWindow::handle(std::function<void()> handler) {
    // The core's handlers run one at a time, each to its end, as window messages do on
    // Windows. Here a handler can be waiting inside an event loop: a send keeps serving the
    // clipboard while it waits (X11Desktop::sleepMs), and a message box runs its own loop.
    // Events that arrive meanwhile (the hotkey, a second start, the close box, a timer) must not
    // start a handler inside the waiting one; they run, in order, once it has returned.
    if (busy_) {
        waiting_.push_back(std::move(handler));
        return;
    }
    busy_ = true;
    handler();
    while (!waiting_.empty()) {
        const std::function<void()> next = std::move(waiting_.front());
        waiting_.pop_front();
        next();
    }
    busy_ = false;
}

QAction* MainWindow::action(CommandId id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

bool MainWindow::start() {
    createControls();
    buildMenus();
    layOut();
    desktop_.attach(this);
    desktop_.setHotKeyHandler([this] { handle([this] { form_->onHotKey(); }); });

    phraseFileTimer_ = new QTimer(this);
    connect(phraseFileTimer_, &QTimer::timeout, this, [this] {
        if (!busy_) handle([this] { form_->onPhraseFileCheck(); });  // a missed tick is no loss
    });

    if (!form_->load()) return false;
    placeAtDesignPosition();
    show();
    phraseList_->setFocus();  // first in the tab order
    phraseFileTimer_->start(kPhraseFileCheckMs);
    return true;
}

void MainWindow::createControls() {
    client_ = new QWidget(this);
    // Created bottom of the z-order first: each new child lies above the ones before it.
    background_ = new QLabel(client_);
    background_->setObjectName(QStringLiteral("background"));
    background_->setPixmap(QPixmap(QStringLiteral(":/kvchat/background.bmp")));
    background_->setScaledContents(true);

    banner_ = new QLabel(client_);
    banner_->setObjectName(QStringLiteral("banner"));
    banner_->setPixmap(QPixmap(QStringLiteral(":/kvchat/banner.bmp")));
    banner_->setScaledContents(true);

    edgeStrip_ = new EdgeStrip(
        client_, [this] { handle([this] { form_->onPointerOverEdgeStrip(); }); },
        [this] { handle([this] { form_->onEdgeStripClick(); }); },
        [this](QPoint at) { return desktop_.pointerAtLastMove() == at; },
        [this] { desktop_.forgetPointerAtLastMove(); });
    edgeStrip_->setObjectName(QStringLiteral("edgeStrip"));

    phraseList_ = new QListWidget(client_);
    phraseList_->setObjectName(QStringLiteral("phraseList"));
    phraseList_->setSelectionMode(QAbstractItemView::SingleSelection);
    phraseList_->setUniformItemSizes(true);
    phraseList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette listColours = phraseList_->palette();
    listColours.setColor(QPalette::Base, color(design::kPhraseListBack));
    listColours.setColor(QPalette::Text, color(design::kPhraseListFore));
    phraseList_->setPalette(listColours);
    // A selection the user makes, with the mouse or the keys; the list's own changes (new
    // items, the focus arriving) select nothing and stay silent.
    connect(phraseList_, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedPhraseIndex() >= 0) handle([this] { form_->onPhraseClick(); });
    });
    connect(phraseList_, &QListWidget::itemDoubleClicked, this,
            [this] { handle([this] { form_->onPhraseDoubleClick(); }); });

    inputBox_ = new QPlainTextEdit(qtText(kInitialInput), client_);
    inputBox_->setObjectName(QStringLiteral("inputBox"));
    inputBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    inputBox_->setTabChangesFocus(true);
    QPalette inputColours = inputBox_->palette();
    inputColours.setColor(QPalette::Base, color(design::kInputBoxBack));
    inputColours.setColor(QPalette::Text, color(design::kInputBoxFore));
    inputBox_->setPalette(inputColours);

    setTabOrder(phraseList_, inputBox_);
    for (QObject* watched : {static_cast<QObject*>(phraseList_), static_cast<QObject*>(inputBox_)})
        watched->installEventFilter(this);
}

void MainWindow::buildMenus() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    std::map<CommandId, QMenu*> menus;
    auto addTo = [&](CommandId parent, QAction* action) {
        if (parent == CommandId::MenuBar) {
            menuBar_->addAction(action);
        } else {
            menus.at(parent)->addAction(action);
        }
    };
    for (const MenuItem& item : menuItems()) {
        const QString name = QString::fromLatin1(item.name.data(), item.name.size());
        if (hasChildren(item.id)) {
            auto* menu = new QMenu(qtText(item.caption), this);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            menus[item.id] = menu;
            addTo(item.parent, menu->menuAction());
            actions_[item.id] = menu->menuAction();
            continue;
        }
        auto* action = new QAction(qtText(item.caption), this);
        action->setObjectName(name);
        if (item.shortcut.present()) action->setShortcut(QKeySequence(keyOf(item.shortcut)));
        if (item.check != CheckMark::NoMark) {
            action->setCheckable(true);
            action->setChecked(item.check == CheckMark::On);
        }
        const CommandId id = item.id;
        connect(action, &QAction::triggered, this,
                [this, action, id] { onActionTriggered(action, id); });
        addTo(item.parent, action);
        actions_[id] = action;
    }
}

void MainWindow::onActionTriggered(QAction* action, CommandId id) {
    // The check marks are the core's to flip (they hold the options): undo Qt's own toggle.
    if (action->isCheckable()) action->setChecked(!action->isChecked());
    handle([this, id] { form_->onCommand(id); });
}

void MainWindow::layOut() {
    const int dpi = desktop_.dpi();
    auto pixels = [dpi](const design::Rect& r) {
        return QRect(twipsToPixels(r.left, dpi), twipsToPixels(r.top, dpi),
                     twipsToPixels(r.width, dpi), twipsToPixels(r.height, dpi));
    };
    const int clientWidth = twipsToPixels(design::kClientWidth, dpi);
    const int clientHeight = twipsToPixels(design::kClientHeight, dpi);
    // On Windows the menu bar lies outside the designed client area: put it above.
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, clientWidth, menuHeight);
    client_->setGeometry(0, menuHeight, clientWidth, clientHeight);

    background_->setGeometry(pixels(design::kBackground));
    banner_->setGeometry(pixels(design::kBanner));
    edgeStrip_->setGeometry(pixels(design::kEdgeStrip));
    phraseList_->setGeometry(pixels(design::kPhraseList));
    inputBox_->setGeometry(pixels(design::kInputBox));
    phraseList_->setFont(designFont(design::kPhraseListFont, dpi));
    inputBox_->setFont(designFont(design::kInputBoxFont, dpi));

    setFixedSize(clientWidth, menuHeight + clientHeight);
    setWindowTitle(qtText(kWindowCaption));
    setWindowIcon(QIcon(QStringLiteral(":/kvchat/kvchat.png")));
}

void MainWindow::placeAtDesignPosition() {
    // The client area's top-left corner opens at the design position, the frame around it. The
    // native window's own geometry, set once its flags are final (a flag changed later would make
    // it anew): it places the window inside its frame (static gravity), where QWidget's geometry
    // of a window not yet made would let the window manager put the frame there instead.
    const int dpi = desktop_.dpi();
    const int menuHeight = menuBar_->sizeHint().height();
    create();
    windowHandle()->setGeometry(twipsToPixels(design::kOpenLeft, dpi),
                                twipsToPixels(design::kOpenTop, dpi) - menuHeight, width(),
                                height());
}

bool MainWindow::isMenuShortcut(const QKeyEvent* event) const {
    const QKeyCombination pressed = event->keyCombination();
    for (const MenuItem& item : menuItems()) {
        if (item.shortcut.present() && keyOf(item.shortcut) == pressed) return true;
    }
    return false;
}

bool MainWindow::previewKey(QKeyEvent* event) {
    // Keys that type no character reach the core as none (Delete among them, as on Windows);
    // Tab moves the focus between the list and the input box.
    switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return false;
        default:
            break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !form_->keyPreview()) return false;
    bool swallowed = false;
    for (const QChar c : text) {
        swallowed = form_->onKeyPress(static_cast<std::int16_t>(c.unicode())) || swallowed;
    }
    return swallowed;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The menu's shortcuts come first, whatever the control with the focus would do
            // with the key (the input box takes Shift+Del for "cut").
            if (isMenuShortcut(static_cast<QKeyEvent*>(event))) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            if (busy_) return false;  // only a modal box's loop gets here; the key is its own
            bool swallowed = false;
            handle([&] { swallowed = previewKey(static_cast<QKeyEvent*>(event)); });
            return swallowed;
        }
        case QEvent::InputMethod: {
            // Text from the input method (Chinese) is typed characters as well: preview each.
            const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
            if (!committed.isEmpty() && !busy_ && form_->keyPreview()) {
                handle([&] {
                    for (const QChar c : committed)
                        form_->onKeyPress(static_cast<std::int16_t>(c.unicode()));
                });
            }
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();  // the close box parks the window at the screen edge instead
    handle([this] { form_->onCloseRequest(); });
}

std::u16string MainWindow::inputText() {
    return toCoreLines(coreText(inputBox_->toPlainText()));
}

void MainWindow::setInputText(const std::u16string& text) {
    inputBox_->setPlainText(qtText(toDocumentLines(text)));
}

void MainWindow::focusInputBox() {
    // Popping out from the game (hotkey or pointer) means typing here next: take the keyboard.
    if (!desktop_.isForegroundWindow()) {
        x11::requestActivation(desktop_.display(), desktop_.windowId());
    }
    inputBox_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::setInputCaret(std::size_t index) {
    const std::u16string text = inputText();
    QTextCursor cursor = inputBox_->textCursor();
    cursor.setPosition(static_cast<int>(documentIndex(text, index)));
    inputBox_->setTextCursor(cursor);
    inputBox_->ensureCursorVisible();
}

void MainWindow::setPhraseListItems(const TextList& items) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const std::u16string_view item : items) texts.push_back(qtText(item));
    const QSignalBlocker quiet(phraseList_);
    phraseList_->clear();
    phraseList_->addItems(texts);
}

int MainWindow::selectedPhraseIndex() {
    const QListWidgetItem* current = phraseList_->currentItem();
    return current && current->isSelected() ? phraseList_->currentRow() : -1;
}

std::u16string MainWindow::selectedPhraseItemText() {
    const int index = selectedPhraseIndex();
    return index < 0 ? std::u16string() : coreText(phraseList_->item(index)->text());
}

void MainWindow::setQuickCommandCaption(int position, const std::u16string& caption) {
    action(quickCommand(position))->setText(qtText(caption));
}

void MainWindow::setHistoryCaption(int slot, const std::u16string& caption) {
    action(historySlot(slot))->setText(qtText(caption));
}

bool MainWindow::isOptionOn(WindowOption option) {
    return action(optionCommand(option))->isChecked();
}

void MainWindow::setOptionOn(WindowOption option, bool on) {
    action(optionCommand(option))->setChecked(on);
}

void MainWindow::setWindowCaption(const std::u16string& caption) {
    setWindowTitle(qtText(caption));
}

}  // namespace kvchat::qt
