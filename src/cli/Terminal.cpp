/*
 * Reads hidden passwords and yes-or-no answers on the process's own terminal, opened apart from
 * standard input and output. askYesNo reads a line as typed and turns its outcome into an Answer;
 * readHidden keeps the echo off while the prompt is shown and the line is read.
 */
#include "cli/Terminal.h"

#include <fcntl.h>

#include <QCoreApplication>
#include <QStringList>

#include "io/DescriptorSink.h"

namespace nachtwache::cli {

namespace {

// The answer is trimmed and lowercased, then matched against the translated list; for example " JA
// " becomes "ja" and is yes, and an empty line is no.
bool IsYes(std::span<const std::uint8_t> typed) {
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(typed.data()),
                                             static_cast<qsizetype>(typed.size()))
                               .trimmed()
                               .toLower();
    // The words for yes, in the language of the question.
    const QStringList yes =
        QCoreApplication::translate("Terminal", "j|ja").split(u'|', Qt::SkipEmptyParts);
    return yes.contains(answer);
}

}  // namespace

std::optional<Terminal> Terminal::Open() {
    // O_NOCTTY keeps the open from making this the controlling terminal; O_CLOEXEC keeps child
    // processes from inheriting it.
    FileDescriptor fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;
    }
    return Terminal(std::move(fd));
}

void Terminal::write(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    [[maybe_unused]] const int error =
        WriteAll(fd_.get(), std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                      static_cast<std::size_t>(bytes.size())));
}

SecretLine Terminal::readHidden(const QString &prompt) {
    SecretLine line;
    {
        // The echo is off only inside this block; the newline below is written after it ends.
        const HiddenTyping hidden(fd_.get());
        write(prompt);
        line = ReadLineAsTyped(fd_.get(), InterruptionNoted);
    }
    // The Enter the user typed was not echoed either.
    write(QStringLiteral("\n"));
    return line;
}

Answer Terminal::askYesNo(const QString &question) {
    write(QCoreApplication::translate("Terminal", "%1 [j/N] ").arg(question));
    const SecretLine typed = ReadLineAsTyped(fd_.get(), InterruptionNoted);
    // Any outcome but a whole line leaves the cursor on the question's line, so a newline is
    // written first; outcomes other than Interrupted or NothingThere count as No.
    if (typed.outcome != LineOutcome::Line) {
        write(QStringLiteral("\n"));
        // Ctrl-D, like Ctrl-C, ends the asking: the call is cancelled, as at the prompt.
        const bool ended =
            typed.outcome == LineOutcome::Interrupted || typed.outcome == LineOutcome::NothingThere;
        return ended ? Answer::Cancelled : Answer::No;
    }
    return IsYes(typed.bytes.bytes()) ? Answer::Yes : Answer::No;
}

}  // namespace nachtwache::cli
