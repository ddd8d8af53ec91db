/*
 * Flattens a window message of several paragraphs into one line for the error stream and drops the
 * desktop program's closing sentence about ending.
 */
#include "cli/MessageLine.h"

#include <QCoreApplication>
#include <QStringList>

#include "routines/TextRoutines.h"

namespace nachtwache::cli {

namespace {

// The desktop program's refusals end it; the twin goes on with the next file.
QString DesktopOnlyEnding() {
    return QCoreApplication::translate("MessageLine", "Das Programm wird daher beendet.");
}

bool EndsSentence(const QString &text) {
    return text.endsWith(u'.') || text.endsWith(u'!') || text.endsWith(u'?') || text.endsWith(u':');
}

}  // namespace

QString OneLine(const QString &message) {
    QStringList paragraphs;
    // Paragraphs are split at blank lines; inside one, empty lines vanish and the rest are joined
    // with blanks.
    for (const QString &paragraph : WithLineFeeds(message).split(QStringLiteral("\n\n"))) {
        const QString joined = paragraph.split(u'\n', Qt::SkipEmptyParts).join(u' ');
        if (!joined.isEmpty() && joined != DesktopOnlyEnding()) {
            paragraphs << joined;
        }
    }
    QString line;
    for (const QString &paragraph : paragraphs) {
        if (!line.isEmpty()) {
            // A period is added only where the text so far has no closing mark: "A\nB\n\nC"
            // becomes "A B. C".
            line += EndsSentence(line) ? QStringLiteral(" ") : QStringLiteral(". ");
        }
        line += paragraph;
    }
    return line;
}

}  // namespace nachtwache::cli
