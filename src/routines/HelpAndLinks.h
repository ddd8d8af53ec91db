#pragma once

// The help pages lie beside the program; they and the maker's addresses are handed to
// the desktop, which opens them in the user's default programs.

#include <string>

#include <QString>

#include "routines/Desktop.h"

namespace nachtwache {

// Opens the first help page found beside the program, or says that there is none.
void ShowHelp(Desktop &desktop, const std::string &programFolder);
void ShowHelp(Desktop &desktop);

// The first of index.htm, index.html, hilfe.htm, hilfe.html, then the same in hilfe/,
// that is a regular file in the folder; empty when there is none.
std::string FindHelpFile(const std::string &programFolder);
std::string FindHelpFile();

void OpenWithShell(Desktop &desktop, const QString &target, ShowWish show = ShowWish::Normal);
void OpenMakerSite(Desktop &desktop);

}  // namespace nachtwache
