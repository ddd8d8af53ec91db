#pragma once

// The help pages lie beside the program; they and the maker's addresses are handed to
// the desktop, which opens them in the user's default programs.

#include <cstdint>
#include <string>

#include <QString>

#include "ui/UserInterface.h"

namespace nachtwache {

// Opens the first help page found beside the program, or says that there is none.
void ShowHelp(UserInterface &ui, const std::string &programFolder);
void ShowHelp(UserInterface &ui);

// The first of index.htm, index.html, hilfe.htm, hilfe.html, then the same in hilfe/,
// that is a regular file in the folder; empty when there is none.
std::string FindHelpFile(const std::string &programFolder);
std::string FindHelpFile();

// A show value of 0 stands for ShowNormal.
void OpenWithShell(UserInterface &ui, const QString &target, std::int16_t show);
void OpenMakerSite(UserInterface &ui);

}  // namespace nachtwache
