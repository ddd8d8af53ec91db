#pragma once

// File names as a one-line message can show them: whatever a name holds, it cannot break
// the line, move the cursor, recolour the terminal or hide its own bytes.

#include <string_view>

#include <QByteArray>
#include <QString>

namespace nachtwache {

// The name's bytes as they are where they are valid UTF-8 (umlauts, CJK, emoji), with
// escapes for what would not show as itself: \e \n \t \r, other C0 controls, DEL and the
// C1 controls (U+0080 to U+009F) as \x01, \x7f, \x9b; each byte of invalid UTF-8 as \xff;
// the line and paragraph separators as \u2028 and \u2029; the bidirectional marks,
// embeddings, overrides and isolates (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069)
// as \u202e and so on, since they reorder what follows; a backslash as \\, so that
// every escape can be told from a name that holds the same characters.
[[nodiscard]] QString VisibleName(std::string_view rawName);
[[nodiscard]] QString VisibleName(const QByteArray &rawName);

}  // namespace nachtwache
