#include "routines/HelpAndLinks.h"

#include <QFile>

#include "routines/FileRoutines.h"
#include "routines/ProductInfo.h"
#include "routines/TextRoutines.h"
#include "routines/VersionRoutines.h"

namespace nachtwache {

namespace {

const QString NoHelpMessage =
    QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ...");

}  // namespace

void ShowHelp(UserInterface &ui) {
    ShowHelp(ui, AppFolder());
}

void ShowHelp(UserInterface &ui, const std::string &programFolder) {
    const std::string path = FindHelpFile(programFolder);
    if (path.empty()) {
        ui.showMessage(NoHelpMessage, MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    OpenWithShell(ui, QFile::decodeName(QByteArray::fromStdString(path)), 0);
}

std::string FindHelpFile(const std::string &programFolder) {
    for (const std::int16_t inSubfolder : {0, 1}) {
        for (const std::int16_t namedHilfe : {0, 1}) {
            for (const std::int16_t withL : {0, 1}) {
                const std::string candidate =
                    programFolder + ChooseByFlag<std::string>("hilfe/", inSubfolder, "") +
                    ChooseByFlag<std::string>("hilfe", namedHilfe, "index") + ".htm" +
                    ChooseByFlag<std::string>("l", withL, "");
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

void OpenWithShell(UserInterface &ui, const QString &target, std::int16_t show) {
    ui.openWithShell(target, show == 0 ? ShowNormal : show);
}

void OpenMakerSite(UserInterface &ui) {
    OpenWithShell(ui, QString::fromLatin1(MakerWebHost), ShowMaximized);
}

}  // namespace nachtwache
