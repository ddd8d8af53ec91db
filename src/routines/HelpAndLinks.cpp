#include "routines/HelpAndLinks.h"

#include <QFile>

#include "routines/FileRoutines.h"
#include "routines/ProductInfo.h"
#include "routines/VersionRoutines.h"

namespace nachtwache {

namespace {

const QString NoHelpMessage =
    QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ...");

}  // namespace

void ShowHelp(Desktop &desktop) {
    ShowHelp(desktop, AppFolder());
}

void ShowHelp(Desktop &desktop, const std::string &programFolder) {
    const std::string path = FindHelpFile(programFolder);
    if (path.empty()) {
        desktop.showMessage(NoHelpMessage, MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    OpenWithShell(desktop, QFile::decodeName(QByteArray::fromStdString(path)));
}

std::string FindHelpFile(const std::string &programFolder) {
    for (const char *subfolder : {"", "hilfe/"}) {
        for (const char *stem : {"index", "hilfe"}) {
            for (const char *extension : {".htm", ".html"}) {
                const std::string candidate = programFolder + subfolder + stem + extension;
                if (FileExists(candidate)) {
                    return candidate;
                }
            }
        }
    }
    return {};
}

std::string FindHelpFile() {
    return FindHelpFile(AppFolder());
}

void OpenWithShell(Desktop &desktop, const QString &target, ShowWish show) {
    desktop.openWithShell(target, show);
}

void OpenMakerSite(Desktop &desktop) {
    OpenWithShell(desktop, QString::fromLatin1(MakerWebHost), ShowWish::Maximized);
}

}  // namespace nachtwache
