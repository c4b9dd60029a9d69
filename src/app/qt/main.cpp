// The Linux program: checks for an X display, makes sure it runs once per user and display,
// shows the window and runs Qt's event loop.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

#include "app/qt/main_window.h"
#include "app/qt/single_instance.h"
#include "app/texts.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_windows.h"

namespace {

int signalPipe[2] = {-1, -1};

void onEndSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

// Log-off and shutdown end the program with SIGTERM (SIGHUP when its terminal goes): let the
// core let go of the hotkey first, from the event loop.
void endOnSignals(std::function<void()> onEnd) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [onEnd] {
        char byte = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(signalPipe[0], &byte, 1);
        onEnd();
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

void sayNoX11(const char* why) {
    std::fprintf(stderr,
                 "kvchat: %s\n"
                 "本工具需要 X11 桌面（或 Wayland 下的 XWayland）：它要注册全局热键 Ctrl+F1，"
                 "并向游戏窗口发送模拟按键，这两件事普通的 Wayland 程序都做不到。\n"
                 "kvchat needs an X11 display (X11 or XWayland): global hotkeys and synthetic "
                 "keys into other programs are not available to Wayland clients.\n",
                 why);
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        sayNoX11("没有 X 显示（DISPLAY 未设置）。 No X display: DISPLAY is not set.");
        return 1;
    }
    // XTest and the root-window key grab need X: run on X11 (or XWayland) even in a Wayland
    // session. Pixels are the screen's own, converted from twips with its logical DPI, so Qt's
    // own scaling stays off. WM_CLASS is "kvchat" whatever the program file is called.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    ::setenv("RESOURCE_NAME", "kvchat", 1);
    Display* x11 = kvchat::x11::openDisplay();
    if (!x11) {
        sayNoX11("无法连接 X 显示。 Cannot open the X display.");
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvchat"));
    QApplication::setQuitOnLastWindowClosed(false);  // the close box parks the window

    kvchat::qt::SingleInstance instance;
    if (instance.tellRunningInstance()) return 0;

    kvchat::x11::X11Desktop desktop(x11, std::u16string(kvchat::kAppTitle));
    kvchat::qt::MainWindow window(desktop);
    if (!instance.listen(
            [&window] { window.handle([&window] { window.form().onSecondStart(); }); }) &&
        instance.tellRunningInstance()) {
        return 0;
    }
    desktop.setBeforeEnd([&instance] { instance.close(); });
    endOnSignals([&window] { window.handle([&window] { window.form().onSessionEnd(); }); });

    if (!window.start()) return 1;
    const int status = QApplication::exec();
    instance.close();
    return status;
}
