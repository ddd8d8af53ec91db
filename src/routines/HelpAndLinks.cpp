/*
 * Finds a help page beside the program and hands it, or the maker's web host, to a Desktop to
 * open. The overloads without a folder or language fill in the program folder and the program
 * language, then call the three-argument forms. FindHelpFile tries candidate names in a fixed
 * order. ShowHelp shows a message box when none of them is a regular file.
 */
#include "routines/HelpAndLinks.h"

#include <QCoreApplication>
#include <QFile>
#include <initializer_list>

#include "routines/FileRoutines.h"
#include "routines/ProductInfo.h"
#include "routines/VersionRoutines.h"

namespace nachtwache {

namespace {

const char *const NoHelpMessage =
    QT_TRANSLATE_NOOP("HelpAndLinks", "Die Online-Hilfe konnte leider nicht gefunden werden ...");

std::string FirstExisting(const std::string &programFolder,
                          std::initializer_list<const char *> subfolders,
                          std::initializer_list<const char *> stems) {
    for (const char *subfolder : subfolders) {
        for (const char *stem : stems) {
            for (const char *extension : {".htm", ".html"}) {
                // Subfolders are empty or end in "/", and programFolder is joined without a
                // separator. The folder must therefore end in "/" itself for the candidates to lie
                // inside it.
                const std::string candidate = programFolder + subfolder + stem + extension;
                if (FileExists(candidate)) {
                    return candidate;
                }
            }
        }
    }
    return {};
}

}  // namespace

void ShowHelp(Desktop &desktop) {
    ShowHelp(desktop, AppFolder());
}

void ShowHelp(Desktop &desktop, const std::string &programFolder) {
    ShowHelp(desktop, programFolder, ProgramLanguage());
}

void ShowHelp(Desktop &desktop, const std::string &programFolder, UiLanguage language) {
    const std::string path = FindHelpFile(programFolder, language);
    if (path.empty()) {
        desktop.showMessage(QCoreApplication::translate("HelpAndLinks", NoHelpMessage),
                            MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    // The native byte path is decoded with Qt's file-name encoding, the reverse of how Qt encodes
    // names for the file system.
    OpenWithShell(desktop, QFile::decodeName(QByteArray::fromStdString(path)));
}

std::string FindHelpFile(const std::string &programFolder, UiLanguage language) {
    if (language == UiLanguage::English) {
        // A German page is still better than none for someone who reads English.
        if (std::string page = FirstExisting(programFolder, {"help/"}, {"index", "help"});
            !page.empty()) {
            return page;
        }
    }
    return FirstExisting(programFolder, {"", "hilfe/"}, {"index", "hilfe"});
}

std::string FindHelpFile(const std::string &programFolder) {
    return FindHelpFile(programFolder, ProgramLanguage());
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
