#pragma once

// The freedesktop notification that names a written file, with one action, "Im Ordner
// zeigen", which asks the file manager (org.freedesktop.FileManager1) to show it. Without
// a session bus or a notification service nothing happens and nothing is said: the file
// is written either way.

#include <chrono>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "run/Module1.h"

class QEventLoop;

namespace nachtwache {

class DesktopNotification : public QObject {
    Q_OBJECT

public:
    // Sends the notice of a file written in that direction, waiting at most a second or
    // two for the service.
    void announce(const std::string &path, RunDirection direction);

    // The action works only while this process listens for it. Once the run is over (its
    // windows gone, its file complete) the program stays, without a window, until the
    // action is invoked, the notice is closed, the service goes away, SIGINT, SIGTERM or
    // SIGHUP come, or `longest` has passed; a notice still up then is closed, so that it
    // offers no button that does nothing. Returns at once when there is no action, and
    // after closing the notice when a signal came during the run. Three minutes: time to
    // read the notice and decide, not a process that outlives the user's interest.
    void stayAnswerable(std::chrono::milliseconds longest = std::chrono::minutes(3));

private slots:
    void actionInvoked(uint id, const QString &actionKey);
    void closed(uint id, uint reason);

private:
    void showInFolder() const;
    void close() const;

    uint id_ = 0;
    std::optional<QString> uri_;
    bool answered_ = false;
    QEventLoop *waiting_ = nullptr;
};

}  // namespace nachtwache
