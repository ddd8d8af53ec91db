#pragma once

#include <QString>

namespace nachtwache::cli {

// A message made for a window as one line of text: the lines of a paragraph joined by
// blanks, paragraphs as sentences one after the other. The closing "Das Programm wird
// daher beendet." of the desktop program goes: here only that one file is given up.
[[nodiscard]] QString OneLine(const QString &message);

}  // namespace nachtwache::cli
