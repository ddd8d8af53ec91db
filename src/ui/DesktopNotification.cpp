/*
 * Shows the notice of a written file over the session bus and, when the service offers actions,
 * keeps the process listening for its one action. announce asks for the service's capabilities,
 * builds the notice to suit them, connects the ActionInvoked and NotificationClosed signals and
 * keeps the returned id. stayAnswerable then runs a local event loop until an answer, the
 * service's departure, a stop signal or the time limit ends it. The slots set answered_ and quit
 * that loop through waiting_, so a notice still unanswered at the end is closed on the way out.
 * SignalsEndTheStay turns SIGINT, SIGTERM and SIGHUP into a pipe byte that the loop watches, for
 * the stay's duration only.
 */
#include "ui/DesktopNotification.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include "run/Interruption.h"
#include "ui/WrittenNotice.h"

namespace nachtwache {

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString ShowInFolderKey = QStringLiteral("show-in-folder");

// The first call may have to start the service; none may hold the program up for long.
constexpr int FirstCallMilliseconds = 2000;
constexpr int CallMilliseconds = 1000;
// A file manager started by the call takes longer; nobody waits for it but this process.
constexpr int FileManagerMilliseconds = 5000;

QDBusMessage CallNotifications(const QString &method, const QVariantList &arguments,
                               int timeoutMilliseconds) {
    QDBusMessage message = QDBusMessage::createMethodCall(NotificationService, NotificationPath,
                                                          NotificationService, method);
    message.setArguments(arguments);
    // Blocks for at most the given timeout; a missing service or a timeout comes back as an error
    // message rather than an exception, and Answered then rejects it.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, timeoutMilliseconds);
}

bool Answered(const QDBusMessage &reply) {
    // GetCapabilities and Notify each return a value, so a reply without arguments counts as no
    // reply.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// SIGINT, SIGTERM and SIGHUP end the stay at once while it lasts: their handler only
// writes to a pipe, which the waiting loop watches.
int SignalPipeWriter = -1;

extern "C" void NoteStopSignal(int) {
    // Only a write to the nonblocking pipe: a full pipe drops the byte instead of blocking inside
    // the handler, and a byte already waiting still wakes the loop.
    const char noted = 0;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipeWriter, &noted, 1);
}

class SignalsEndTheStay {
public:
    explicit SignalsEndTheStay(QEventLoop &loop) {
        // When the pipe cannot be made, no handler is installed and the destructor does nothing,
        // so the stay ends only by its other means.
        if (::pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            return;
        }
        SignalPipeWriter = pipe_[1];
        notifier_.emplace(pipe_[0], QSocketNotifier::Read);
        QObject::connect(&*notifier_, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        struct sigaction noting {};
        noting.sa_handler = NoteStopSignal;
        sigemptyset(&noting.sa_mask);
        for (std::size_t i = 0; i < Stopping.size(); ++i) {
            ::sigaction(Stopping[i], &noting, &before_[i]);
        }
    }
    ~SignalsEndTheStay() {
        if (!notifier_) {
            return;
        }
        // The earlier handlers are restored before the pipe is closed, so NoteStopSignal can no
        // longer write to a closed descriptor.
        for (std::size_t i = 0; i < Stopping.size(); ++i) {
            ::sigaction(Stopping[i], &before_[i], nullptr);
        }
        notifier_.reset();
        ::close(pipe_[0]);
        ::close(pipe_[1]);
        SignalPipeWriter = -1;
    }
    SignalsEndTheStay(const SignalsEndTheStay &) = delete;
    SignalsEndTheStay &operator=(const SignalsEndTheStay &) = delete;

private:
    static constexpr std::array<int, 3> Stopping{SIGINT, SIGTERM, SIGHUP};
    std::array<int, 2> pipe_{-1, -1};
    std::optional<QSocketNotifier> notifier_;
    std::array<struct sigaction, 3> before_{};
};

}  // namespace

void DesktopNotification::announce(const std::string &path, RunDirection direction) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // This first NoticeOfWritten call only checks that there is anything to announce before any
    // bus traffic; the notice actually sent is built again once markup support is known.
    if (!bus.isConnected() || !NoticeOfWritten(path, direction, false)) {
        return;
    }
    const QDBusMessage capabilities =
        CallNotifications(QStringLiteral("GetCapabilities"), {}, FirstCallMilliseconds);
    if (!Answered(capabilities)) {
        return;
    }
    const QStringList offered = capabilities.arguments().constFirst().toStringList();
    const std::optional<WrittenNotice> notice =
        NoticeOfWritten(path, direction, offered.contains(QStringLiteral("body-markup")));
    if (!notice) {
        return;
    }
    // Without action support no URI is kept, so stayAnswerable returns at once and no signals are
    // connected.
    uri_ = offered.contains(QStringLiteral("actions")) ? FileUri(path) : std::nullopt;
    QStringList actions;
    if (uri_) {
        actions << ShowInFolderKey << ShowInFolderLabel();
        // Listening before the notice is up, so that no answer can come unheard.
        bus.connect(NotificationService, NotificationPath, NotificationService,
                    QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, const QString &)));
        bus.connect(NotificationService, NotificationPath, NotificationService,
                    QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
    }
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("nachtwache")}};
    // With -1, the notification server decides when the notice expires.
    constexpr int ServersOwnTimeout = -1;
    const QDBusMessage reply =
        CallNotifications(QStringLiteral("Notify"),
                          {QStringLiteral("Nachtwache"), 0u, QStringLiteral("nachtwache"),
                           notice->summary, notice->body, actions, hints, ServersOwnTimeout},
                          CallMilliseconds);
    if (Answered(reply)) {
        // id_ stays 0 when Notify gets no answer, and every later method treats 0 as no notice.
        id_ = reply.arguments().constFirst().toUInt();
    }
}

void DesktopNotification::stayAnswerable(std::chrono::milliseconds longest) {
    if (id_ == 0 || !uri_ || answered_) {
        return;
    }
    // A signal that came while the file was being finished asked the program to end.
    if (PendingInterruption() != 0) {
        close();
        return;
    }
    QEventLoop loop;
    waiting_ = &loop;
    // The timer, the service watcher and the signal pipe each quit the loop; the slots quit it
    // through waiting_.
    QTimer::singleShot(longest, &loop, &QEventLoop::quit);
    QDBusServiceWatcher serviceGone(NotificationService, QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&serviceGone, &QDBusServiceWatcher::serviceUnregistered, &loop,
                     &QEventLoop::quit);
    {
        const SignalsEndTheStay signalsEnd(loop);
        loop.exec();
    }
    waiting_ = nullptr;
    if (!answered_) {
        close();
    }
}

void DesktopNotification::close() const {
    [[maybe_unused]] const QDBusMessage ignored =
        CallNotifications(QStringLiteral("CloseNotification"), {id_}, CallMilliseconds);
}

void DesktopNotification::actionInvoked(uint id, const QString &actionKey) {
    // The service sends these signals for every notice on the bus, so only this notice's id and
    // this action key count.
    if (id != id_ || id_ == 0 || actionKey != ShowInFolderKey) {
        return;
    }
    answered_ = true;
    showInFolder();
    if (waiting_ != nullptr) {
        waiting_->quit();
    }
}

void DesktopNotification::closed(uint id, uint) {
    if (id != id_ || id_ == 0) {
        return;
    }
    // A close for any reason counts as answered, so stayAnswerable sends no CloseNotification
    // afterwards.
    answered_ = true;
    if (waiting_ != nullptr) {
        waiting_->quit();
    }
}

void DesktopNotification::showInFolder() const {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a second string argument, which is left empty here.
    message.setArguments({QStringList{*uri_}, QString()});
    [[maybe_unused]] const QDBusMessage ignored =
        QDBusConnection::sessionBus().call(message, QDBus::Block, FileManagerMilliseconds);
}

}  // namespace nachtwache
