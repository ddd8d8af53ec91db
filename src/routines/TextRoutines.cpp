/*
 * Turns stored message templates into display text by filling placeholders first and expanding
 * escapes second, so a backslash sequence inside an argument is expanded as well. WithLineFeeds is
 * a separate step for texts that break lines with lone carriage returns.
 */
#include "routines/TextRoutines.h"

namespace nachtwache {

namespace {

constexpr int PlaceholderCount = 10;

// Matches case-insensitively, so "t" and "T" both give a tab. Any other character comes back as
// itself, so "\\\\" gives one backslash.
QChar EscapedCharacter(QChar character) {
    switch (character.toUpper().unicode()) {
        case u'T':
            return u'\t';
        case u'N':
            return u'\r';
        case u'L':
            return u'\n';
        case u'H':
            return u'"';
        default:
            return character;
    }
}

}  // namespace

QString ExpandMessage(const QString &messageTemplate, const QStringList &arguments) {
    return ExpandEscapes(FillPlaceholders(messageTemplate, arguments));
}

QString FillPlaceholders(const QString &messageTemplate, const QStringList &arguments) {
    QString text = messageTemplate;
    // Because %1 is replaced before %10, a template's %10 is first taken as %1 followed by 0. With
    // arguments {"a"}, "%10" becomes "a0" and pass ten never sees it.
    for (int number = 1; number <= PlaceholderCount; ++number) {
        const QString argument = number <= arguments.size() ? arguments[number - 1] : QString();
        text.replace(QLatin1Char('%') + QString::number(number), argument);
    }
    return text;
}

QString ExpandEscapes(const QString &text) {
    QString result;
    result.reserve(text.size());
    // A backslash sets this flag, and the next character is consumed as the escape. A backslash at
    // the end therefore adds nothing.
    bool pending = false;
    for (const QChar character : text) {
        if (pending) {
            result += EscapedCharacter(character);
            pending = false;
        } else if (character == u'\\') {
            pending = true;
        } else {
            result += character;
        }
    }
    return result;
}

QString WithLineFeeds(QString text) {
    // Pairs are replaced first, so "\r\n" yields one line feed rather than two.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

}  // namespace nachtwache
