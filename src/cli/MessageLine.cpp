#include "cli/MessageLine.h"

#include <QStringList>

#include "routines/TextRoutines.h"

namespace nachtwache::cli {

namespace {

const QString DesktopOnlyEnding = QStringLiteral("Das Programm wird daher beendet.");

bool EndsSentence(const QString &text) {
    return text.endsWith(u'.') || text.endsWith(u'!') || text.endsWith(u'?') || text.endsWith(u':');
}

}  // namespace

QString OneLine(const QString &message) {
    QStringList paragraphs;
    for (const QString &paragraph : WithLineFeeds(message).split(QStringLiteral("\n\n"))) {
        const QString joined = paragraph.split(u'\n', Qt::SkipEmptyParts).join(u' ');
        if (!joined.isEmpty() && joined != DesktopOnlyEnding) {
            paragraphs << joined;
        }
    }
    QString line;
    for (const QString &paragraph : paragraphs) {
        if (!line.isEmpty()) {
            line += EndsSentence(line) ? QStringLiteral(" ") : QStringLiteral(". ");
        }
        line += paragraph;
    }
    return line;
}

}  // namespace nachtwache::cli
