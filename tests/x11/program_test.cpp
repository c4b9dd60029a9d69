// The program file itself: without X it says so and ends; a second start hands over to the first.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "app/qt/single_instance.h"
#include "x11_support.h"

namespace kvchat::test {
namespace {

QProcess* startProgram(const QProcessEnvironment& environment) {
    auto* process = new QProcess;
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(KVCHAT_PROGRAM), {});
    return process;
}

TEST(Program, WithoutAnXDisplayItSaysSoAndFails) {
    for (const char* display : {"", ":4099"}) {
        SCOPED_TRACE(display);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        if (*display) environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        std::unique_ptr<QProcess> program(startProgram(environment));
        ASSERT_TRUE(program->waitForFinished(10000));
        EXPECT_EQ(program->exitCode(), 1);
        const QString said = QString::fromUtf8(program->readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("XWayland"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Wayland"))) << said.toStdString();
    }
}

TEST(Program, ASecondStartBringsTheFirstOutAndEnds) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<QProcess> first(startProgram(environment));
    OtherClient client;
    x11::WindowId window = 0;
    // The first one's window, as the window manager has it.
    ASSERT_TRUE(waitUntil(
        [&] {
            window = client.windowOfProcess(first->processId());
            return window != 0;
        },
        10000));
    const Box before = frameBox(client.display(), window);

    std::unique_ptr<QProcess> second(startProgram(environment));
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(waitUntil([&] { return frameBox(client.display(), window).left != before.left; }))
        << "the first one came out of the dock to the front";
    EXPECT_TRUE(waitUntil([&] { return activeWindow(client.display()) == window; }));

    first->terminate();  // log-off: SIGTERM
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitCode(), 0);
}

TEST(SingleInstance, TheSocketIsPerUserAndDisplay) {
    using qt::SingleInstance;
    EXPECT_EQ(
        SingleInstance::socketName(QStringLiteral("/run/user/1000"), 1000, QStringLiteral(":0")),
        QStringLiteral("/run/user/1000/kvchat-1000-display_0"));
    EXPECT_EQ(SingleInstance::socketName(QString(), 0, QStringLiteral("localhost:10.0")),
              QStringLiteral("kvchat-0-displaylocalhost_10.0"));
    EXPECT_EQ(SingleInstance::socketName(QString(), 0, QStringLiteral("../../x y")),
              QStringLiteral("kvchat-0-display.._.._x_y"));
}

}  // namespace
}  // namespace kvchat::test
