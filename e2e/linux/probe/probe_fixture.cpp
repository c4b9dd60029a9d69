// A small Qt window with the object names of the program's window, for the harness's own tests:
// the probe and the X helpers are checked against it before they are trusted with the program.
//
//     probe_fixture [TITLE]
//
// Ctrl+B asks a Yes/No question and puts the answer into the input box; Ctrl+Q ends.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(keys);
    return action;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName("mainWindow");
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : "probe fixture");

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* list = new QListWidget;
    list->setObjectName("phraseList");
    list->addItems({"1.gg", "2.大家好"});
    auto* input = new QPlainTextEdit(QString::fromUtf8("大家好！"));
    input->setObjectName("inputBox");
    layout->addWidget(list);
    layout->addWidget(input);
    window.setCentralWidget(central);

    QMenu* menu = window.menuBar()->addMenu("菜单(&M)");
    menu->menuAction()->setObjectName("WindowMenu");
    menu->setObjectName("WindowMenu");
    QAction* onTop = addItem(menu, "KeepOnTop", "窗口置于顶层", Qt::Key_F5);
    onTop->setCheckable(true);
    onTop->setChecked(true);
    QAction* ask = addItem(menu, "Ask", "提问", QKeySequence("Ctrl+B"));
    QAction* quit = addItem(menu, "Exit", "退出&1", QKeySequence("Ctrl+Q"));
    QObject::connect(quit, &QAction::triggered, &app, &QApplication::quit);
    QObject::connect(ask, &QAction::triggered, &window, [&] {
        const auto answer = QMessageBox::question(&window, "probe fixture", "发送到这个窗口？");
        input->setPlainText(answer == QMessageBox::Yes ? "yes" : "no");
    });

    window.resize(400, 300);
    window.move(300, 200);
    window.show();
    return app.exec();
}
