#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "forms/Form1.h"
#include "ui/QtUserInterface.h"

namespace {

constexpr int FailedStatus = 1;
constexpr char NoDisplayMessage[] =
    "Nachtwache: Es wurde keine grafische Oberfläche gefunden (weder DISPLAY noch "
    "WAYLAND_DISPLAY ist gesetzt, oder die Anzeige ist nicht erreichbar).\n"
    "Nachtwache fragt das Passwort in einem Fenster ab und muss daher auf einem "
    "grafischen Desktop gestartet werden.\n";

std::string JoinedArguments(int argc, char **argv) {
    std::string commandLine;
    for (int index = 1; index < argc; ++index) {
        commandLine += (index > 1 ? " " : "") + std::string(argv[index]);
    }
    return commandLine;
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

void ExitOnFatalMessage(QtMsgType type, const QMessageLogContext &, const QString &message) {
    std::cerr << message.toLocal8Bit().constData() << '\n';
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

}  // namespace

int main(int argc, char **argv) {
    // The arguments are the file's path, never options for Qt.
    const std::string commandLine = JoinedArguments(argc, argv);
    if (!DisplayConfigured()) {
        std::cerr << NoDisplayMessage;
        return FailedStatus;
    }
    // A file-size limit must fail the write with EFBIG, not kill the program mid-file.
    std::signal(SIGXFSZ, SIG_IGN);

    const QtMessageHandler defaultHandler = qInstallMessageHandler(ExitOnFatalMessage);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qInstallMessageHandler(defaultHandler);
    QApplication::setApplicationName(QStringLiteral("Nachtwache"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InstallGermanTranslations(app);

    nachtwache::QtUserInterface ui(commandLine);
    nachtwache::ProgramState state;
    nachtwache::Form1 mainWindow(state, ui);
    if (const auto status = mainWindow.load()) {
        return static_cast<int>(*status);
    }
    mainWindow.show();
    return app.exec();
}
