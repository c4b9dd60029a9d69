// The end-to-end tests' eyes inside the Linux program: preloaded with LD_PRELOAD, it listens on
// the local socket named by KVCHAT_PROBE_SOCKET and answers one JSON object per line.
//
// Requests are {"cmd": "..."} lines; answers are one compact JSON line each, {"error": "..."}
// when a request cannot be answered. Everything runs on the program's GUI thread, between its
// own events, so an answer waits while the program is busy (a send sleeps on that thread).
//
// Geometry is in X pixels (Qt's logical pixels times the device pixel ratio), in screen
// coordinates: what xdotool and xwininfo use.
//
// The probe only reads, except for two requests that act as a person or the system would:
// "press" clicks a message box button (for tidying up after a failed check), and "commit" hands
// text to the focused widget as an input method does when the user picks Chinese characters.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>

namespace {

constexpr char kSocketVariable[] = "KVCHAT_PROBE_SOCKET";

QJsonObject rectJson(const QRect& logical, qreal ratio) {
    return {{"x", qRound(logical.x() * ratio)},
            {"y", qRound(logical.y() * ratio)},
            {"width", qRound(logical.width() * ratio)},
            {"height", qRound(logical.height() * ratio)}};
}

// A widget's rectangle in screen coordinates.
QJsonObject globalRect(const QWidget* widget) {
    const QRect local = widget->rect();
    return rectJson(QRect(widget->mapToGlobal(local.topLeft()), local.size()),
                    widget->devicePixelRatioF());
}

// A rectangle inside `widget`, in screen coordinates.
QJsonObject globalRect(const QWidget* widget, const QRect& inside) {
    return rectJson(QRect(widget->mapToGlobal(inside.topLeft()), inside.size()),
                    widget->devicePixelRatioF());
}

QJsonValue widgetRef(const QWidget* widget) {
    if (!widget) return QJsonValue::Null;
    return QJsonObject{{"name", widget->objectName()},
                       {"class", QString::fromLatin1(widget->metaObject()->className())}};
}

QWidget* mainWindow() {
    QWidget* fallback = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("mainWindow")) return widget;
        if (!fallback && qobject_cast<QMainWindow*>(widget)) fallback = widget;
    }
    return fallback;
}

QWidget* named(const QString& name) {
    QWidget* window = mainWindow();
    return window ? window->findChild<QWidget*>(name) : nullptr;
}

QJsonObject actionJson(QAction* action, QWidget* container) {
    QJsonObject item{{"name", action->objectName()},
                     {"text", action->text()},
                     {"shortcut", action->shortcut().toString(QKeySequence::PortableText)},
                     {"checkable", action->isCheckable()},
                     {"checked", action->isChecked()},
                     {"enabled", action->isEnabled()},
                     {"visible", action->isVisible()},
                     {"separator", action->isSeparator()}};
    QRect inside;
    if (auto* bar = qobject_cast<QMenuBar*>(container)) inside = bar->actionGeometry(action);
    if (auto* menu = qobject_cast<QMenu*>(container)) inside = menu->actionGeometry(action);
    if (container && container->isVisible() && inside.isValid()) {
        item["rect"] = globalRect(container, inside);
    }
    if (QMenu* submenu = action->menu()) {
        item["menuName"] = submenu->objectName();
        item["open"] = submenu->isVisible();
        QJsonArray children;
        for (QAction* child : submenu->actions()) children.append(actionJson(child, submenu));
        item["items"] = children;
    }
    return item;
}

QJsonObject windowState() {
    QWidget* window = mainWindow();
    if (!window) return {{"error", "no main window"}};
    const qreal ratio = window->devicePixelRatioF();
    return {{"name", window->objectName()},
            {"title", window->windowTitle()},
            {"frame", rectJson(window->frameGeometry(), ratio)},
            {"client", rectJson(window->geometry(), ratio)},
            {"ratio", ratio},
            {"visible", window->isVisible()},
            {"active", window->isActiveWindow()},
            {"minimized", window->isMinimized()},
            {"stayOnTopHint", bool(window->windowFlags() & Qt::WindowStaysOnTopHint)},
            {"winId", QString::number(window->internalWinId())},
            {"focus", widgetRef(QApplication::focusWidget())},
            {"activeWindow", widgetRef(QApplication::activeWindow())},
            {"popup", widgetRef(QApplication::activePopupWidget())}};
}

QJsonObject widgetsState() {
    QJsonObject widgets;
    QWidget* window = mainWindow();
    if (!window) return {{"error", "no main window"}};
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || widget->objectName().startsWith("qt_")) continue;
        widgets[widget->objectName()] =
            QJsonObject{{"class", QString::fromLatin1(widget->metaObject()->className())},
                        {"visible", widget->isVisible()},
                        {"rect", globalRect(widget)}};
    }
    return {{"widgets", widgets}};
}

QJsonObject inputState() {
    QWidget* box = named("inputBox");
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        const QTextCursor cursor = plain->textCursor();
        return {{"text", plain->toPlainText()},
                {"cursor", cursor.position()},
                {"anchor", cursor.anchor()},
                {"focused", plain->hasFocus()}};
    }
    if (auto* rich = qobject_cast<QTextEdit*>(box)) {
        const QTextCursor cursor = rich->textCursor();
        return {{"text", rich->toPlainText()},
                {"cursor", cursor.position()},
                {"anchor", cursor.anchor()},
                {"focused", rich->hasFocus()}};
    }
    return {{"error", "no inputBox"}};
}

QJsonObject listState() {
    auto* list = qobject_cast<QListWidget*>(named("phraseList"));
    if (!list) return {{"error", "no phraseList"}};
    QJsonArray items;
    QJsonArray selected;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        QJsonObject entry{{"text", item->text()}};
        const QRect inside = list->visualItemRect(item);
        if (list->isVisible() && inside.intersects(list->viewport()->rect())) {
            entry["rect"] = globalRect(list->viewport(), inside);
        }
        items.append(entry);
        if (item->isSelected()) selected.append(row);
    }
    return {{"items", items},
            {"current", list->currentRow()},
            {"selected", selected},
            {"focused", list->hasFocus()}};
}

QJsonObject menusState() {
    QWidget* window = mainWindow();
    auto* main = qobject_cast<QMainWindow*>(window);
    QMenuBar* bar = main ? main->menuBar() : (window ? window->findChild<QMenuBar*>() : nullptr);
    if (!bar) return {{"error", "no menu bar"}};
    QJsonArray menus;
    for (QAction* action : bar->actions()) menus.append(actionJson(action, bar));
    QJsonObject state{{"menus", menus}};
    if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        state["openMenu"] = open->objectName();
        state["openMenuTitle"] = open->title();
        if (QAction* active = open->activeAction()) state["activeItem"] = active->objectName();
    }
    return state;
}

QList<QMessageBox*> visibleBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            boxes.append(box);
        }
    }
    return boxes;
}

QJsonObject boxesState() {
    QJsonArray boxes;
    for (QMessageBox* box : visibleBoxes()) {
        QJsonArray buttons;
        for (QAbstractButton* button : box->buttons()) {
            buttons.append(QJsonObject{{"text", button->text()},
                                       {"role", int(box->buttonRole(button))},
                                       {"default", button == box->defaultButton()},
                                       {"rect", globalRect(button)}});
        }
        boxes.append(QJsonObject{{"title", box->windowTitle()},
                                 {"text", box->text()},
                                 {"informative", box->informativeText()},
                                 {"icon", int(box->icon())},
                                 {"modal", box->isModal()},
                                 {"active", box->isActiveWindow()},
                                 {"rect", globalRect(box)},
                                 {"winId", QString::number(box->internalWinId())},
                                 {"buttons", buttons}});
    }
    return {{"boxes", boxes}};
}

// Clicks a button of the first visible message box, later, so the answer goes out first: the
// click may end a nested event loop and with it the program.
QJsonObject pressBoxButton(const QJsonObject& request) {
    const QList<QMessageBox*> boxes = visibleBoxes();
    if (boxes.isEmpty()) return {{"error", "no message box"}};
    const QList<QAbstractButton*> buttons = boxes.first()->buttons();
    const int index = request.value("index").toInt(0);
    if (index < 0 || index >= buttons.size()) return {{"error", "no such button"}};
    QPointer<QAbstractButton> button = buttons[index];
    QTimer::singleShot(0, [button] {
        if (button) button->click();
    });
    return {{"ok", true}, {"text", button->text()}};
}

// What an input method does when the user picks characters: one commit to the focused widget.
QJsonObject commitText(const QJsonObject& request) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return {{"error", "no widget has the focus"}};
    QInputMethodEvent event;
    event.setCommitString(request.value("text").toString());
    QCoreApplication::sendEvent(target, &event);
    return {{"ok", true}, {"target", widgetRef(target)}};
}

// Every top-level widget, shown or not: what the program has made of windows.
QJsonObject topLevelsState() {
    QJsonArray windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        windows.append(
            QJsonObject{{"name", widget->objectName()},
                        {"class", QString::fromLatin1(widget->metaObject()->className())},
                        {"visible", widget->isVisible()},
                        {"title", widget->windowTitle()},
                        {"winId", QString::number(widget->internalWinId())}});
    }
    return {{"windows", windows}};
}

QJsonObject pingState() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return {{"ok", true},
            {"pid", QCoreApplication::applicationPid()},
            {"qt", QString::fromLatin1(qVersion())},
            {"platform", QGuiApplication::platformName()},
            {"ratio", screen ? screen->devicePixelRatio() : 1.0},
            {"logicalDpi", screen ? screen->logicalDotsPerInch() : 0.0}};
}

QJsonObject answer(const QJsonObject& request) {
    static const std::map<QString, std::function<QJsonObject(const QJsonObject&)>> handlers{
        {"ping", [](const QJsonObject&) { return pingState(); }},
        {"window", [](const QJsonObject&) { return windowState(); }},
        {"widgets", [](const QJsonObject&) { return widgetsState(); }},
        {"toplevels", [](const QJsonObject&) { return topLevelsState(); }},
        {"input", [](const QJsonObject&) { return inputState(); }},
        {"list", [](const QJsonObject&) { return listState(); }},
        {"menus", [](const QJsonObject&) { return menusState(); }},
        {"boxes", [](const QJsonObject&) { return boxesState(); }},
        {"press", pressBoxButton},
        {"commit", commitText},
    };
    const auto handler = handlers.find(request.value("cmd").toString());
    if (handler == handlers.end()) return {{"error", "unknown command"}};
    return handler->second(request);
}

class Probe : public QObject {
  public:
    explicit Probe(const QString& path) : QObject(qApp) {
        QLocalServer::removeServer(path);
        connect(&server_, &QLocalServer::newConnection, this, &Probe::accept);
        if (!server_.listen(path)) {
            qWarning("kvprobe: cannot listen on %s: %s", qPrintable(path),
                     qPrintable(server_.errorString()));
        }
    }

  private:
    void accept() {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [socket] { serve(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    static void serve(QLocalSocket* socket) {
        while (socket->canReadLine()) {
            const QJsonDocument request = QJsonDocument::fromJson(socket->readLine());
            const QJsonObject reply = request.isObject()
                                          ? answer(request.object())
                                          : QJsonObject{{"error", "a request is one JSON object"}};
            socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
            socket->flush();
        }
    }

    QLocalServer server_;
};

void startProbe() {
    const QString path = qEnvironmentVariable(kSocketVariable);
    if (path.isEmpty()) return;
    // Once the event loop runs, so the program's own start-up is not delayed or reordered.
    QTimer::singleShot(0, qApp, [path] { new Probe(path); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
