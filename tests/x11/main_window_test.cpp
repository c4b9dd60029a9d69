// The Qt window as the core sees it (FormView) and as a player uses it: the menus from the one
// table, the key preview, the list and the input box, the close box, the strip and "above".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QWindow>

#include "app/form_design.h"
#include "app/menu_table.h"
#include "app/qt/line_breaks.h"
#include "app/texts.h"
#include "docking/docking.h"
#include "platform/twips.h"
#include "test_program.h"
#include "x11_support.h"

namespace kvchat::test {
namespace {

QString qtText(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setOptionOn(WindowOption::ShowKeyCodes, false);
        window.setOptionOn(WindowOption::ClickFillsInput, true);
        window.setWindowCaption(std::u16string(kWindowCaption));
        ASSERT_TRUE(client.activate(program().windowId()));
    }

    template <typename T>
    T* child(const char* name) {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    // Types keys into the window as the player would (the window has the focus).
    void type(std::initializer_list<const char*> keysyms) {
        for (const char* keysym : keysyms) {
            client.press(keysym);
            client.release(keysym);
        }
        program().desktop.sleepMs(0);
        waitUntil([] { return false; }, 150);
    }

    qt::MainWindow& window = program().window;
    OtherClient client;
};

TEST_F(MainWindow, EveryMenuItemOfTheTableIsThereWithItsNameCaptionShortcutAndMark) {
    for (const MenuItem& item : menuItems()) {
        const QString name = QString::fromLatin1(item.name.data(), item.name.size());
        SCOPED_TRACE(name.toStdString());
        QAction* action = window.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr);
        if (hasChildren(item.id)) {
            ASSERT_NE(window.findChild<QMenu*>(name), nullptr);
            EXPECT_EQ(window.findChild<QMenu*>(name)->menuAction(), action);
        }
        if (item.id != CommandId::KeepOnTop && item.id != CommandId::ClickFillsInput &&
            item.id != CommandId::ShowKeyCodes && quickCommandPosition(item.id) == std::nullopt &&
            historySlotOf(item.id) == std::nullopt) {
            EXPECT_EQ(action->text(), qtText(item.caption));
        }
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText),
                  qtText(shortcutText(item.shortcut)));
        EXPECT_EQ(action->isCheckable(), item.check != CheckMark::NoMark);
    }
}

TEST_F(MainWindow, ControlsCarryTheirNames) {
    EXPECT_EQ(window.objectName(), QStringLiteral("mainWindow"));
    EXPECT_NE(child<QPlainTextEdit>("inputBox"), nullptr);
    EXPECT_NE(child<QListWidget>("phraseList"), nullptr);
    EXPECT_NE(child<QWidget>("edgeStrip"), nullptr);
    EXPECT_NE(child<QLabel>("banner"), nullptr);
    EXPECT_NE(child<QLabel>("background"), nullptr);
}

TEST_F(MainWindow, ACheckMarkFlipsOnceForEachClickAndKeepOnTopFollowsIt) {
    QAction* keepOnTop = child<QAction>("KeepOnTop");
    ASSERT_TRUE(keepOnTop->isChecked());
    ASSERT_TRUE(waitUntil([&] {
        return hasState(client.display(), program().windowId(), "_NET_WM_STATE_ABOVE");
    })) << "start-up put the window above";
    EXPECT_EQ(window.winId(), window.windowHandle()->winId()) << "one native window all along";
    keepOnTop->trigger();
    EXPECT_FALSE(keepOnTop->isChecked());
    EXPECT_TRUE(waitUntil([&] {
        return !hasState(client.display(), program().windowId(), "_NET_WM_STATE_ABOVE");
    })) << "the window manager still keeps the window above";
    keepOnTop->trigger();
    EXPECT_TRUE(keepOnTop->isChecked());
    EXPECT_TRUE(waitUntil(
        [&] { return hasState(client.display(), program().windowId(), "_NET_WM_STATE_ABOVE"); }));

    QAction* clickFills = child<QAction>("ClickFillsInput");
    clickFills->trigger();
    EXPECT_FALSE(window.isOptionOn(WindowOption::ClickFillsInput));
    clickFills->trigger();
    EXPECT_TRUE(window.isOptionOn(WindowOption::ClickFillsInput));
}

TEST_F(MainWindow, TheInputBoxKeepsTheCoresLineBreaks) {
    window.setInputText(u"第一行\r\n第二行");
    EXPECT_EQ(child<QPlainTextEdit>("inputBox")->blockCount(), 2);
    EXPECT_EQ(window.inputText(), u"第一行\r\n第二行");
    window.setInputCaret(window.inputText().size());
    EXPECT_EQ(child<QPlainTextEdit>("inputBox")->textCursor().position(), 7);
    EXPECT_FALSE(child<QPlainTextEdit>("inputBox")->textCursor().hasSelection());
}

TEST_F(MainWindow, NewListItemsLeaveNothingSelectedAndFillNothing) {
    window.setInputText(u"keep");
    window.setPhraseListItems({u"1.a", u"3.b.c"});
    EXPECT_EQ(window.selectedPhraseIndex(), -1);
    EXPECT_EQ(window.selectedPhraseItemText(), u"");
    child<QListWidget>("phraseList")->setFocus();
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(window.inputText(), u"keep") << "the focus arriving selects nothing";

    child<QListWidget>("phraseList")->setCurrentRow(1);  // as a click or an arrow key does
    EXPECT_EQ(window.selectedPhraseIndex(), 1);
    EXPECT_EQ(window.selectedPhraseItemText(), u"3.b.c");
    EXPECT_EQ(window.inputText(), u"b") << "a selection fills the input box";
}

TEST_F(MainWindow, KeysArePreviewedBeforeTheControlGetsThem) {
    auto* input = child<QPlainTextEdit>("inputBox");
    window.setInputText(u"");
    window.focusInputBox();
    window.setOptionOn(WindowOption::ShowKeyCodes, true);
    type({"a"});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("97")) << "the code shows first";
    EXPECT_EQ(window.inputText(), u"a") << "then the input box gets the key";
    type({"Escape"});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("27"));
    EXPECT_EQ(window.inputText(), u"") << "Esc empties the input box";
    type({"Delete"});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("27")) << "Delete types no character";
    window.setOptionOn(WindowOption::ShowKeyCodes, false);
    EXPECT_TRUE(input->hasFocus());
}

TEST_F(MainWindow, TabMovesTheFocusBetweenTheListAndTheInputBox) {
    child<QListWidget>("phraseList")->setFocus();
    type({"Tab"});
    EXPECT_TRUE(child<QPlainTextEdit>("inputBox")->hasFocus());
    type({"Tab"});
    EXPECT_TRUE(child<QListWidget>("phraseList")->hasFocus());
    EXPECT_EQ(window.inputText().find(u'\t'), std::u16string::npos);
}

TEST_F(MainWindow, ShortcutsOfTheMenuWinOverTheInputBox) {
    window.focusInputBox();
    window.setInputText(u"清空我");
    type({"F1"});  // 清空输入栏
    EXPECT_EQ(window.inputText(), u"");
}

TEST_F(MainWindow, TheCloseBoxParksTheWindow) {
    const std::int32_t screen = wholeScreenTwips(program().desktop.screenWidthTwips());
    requestClose(client.display(), program().windowId());
    EXPECT_TRUE(waitUntil([&] {
        return program().desktop.windowLeftTwips() == parkPosition(screen) ||
               std::abs(program().desktop.windowLeftTwips() - parkPosition(screen)) < 15;
    }));
    EXPECT_TRUE(window.isVisible());
    program().placeWholeOnScreen();
}

TEST_F(MainWindow, HandlersRunOneAtATime) {
    std::vector<int> order;
    window.handle([&] {
        order.push_back(1);
        window.handle([&] { order.push_back(3); });  // arrives while the first one waits
        order.push_back(2);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainWindow, WhatArrivesWhileASendWaitsRunsAfterTheSend) {
    // A send waits in X11Desktop::sleepMs, which goes on serving the X server: the hotkey and
    // the player's typing arrive then, and must neither run inside the send nor get lost.
    window.setInputText(u"");
    window.focusInputBox();
    std::vector<std::string> order;
    program().desktop.setHotKeyHandler([&] { window.handle([&] { order.push_back("hotkey"); }); });
    window.handle([&] {
        order.push_back("send starts");
        client.press("Control_L");
        client.press("F1");
        client.release("F1");
        client.release("Control_L");
        client.press("x");
        client.release("x");
        program().desktop.sleepMs(300);
        order.push_back(window.inputText().empty() ? "send ends" : "typed into the send");
    });
    EXPECT_TRUE(waitUntil([&] { return order.size() == 3 && window.inputText() == u"x"; }));
    EXPECT_EQ(order, (std::vector<std::string>{"send starts", "send ends", "hotkey"}));
    program().restoreHotKeyHandler();
}

class MainWindowLayout : public MainWindow {};

TEST_F(MainWindowLayout, ControlsStandAtTheDesignedTwipsInPixels) {
    const int dpi = program().desktop.dpi();
    RecordProperty("dpi", dpi);
    auto pixels = [dpi](const design::Rect& r) {
        return QRect(twipsToPixels(r.left, dpi), twipsToPixels(r.top, dpi),
                     twipsToPixels(r.width, dpi), twipsToPixels(r.height, dpi));
    };
    EXPECT_EQ(child<QPlainTextEdit>("inputBox")->geometry(), pixels(design::kInputBox));
    EXPECT_EQ(child<QListWidget>("phraseList")->geometry(), pixels(design::kPhraseList));
    EXPECT_EQ(child<QWidget>("edgeStrip")->geometry(), pixels(design::kEdgeStrip));
    EXPECT_EQ(child<QLabel>("banner")->geometry(), pixels(design::kBanner));
    EXPECT_EQ(
        child<QWidget>("inputBox")->parentWidget()->size(),
        QSize(twipsToPixels(design::kClientWidth, dpi), twipsToPixels(design::kClientHeight, dpi)));
}

TEST_F(MainWindowLayout, FontsAreACjkFaceAtTheDesignedSize) {
    const int dpi = program().desktop.dpi();
    const QFont input = child<QPlainTextEdit>("inputBox")->font();
    EXPECT_EQ(input.pixelSize(), (1575 * dpi + 3600) / 7200);  // 21 px at 96 dpi, 32 at 144
    EXPECT_EQ(input.weight(), QFont::Bold);
    EXPECT_EQ(child<QListWidget>("phraseList")->font().pixelSize(), 1200 * dpi / 7200);
    const QString face = QFontInfo(input).family();
    EXPECT_TRUE(face.contains(QStringLiteral("WenQuanYi")) || face.contains(QStringLiteral("CJK")))
        << face.toStdString();
}

TEST_F(MainWindowLayout, TheStripDocksUnderThePointer) {
    auto& desktop = program().desktop;
    const std::int32_t screen = wholeScreenTwips(desktop.screenWidthTwips());
    program().placeWholeOnScreen();
    QWidget* strip = child<QWidget>("edgeStrip");
    // Where the strip really is: the window as the window manager placed it, and the strip in it.
    auto pointAtStrip = [&] {
        const QPoint inWindow = strip->mapTo(&window, QPoint(3, strip->height() / 2));
        const QMargins frame = window.windowHandle()->frameMargins();
        const Box box = frameBox(client.display(), program().windowId());
        const QPoint at(box.left + frame.left() + inWindow.x(),
                        box.top + frame.top() + inWindow.y());
        client.movePointer(at.x(), at.y());
        client.movePointer(at.x() + 1, at.y());
    };
    // Until the window manager has moved the window where the program put it.
    auto settled = [&] {
        return frameBox(client.display(), program().windowId()).left * 1440.0 / desktop.dpi() ==
               desktop.windowLeftTwips();
    };
    pointAtStrip();
    EXPECT_TRUE(waitUntil([&] {
        return isRetracted(desktop.windowLeftTwips(), screen) && settled();
    })) << "a popped-out window retracts";
    pointAtStrip();
    EXPECT_TRUE(waitUntil([&] {
        return !isRetracted(desktop.windowLeftTwips(), screen) && settled();
    })) << "a retracted one pops out";
    EXPECT_TRUE(waitUntil([&] { return child<QPlainTextEdit>("inputBox")->hasFocus(); }));
    client.movePointer(10, 10);
    program().placeWholeOnScreen();
}

}  // namespace
}  // namespace kvchat::test
