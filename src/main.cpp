#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QLocale>

#include "AppVersion.h"
#include "crypt/Sodium.h"
#include "forms/Form1.h"
#include "io/ProcessStart.h"
#include "routines/UiLanguage.h"
#include "routines/VersionRoutines.h"
#include "routines/VisibleText.h"
#include "ui/FileRun.h"
#include "ui/QtDesktop.h"
#include "ui/StartArguments.h"

namespace {

constexpr int FailedStatus = 1;
constexpr char MessageContext[] = "Start";
constexpr char NoDisplayMessage[] = QT_TRANSLATE_NOOP(
    "Start",
    "Nachtwache: Es wurde keine grafische Oberfläche gefunden (weder DISPLAY noch "
    "WAYLAND_DISPLAY ist gesetzt, oder die Anzeige ist nicht erreichbar).\n"
    "Nachtwache fragt das Passwort in einem Fenster ab und muss daher auf einem "
    "grafischen Desktop gestartet werden.\n"
    "Im Terminal, etwa über SSH, ver- und entschlüsselt nachtwache-cli dieselben Dateien "
    "(siehe \"man nachtwache-cli\").\n");

constexpr char NoLibsodiumMessage[] =
    QT_TRANSLATE_NOOP("Start", "Nachtwache: Die Bibliothek libsodium lässt sich nicht starten.\n");

constexpr char NoSeatMessage[] = QT_TRANSLATE_NOOP(
    "Start",
    "Nachtwache: Die Wayland-Sitzung (WAYLAND_DISPLAY) bietet weder Tastatur noch Maus an "
    "(keinen \"Seat\"), so dass niemand das Passwort eingeben könnte.\n"
    "Im Terminal ver- und entschlüsselt nachtwache-cli dieselben Dateien "
    "(siehe \"man nachtwache-cli\").\n");

constexpr char UsageText[] = QT_TRANSLATE_NOOP(
    "Start",
    "Aufruf: nachtwache [DATEI]\n"
    "        nachtwache --convert DATEI\n"
    "        nachtwache --test DATEI\n"
    "        nachtwache --help | --version\n"
    "\n"
    "Ohne DATEI öffnet Nachtwache sein Fenster, in dem die Art neuer Container\n"
    "gewählt wird. Mit DATEI verschlüsselt es diese eine Datei, oder es entschlüsselt\n"
    "sie, wenn sie ein Container ist; das Passwort wird in einem Fenster abgefragt.\n"
    "\n"
    "  --convert DATEI  den Container DATEI in einen starken Container (Argon2id)\n"
    "                   umwandeln, der seinen Platz einnimmt: erst das bisherige\n"
    "                   Passwort, dann zweimal das neue\n"
    "  --test DATEI     den Container DATEI mit seinem Passwort ganz lesen, ohne\n"
    "                   etwas zu schreiben, und das Ergebnis zeigen\n"
    "  --help           diese Hilfe zeigen\n"
    "  --version        die Version zeigen\n"
    "\n"
    "Eine Datei namens --help oder --version im Arbeitsordner wird bearbeitet wie\n"
    "jede andere.\n"
    "Rückgabewert: 0 erledigt, 1 abgelehnt oder fehlgeschlagen, 2 abgebrochen.\n"
    "Ohne grafische Oberfläche: nachtwache-cli. Mehr in: man nachtwache\n");

// Loaded before Qt starts, for the messages of a start that fails before or inside it.
const nachtwache::ProgramTranslations *StartTranslations = nullptr;

std::string StartText(const char *source) {
    return StartTranslations->text(MessageContext, source).toStdString();
}

bool IsSet(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt aborts when it cannot reach a display; say so in plain words instead.
bool DisplayConfigured() {
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    const std::string requested = platform != nullptr ? platform : "";
    const bool needsDisplay =
        requested.empty() || requested.starts_with("xcb") || requested.starts_with("wayland");
    return !needsDisplay || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

// Qt's messages may quote a name from the environment or the file system; on one line,
// whatever it holds.
enum class SeatProbe { Seat, NoSeat, Unknown };

// Asks the Wayland compositor for its globals in its own wire protocol, before Qt connects:
// Qt 6.4's Wayland input context reads the keyboard of the first seat without looking
// whether there is one, and crashes when a compositor (weston's headless backend) has
// none. Anything unexpected leaves the choice to Qt.
SeatProbe ProbeWaylandSeat() {
    const std::string display = std::getenv("WAYLAND_DISPLAY");
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsSet("WAYLAND_SOCKET") || (display.front() != '/' && runtime == nullptr)) {
        return SeatProbe::Unknown;
    }
    const std::string path =
        display.front() == '/' ? display : std::string(runtime) + '/' + display;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return SeatProbe::Unknown;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) {
        return SeatProbe::Unknown;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{connection};
    if (::connect(connection, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        return SeatProbe::Unknown;
    }
    // wl_display (object 1): get_registry (opcode 1) as object 2, then sync (opcode 0) as
    // object 3, whose "done" follows the last global.
    constexpr std::uint32_t Requests[] = {1, (12u << 16) | 1, 2, 1, (12u << 16) | 0, 3};
    if (::send(connection, Requests, sizeof Requests, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sizeof Requests)) {
        return SeatProbe::Unknown;
    }
    std::vector<std::uint8_t> received;
    bool seat = false;
    for (;;) {
        while (received.size() >= 8) {
            std::uint32_t header[2];
            std::memcpy(header, received.data(), sizeof header);
            const std::uint32_t size = header[1] >> 16;
            const std::uint32_t opcode = header[1] & 0xFFFF;
            if (size < 8 || size % 4 != 0) {
                return SeatProbe::Unknown;
            }
            if (received.size() < size) {
                break;
            }
            if (header[0] == 3) {
                return seat ? SeatProbe::Seat : SeatProbe::NoSeat;
            }
            // wl_registry.global: name, interface (length with NUL, then the bytes), version.
            if (header[0] == 2 && opcode == 0 && size >= 16) {
                std::uint32_t length = 0;
                std::memcpy(&length, received.data() + 12, sizeof length);
                if (length > 0 && 16 + length <= size) {
                    const std::string_view interface(
                        reinterpret_cast<const char *>(received.data() + 16), length - 1);
                    seat = seat || interface == "wl_seat";
                }
            } else if (header[0] == 1 && opcode == 0) {
                return SeatProbe::Unknown;  // a protocol error
            }
            received.erase(received.begin(), received.begin() + size);
        }
        pollfd watched{connection, POLLIN, 0};
        constexpr int PatienceMilliseconds = 2000;
        std::uint8_t buffer[4096];
        const ssize_t count = ::poll(&watched, 1, PatienceMilliseconds) == 1
                                  ? ::recv(connection, buffer, sizeof buffer, 0)
                                  : -1;
        if (count <= 0) {
            return SeatProbe::Unknown;
        }
        received.insert(received.end(), buffer, buffer + count);
    }
}

// Where Qt would take Wayland and the compositor has no seat: X where there is one
// (Xwayland has its own), otherwise a plain word and no window nobody could use.
bool ChooseSeatedPlatform() {
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    const std::string requested = platform != nullptr ? platform : "";
    const bool mayTakeWayland = requested.empty() || requested.starts_with("wayland");
    if (!mayTakeWayland || !IsSet("WAYLAND_DISPLAY") || ProbeWaylandSeat() != SeatProbe::NoSeat) {
        return true;
    }
    if (requested.empty() && IsSet("DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }
    return false;
}

void ExitOnFatalMessage(QtMsgType type, const QMessageLogContext &, const QString &message) {
    std::cerr << nachtwache::VisibleName(message.toUtf8()).toUtf8().constData() << '\n';
    if (type == QtFatalMsg) {
        std::cerr << StartText(NoDisplayMessage);
        std::_Exit(FailedStatus);
    }
}

QLocale LocaleOf(nachtwache::UiLanguage language) {
    return language == nachtwache::UiLanguage::German
               ? QLocale(QLocale::German, QLocale::Germany)
               : QLocale(QLocale::English, QLocale::UnitedStates);
}

// A run that a signal stopped has cleaned up after itself; the program then ends by that
// signal, so that a shell loop, make or xargs stop as they do for any program.
void DieByCaughtSignal(int status) {
    constexpr int SignalBase = 128;
    if (status > SignalBase) {
        const int signalNumber = status - SignalBase;
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
}

// Help and version need no display: they are written before Qt starts, and a write that
// fails (a closed standard output, a full disk) fails the start.
int PrintAndExit(const std::string &text) {
    std::cout << text << std::flush;
    return std::cout ? 0 : FailedStatus;
}

std::string VersionLine() {
    return "nachtwache " + std::to_string(nachtwache::AppVersionMajor) + '.' +
           std::to_string(nachtwache::AppVersionMinor) + '.' +
           std::to_string(nachtwache::AppVersionRevision) + '\n';
}

int ShowMainWindow(nachtwache::QtDesktop &ui) {
    nachtwache::ProgramState state;
    nachtwache::Form1 mainWindow(state, ui);
    if (const auto status = mainWindow.load()) {
        return static_cast<int>(*status);
    }
    mainWindow.show();
    return QApplication::exec();
}

int Start(const nachtwache::StartRequest &start) {
    using nachtwache::StartKind;
    nachtwache::QtDesktop ui;
    nachtwache::ExitStatus status = nachtwache::ExitStatus::Done;
    switch (start.kind) {
        case StartKind::FileRun:
            status = nachtwache::RunFile(ui, ui, start.path);
            break;
        case StartKind::Convert:
            status = nachtwache::ConvertFile(ui, start.path);
            break;
        case StartKind::Test:
            status = nachtwache::TestFile(ui, start.path);
            break;
        case StartKind::TooManyFiles:
            return static_cast<int>(nachtwache::FatalOneFileOnly(ui));
        case StartKind::MainWindow:
        case StartKind::Help:
        case StartKind::Version:
            return ShowMainWindow(ui);
    }
    // The notice of what was written stays answerable a while; a run without one ends here.
    ui.stayWhileAnnouncementAnswerable();
    return static_cast<int>(status);
}

}  // namespace

int main(int argc, char **argv) {
    nachtwache::PrepareProcess();
    const nachtwache::UiLanguage language = nachtwache::LanguageOfEnvironment();
    nachtwache::SetProgramLanguage(language);
    nachtwache::ProgramTranslations translations(language, nachtwache::AppFolder());
    StartTranslations = &translations;
    const nachtwache::StartRequest start = nachtwache::ClassifyStart(
        std::vector<std::string>(argv + std::min(argc, 1), argv + argc), nachtwache::NameTaken);
    if (start.kind == nachtwache::StartKind::Help) {
        return PrintAndExit(StartText(UsageText));
    }
    if (start.kind == nachtwache::StartKind::Version) {
        return PrintAndExit(VersionLine());
    }
    if (!nachtwache::crypto::StartLibsodium()) {
        std::cerr << StartText(NoLibsodiumMessage);
        return FailedStatus;
    }
    if (!DisplayConfigured()) {
        std::cerr << StartText(NoDisplayMessage);
        return FailedStatus;
    }
    if (!ChooseSeatedPlatform()) {
        std::cerr << StartText(NoSeatMessage);
        return FailedStatus;
    }
    // A file-size limit must fail the write with EFBIG, not kill the program mid-file.
    std::signal(SIGXFSZ, SIG_IGN);

    const QtMessageHandler defaultHandler = qInstallMessageHandler(ExitOnFatalMessage);
    // The arguments are file names, never options for Qt: a file named "-style" stays a file.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qInstallMessageHandler(defaultHandler);
    QApplication::setApplicationName(QStringLiteral("Nachtwache"));
    QLocale::setDefault(LocaleOf(language));
    translations.install();
    if (!translations.complete()) {
        std::cerr << "nachtwache: "
                  << nachtwache::TranslationFile(nachtwache::AppFolder(), language)
                  << " is missing; the texts follow in German.\n";
    }
    const int status = Start(start);
    DieByCaughtSignal(status);
    return status;
}
