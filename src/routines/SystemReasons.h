#pragma once

// Why the system refused, in the program's own words: the C library's texts follow the
// locale, which on a server or in a script is often C, and would be English there while
// the program speaks German.

#include <QString>

namespace nachtwache {

// The reason for errno value errorNumber, e.g. "Keine Berechtigung" for EACCES;
// "Systemfehler N" for the numbers without a text of their own.
[[nodiscard]] QString GermanSystemReason(int errorNumber);

// The same in the program's language.
[[nodiscard]] QString SystemReasonText(int errorNumber);

}  // namespace nachtwache
