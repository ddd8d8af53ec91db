#pragma once

// Message texts are stored with backslash escapes and numbered placeholders %1..%10.

#include <cstdint>

#include <QString>
#include <QStringList>

namespace nachtwache {

// Fills the placeholders (FillPlaceholders), then expands the escapes (ExpandEscapes).
// Missing arguments count as empty texts; arguments beyond the tenth are ignored.
QString ExpandMessage(const QString &messageTemplate, const QStringList &arguments = {});

// Replaces %1, then %2, ... %10, each pass over the result of the one before.
QString FillPlaceholders(const QString &messageTemplate, const QStringList &arguments = {});

// \t tab, \n carriage return, \l line feed, \h double quote (either case); a backslash
// before any other character yields that character; a trailing backslash yields nothing.
QString ExpandEscapes(const QString &text);

// Message texts keep the original's lone carriage returns; Qt breaks lines at "\n".
QString WithLineFeeds(QString text);

template <typename Text>
Text ChooseByFlag(const Text &whenSet, std::int16_t flag, const Text &whenClear) {
    return flag != 0 ? whenSet : whenClear;
}

}  // namespace nachtwache
