#pragma once

// The texts of the info dialog: its title, its text block and the two addresses its
// buttons open.

#include <QString>

namespace nachtwache {

QString InfoTitle();
// Paragraphs separated by two carriage returns.
QString InfoText(int currentYear);
// The subject is left unencoded, spaces and parentheses as they are.
QString SupportMailTarget();
// Entirely lower case, the product name included.
QString UpdateTarget();

}  // namespace nachtwache
