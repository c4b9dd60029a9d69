#include "app/qt/single_instance.h"

#include <unistd.h>

#include <QLocalSocket>
#include <QRegularExpression>
#include <cstdio>

namespace kvchat::qt {

namespace {
constexpr int kConnectWaitMs = 1000;
const QByteArray kSecondStart = QByteArrayLiteral("second-start\n");
}  // namespace

QString SingleInstance::socketName(const QString& runtimeFolder, unsigned userId,
                                   const QString& display) {
    QString displayPart = display;
    displayPart.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QString file = QStringLiteral("kvchat-%1-display%2").arg(userId).arg(displayPart);
    // Without a runtime folder Qt puts a plain name in the temporary folder; the user id in it
    // keeps users apart, and the socket's permissions keep others out.
    return runtimeFolder.isEmpty() ? file : runtimeFolder + QLatin1Char('/') + file;
}

SingleInstance::SingleInstance()
    : name_(socketName(qEnvironmentVariable("XDG_RUNTIME_DIR"), ::getuid(),
                       qEnvironmentVariable("DISPLAY"))) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
}

bool SingleInstance::tellRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectWaitMs)) return false;
    socket.write(kSecondStart);
    socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> onSecondStart) {
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this, onSecondStart] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            onSecondStart();
        }
    });
    if (server_.listen(name_)) return true;
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(kConnectWaitMs)) return false;  // another start was quicker
    // A socket left behind by a program that did not end cleanly: nobody answered on it above.
    QLocalServer::removeServer(name_);
    if (server_.listen(name_)) return true;
    std::fprintf(stderr, "kvchat: cannot listen on %s: %s\n", qPrintable(name_),
                 qPrintable(server_.errorString()));
    return false;
}

void SingleInstance::close() {
    server_.close();
}

}  // namespace kvchat::qt
