#pragma once
// One running program per user and X display. A second start tells the running one (which
// comes out to the front) and ends without touching config.txt. The two meet at a local socket
// only the user can open, in $XDG_RUNTIME_DIR where there is one.
#include <QLocalServer>
#include <QString>
#include <functional>

namespace kvchat::qt {

class SingleInstance {
  public:
    SingleInstance();
    // True when another start of the program runs: it has been told, and this one should end.
    bool tellRunningInstance();
    // Becomes the running instance; `onSecondStart` runs for every later start. False when
    // another start got there first (tell it), or, with a line on stderr, when the socket cannot
    // be made (the program runs all the same).
    bool listen(std::function<void()> onSecondStart);
    // Removes the socket (before the program ends without unwinding).
    void close();

    // The socket's name for a user and an X display name (":0", "localhost:10.0").
    static QString socketName(const QString& runtimeFolder, unsigned userId,
                              const QString& display);

  private:
    QString name_;
    QLocalServer server_;
};

}  // namespace kvchat::qt
