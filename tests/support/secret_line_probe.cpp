// Reads one password line as nachtwache-cli does, for the pseudo-terminal tests:
//   secret_line_probe descriptor   the line from standard input (--password-fd 0)
//   secret_line_probe terminal     the line typed at the prompt on /dev/tty
// Says "bereit <pid>" when it waits, and afterwards the line in hex, never as typed.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "cli/SecretLine.h"
#include "cli/Terminal.h"
#include "run/Interruption.h"

int main(int argc, char **argv) {
    using namespace nachtwache;
    using namespace nachtwache::cli;
    if (argc != 2) {
        return 2;
    }
    const InterruptionGuard interruptions;
    SecretLine line;
    if (std::strcmp(argv[1], "terminal") == 0) {
        std::optional<Terminal> terminal = Terminal::Open();
        if (!terminal) {
            return 3;
        }
        terminal->write(QStringLiteral("bereit %1\n").arg(::getpid()));
        line = terminal->readHidden(QStringLiteral("Passwort: "));
    } else {
        std::printf("bereit %d\n", static_cast<int>(::getpid()));
        std::fflush(stdout);
        line = ReadSecretLine(STDIN_FILENO, InterruptionNoted);
    }
    if (line.outcome == LineOutcome::Interrupted) {
        std::printf("abgebrochen\n");
        return 130;
    }
    std::printf("gelesen:");
    for (const std::uint8_t byte : line.bytes.bytes()) {
        std::printf("%02x", byte);
    }
    std::printf(":ende\n");
    return line.outcome == LineOutcome::Line ? 0 : 1;
}
