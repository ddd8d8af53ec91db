#pragma once

// The controlling terminal (/dev/tty), where passwords are typed without echo even when
// standard input and output are files or pipes.

#include <optional>

#include <QString>

#include "cli/SecretLine.h"
#include "io/FileDescriptor.h"

namespace nachtwache::cli {

enum class Answer { Yes, No, Cancelled };

class Terminal {
public:
    // Nothing when the process has no terminal (a service, a cron job, ssh without -t).
    [[nodiscard]] static std::optional<Terminal> Open();

    void write(const QString &text);
    // Shows the prompt and reads a line without echo. Ends early, with the echo back, on
    // interruption.
    [[nodiscard]] SecretLine readHidden(const QString &prompt);
    // Asks with "[j/N]"; anything but "j" or "ja" is no; Ctrl-C or Ctrl-D cancels.
    [[nodiscard]] Answer askYesNo(const QString &question);

private:
    explicit Terminal(FileDescriptor fd) : fd_(std::move(fd)) {}
    FileDescriptor fd_;
};

}  // namespace nachtwache::cli
