#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "forms/Form1.h"
#include "io/ProcessStart.h"
#include "routines/VisibleText.h"
#include "ui/FileRun.h"
#include "ui/QtDesktop.h"

namespace {

constexpr int FailedStatus = 1;
constexpr char NoDisplayMessage[] =
    "Nachtwache: Es wurde keine grafische Oberfläche gefunden (weder DISPLAY noch "
    "WAYLAND_DISPLAY ist gesetzt, oder die Anzeige ist nicht erreichbar).\n"
    "Nachtwache fragt das Passwort in einem Fenster ab und muss daher auf einem "
    "grafischen Desktop gestartet werden.\n"
    "Im Terminal, etwa über SSH, ver- und entschlüsselt nachtwache-cli dieselben Dateien "
    "(siehe \"man nachtwache-cli\").\n";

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
void ExitOnFatalMessage(QtMsgType type, const QMessageLogContext &, const QString &message) {
    std::cerr << nachtwache::VisibleName(message.toUtf8()).toUtf8().constData() << '\n';
    if (type == QtFatalMsg) {
        std::cerr << NoDisplayMessage;
        std::_Exit(FailedStatus);
    }
}

void InstallGermanTranslations(QApplication &app) {
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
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

// No file, one file, or more than the program takes.
enum class StartKind { MainWindow, FileRun, TooManyFiles };

StartKind KindOfStart(int argc, char **argv) {
    if (argc <= 1 || (argc == 2 && argv[1][0] == '\0')) {
        return StartKind::MainWindow;
    }
    return argc == 2 ? StartKind::FileRun : StartKind::TooManyFiles;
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

int Start(StartKind kind, const char *path) {
    nachtwache::QtDesktop ui;
    switch (kind) {
        case StartKind::FileRun:
            return static_cast<int>(nachtwache::RunFile(ui, ui, path));
        case StartKind::TooManyFiles:
            return static_cast<int>(nachtwache::FatalOneFileOnly(ui));
        case StartKind::MainWindow:
            break;
    }
    return ShowMainWindow(ui);
}

}  // namespace

int main(int argc, char **argv) {
    nachtwache::PrepareProcess();
    if (!DisplayConfigured()) {
        std::cerr << NoDisplayMessage;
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
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InstallGermanTranslations(app);
    const StartKind kind = KindOfStart(argc, argv);
    const int status = Start(kind, kind == StartKind::FileRun ? argv[1] : nullptr);
    DieByCaughtSignal(status);
    return status;
}
