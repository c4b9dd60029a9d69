#include "platform/x11/x11_desktop.h"

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEventLoop>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/posix/gbk_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/twips.h"
#include "platform/utf8.h"
#include "platform/x11/dock_geometry.h"
#include "platform/x11/x11_keys.h"
#include "platform/x11/x11_windows.h"

namespace kvchat::x11 {

namespace {

// How long a clipboard that will not take our text is tried: 25 tries, 20 ms apart (as on
// Windows, where another program can hold the clipboard open).
constexpr int kClipboardTries = 25;
constexpr int kClipboardRetryMs = 20;

QString qtText(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string fromUtf8Lossy(const std::string& text) {
    if (auto utf16 = utf8ToUtf16(text)) return *std::move(utf16);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

std::u16string executableOf(pid_t processId) {
    std::error_code error;
    const auto path = std::filesystem::read_symlink(
        std::filesystem::path("/proc") / std::to_string(processId) / "exe", error);
    return error ? std::u16string() : fromUtf8Lossy(path.string());
}

QScreen* primaryScreen() {
    return QGuiApplication::primaryScreen();
}

// A message box of the program: its title, no icon, in front of the main window.
class ProgramBox : public QMessageBox {
  public:
    ProgramBox(QWidget* parent, const std::u16string& title, const std::u16string& text,
               StandardButtons buttons)
        : QMessageBox(NoIcon, qtText(title), qtText(text), buttons, parent) {
        setTextFormat(Qt::PlainText);
    }
};

}  // namespace

X11Desktop::X11Desktop(Display* display, std::u16string messageTitle)
    : display_(display), messageTitle_(std::move(messageTitle)), hotKey_(display) {
    installQuietErrorHandler();
    notifier_ =
        std::make_unique<QSocketNotifier>(connectionSocket(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    // Xlib reads events into its own queue during any round trip (reading a property, a sync),
    // after which the socket has nothing left to wake the notifier: look at that queue too
    // whenever the event loop is about to wait.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_.get(),
                         [this] {
                             if (hotKey_.hasQueuedEvents()) readEvents();
                         });
    }
}

X11Desktop::~X11Desktop() {
    hotKey_.release();
}

void X11Desktop::attach(QWidget* window) {
    window_ = window;
    fullInnerWidth_ = window_->width();
}

WindowId X11Desktop::windowId() const {
    // The QWindow's id, not the QWidget's: Qt may make the native window anew when it shows.
    const QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    return handle ? static_cast<WindowId>(handle->winId()) : 0;
}

int X11Desktop::dpi() const {
    const QScreen* screen = primaryScreen();
    const int value = screen ? qRound(screen->logicalDotsPerInchX()) : 0;
    return value > 0 ? value : 96;
}

void X11Desktop::readEvents() {
    for (int presses = hotKey_.takePresses(); presses > 0; --presses) {
        if (onHotKey_) onHotKey_();
    }
}

bool X11Desktop::sendKey(std::uint8_t virtualKey, KeyAction action) {
    // Each event goes to the server at once: the waits between the keys are the game's time.
    if (fakeKey(display_, virtualKey, action == KeyAction::Press)) return true;
    std::fprintf(stderr, "kvchat: XTest refused the key of virtual-key code %d\n", virtualKey);
    return false;
}

std::vector<std::uint8_t> X11Desktop::heldModifierKeys() {
    return x11::heldModifierKeys(display_);
}

void X11Desktop::sleepMs(int milliseconds) {
    if (milliseconds <= 0) return;
    // On Windows the clipboard holds the text itself, so a send can simply sleep. On X11 the
    // text stays with its owner, this program, and the game's paste (Ctrl+V, in the middle of
    // the send) is a request that the owner must answer. So the wait runs an event loop that
    // serves the X server (selection requests, painting, timers) but leaves the user's input
    // queued, as a sleeping Windows program would. Handlers that other events could start
    // meanwhile (the hotkey, a timer) are held back by the main window until the send is done.
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

double X11Desktop::monotonicMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void X11Desktop::setTopmost(bool topmost) {
    // Before the window shows, Qt's flag puts _NET_WM_STATE_ABOVE into the window's state when
    // it is mapped. After, the window manager is asked directly: changing Qt's flag on a shown
    // window would hide it (QWidget) or make its native window anew at the next show (QWindow).
    if (!window_->isVisible()) {
        window_->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
        return;
    }
    requestWindowState(display_, windowId(), "_NET_WM_STATE_ABOVE", topmost);
}

double X11Desktop::screenWidthTwips() {
    const QScreen* screen = primaryScreen();
    return pixelsToTwips(screen ? screen->geometry().width() : 0, dpi());
}

double X11Desktop::windowLeftTwips() {
    return pixelsToTwips(window_->frameGeometry().x(), dpi());
}

double X11Desktop::windowWidthTwips() {
    return pixelsToTwips(fullOuterWidth(), dpi());
}

int X11Desktop::fullOuterWidth() const {
    const QMargins frame = window_->windowHandle()->frameMargins();
    return fullInnerWidth_ + frame.left() + frame.right();
}

void X11Desktop::setWindowLeftTwips(double left) {
    const QMargins frame = window_->windowHandle()->frameMargins();
    const int leftPixels = leftEdgePixels(left, dpi());
    const QScreen* screen = primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : fullOuterWidth();
    const int outer = visibleOuterWidth(leftPixels, fullOuterWidth(), screenWidth);
    const int inner = std::max(1, outer - frame.left() - frame.right());
    const QRect now = window_->geometry();
    const int x = leftPixels + frame.left();
    pointerAtLastMove_ = QCursor::pos();
    // The window never stands even for a moment where most of it would leave the screen (the
    // window manager would pull it back): going right it narrows where it stands, then moves;
    // going left it moves, then widens. Its size limits always equal its size: a window whose
    // limits allow resizing gets a resize grip from openbox, which makes its frame taller.
    // The position is the window's own, inside its frame, as the window opened: Qt then leaves
    // the frame to the window manager (static gravity) and never has to guess its size.
    if (inner < now.width()) {
        window_->setFixedSize(inner, now.height());
        window_->setGeometry(x, now.y(), inner, now.height());
    } else {
        window_->setGeometry(x, now.y(), now.width(), now.height());
        window_->setFixedSize(inner, now.height());
    }
}

bool X11Desktop::isForegroundWindow() {
    return windowId() != 0 && activeWindow(display_) == windowId();
}

std::optional<WindowInfo> X11Desktop::foregroundWindow() {
    const WindowId front = activeWindow(display_);
    if (front == 0) return std::nullopt;
    WindowInfo info;
    info.title = fromUtf8Lossy(windowTitle(display_, front));
    if (const std::optional<pid_t> processId = windowProcessId(display_, front)) {
        info.program = {static_cast<std::uint64_t>(*processId), executableOf(*processId)};
    }
    return info;
}

void X11Desktop::hookHotKey(int modifiers, int virtualKey, int /*id*/) {
    const std::optional<KeySymbol> keysym = keysymOf(virtualKey);
    // As on Windows, a hotkey another program holds is no error for the user: the edge strip
    // still docks the window.
    if (!keysym || !hotKey_.grab(*keysym, modifierMask(modifiers))) {
        std::fprintf(stderr, "kvchat: the hotkey is taken by another program (XGrabKey)\n");
    }
}

void X11Desktop::unhookHotKey() {
    hotKey_.release();
}

void X11Desktop::messageBox(const std::u16string& text) {
    ProgramBox box(window_, messageTitle_, text, QMessageBox::Ok);
    box.exec();
}

bool X11Desktop::askYesNo(const std::u16string& text) {
    ProgramBox box(window_, messageTitle_, text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // The question follows a send, when the game is in front: come forward once it shows.
    QTimer::singleShot(0, &box, [this, &box] {
        if (QWindow* handle = box.windowHandle())
            requestActivation(display_, static_cast<WindowId>(handle->winId()));
    });
    return box.exec() == QMessageBox::Yes;
}

void X11Desktop::endProgram() {
    if (beforeEnd_) beforeEnd_();
    std::fflush(nullptr);
    ::_exit(0);
}

bool X11Desktop::clearClipboard() {
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    return true;
}

bool X11Desktop::setClipboardText(const std::u16string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (int attempt = 0; attempt < kClipboardTries; ++attempt) {
        clipboard->setText(qtText(text), QClipboard::Clipboard);
        // Qt takes the selection with the time of the last event it saw; the server refuses
        // that when another program took it later.
        if (clipboard->ownsClipboard()) return true;
        sleepMs(kClipboardRetryMs);
    }
    std::fprintf(stderr, "kvchat: could not become the owner of the CLIPBOARD selection\n");
    return false;
}

std::optional<std::u16string> X11Desktop::clipboardText() {
    // Our own text is read without a round trip; another owner's is asked for (Qt waits for
    // its answer), which is how a clipboard manager that took the selection back is noticed.
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (text.isNull()) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

std::u16string X11Desktop::programDirectory() {
    if (!phraseFolder_) phraseFolder_ = posix::phraseFolderOfThisProcess();
    return *phraseFolder_;
}

bool X11Desktop::isRegularFile(const std::u16string& path) {
    return posix::isRegularFile(path);
}

std::optional<FileStamp> X11Desktop::fileStamp(const std::u16string& path) {
    return posix::fileStamp(path);
}

std::optional<Bytes> X11Desktop::readFile(const std::u16string& path, std::u16string& reason) {
    return posix::readFile(path, reason);
}

IoResult X11Desktop::replaceFile(const std::u16string& path, const Bytes& bytes) {
    return posix::replaceFile(path, bytes);
}

std::optional<std::u16string> X11Desktop::decodeAnsi(std::string_view bytes) {
    return gbk::decode(bytes);
}

std::optional<Bytes> X11Desktop::encodeAnsi(std::u16string_view text) {
    return gbk::encode(text);
}

}  // namespace kvchat::x11
