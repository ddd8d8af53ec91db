#pragma once

// The help pages lie beside the program; they and the maker's addresses are handed to
// the desktop, which opens them in the user's default programs.

#include <string>

#include <QString>

#include "routines/Desktop.h"
#include "routines/UiLanguage.h"

namespace nachtwache {

// Opens the first help page found beside the program for the language, or says that
// there is none. Without a language, the program's.
void ShowHelp(Desktop &desktop, const std::string &programFolder, UiLanguage language);
void ShowHelp(Desktop &desktop, const std::string &programFolder);
void ShowHelp(Desktop &desktop);

// German: the first of index.htm, index.html, hilfe.htm, hilfe.html, then the same in
// hilfe/, that is a regular file in the folder. English: the first of index.htm,
// index.html, help.htm, help.html in help/, then the German ones. Empty when there is none.
// Without a language, the program's.
std::string FindHelpFile(const std::string &programFolder, UiLanguage language);
std::string FindHelpFile(const std::string &programFolder);
std::string FindHelpFile();

void OpenWithShell(Desktop &desktop, const QString &target, ShowWish show = ShowWish::Normal);
void OpenMakerSite(Desktop &desktop);

}  // namespace nachtwache
