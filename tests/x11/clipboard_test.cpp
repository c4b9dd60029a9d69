// The clipboard is the CLIPBOARD selection, and the program is its owner: another program
// (the game) pastes from it, also while a send waits.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include "platform/utf8.h"
#include "test_program.h"

namespace kvchat::test {
namespace {

class Clipboard : public ::testing::Test {
  protected:
    // What another X client gets when it asks for the CLIPBOARD selection as text, read while
    // the program waits as a send does between its keys.
    QByteArray pastedByAnotherProgram(const char* target = "UTF8_STRING") {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-t"),
                                              QString::fromLatin1(target)});
        for (int waited = 0; waited < 5000 && xclip.state() != QProcess::NotRunning; waited += 50) {
            desktop.sleepMs(50);  // the send's wait: still serving the selection
        }
        EXPECT_EQ(xclip.state(), QProcess::NotRunning) << "the paste was never answered";
        return xclip.readAllStandardOutput();
    }

    x11::X11Desktop& desktop = program().desktop;
};

TEST_F(Clipboard, TheTextIsServedToAnotherProgramDuringTheSendsWaits) {
    const std::u16string texts[] = {u"hello", u"大家好，一起来玩吧！", u"a\r\nb",
                                    std::u16string(100000, u'字')};
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(text.size());
        ASSERT_TRUE(desktop.clearClipboard());
        ASSERT_TRUE(desktop.setClipboardText(text));
        const QByteArray pasted = pastedByAnotherProgram();
        EXPECT_EQ(pasted.toStdString(), utf16ToUtf8(text));
    }
}

TEST_F(Clipboard, TheProgramStaysTheOwnerAfterTheSend) {
    ASSERT_TRUE(desktop.setClipboardText(u"留在剪贴板上"));
    desktop.sleepMs(200);
    EXPECT_EQ(pastedByAnotherProgram().toStdString(), utf16ToUtf8(u"留在剪贴板上"));
    EXPECT_EQ(pastedByAnotherProgram().toStdString(), utf16ToUtf8(u"留在剪贴板上"))
        << "a second paste gets the same text";
}

TEST_F(Clipboard, TheTextTakesOverFromAnotherOwner) {
    QProcess other;
    other.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("printf 'old' | xclip -i -selection clipboard -loops 1")});
    desktop.sleepMs(300);  // xclip owns the selection now
    ASSERT_TRUE(desktop.setClipboardText(u"new"));
    EXPECT_EQ(pastedByAnotherProgram().toStdString(), "new");
    other.kill();
    other.waitForFinished();
}

}  // namespace
}  // namespace kvchat::test
