#pragma once

// One line of a password from a descriptor: a file, a pipe or the terminal.

#include <termios.h>

#include <cstddef>
#include <functional>

#include "crypt/SecretBytes.h"

namespace nachtwache::cli {

enum class LineOutcome {
    Line,          // a line, possibly empty, without its line end
    NothingThere,  // the end came before a single byte
    Interrupted,   // stopped, before a line came
    Failed,        // errorNumber says why
    TooLong,       // more than LongestLine bytes before the line end; the rest is left unread
    TerminalFull,  // a terminal's line as long as it takes: what was typed beyond is lost
};

// A terminal that edits lines itself keeps 4095 bytes of a line and drops what is typed
// beyond them without a word; a line that long may have been cut.
inline constexpr std::size_t LongestTerminalLine = 4095;

// No password is longer; a source without a line end (/dev/zero) ends here, not in memory.
inline constexpr std::size_t LongestLine = 64 * 1024;

struct SecretLine {
    LineOutcome outcome = LineOutcome::Failed;
    SecretBytes bytes;
    int errorNumber = 0;
};

// Reads up to the first line feed, byte by byte so that nothing after it is taken from a
// descriptor that others read on; "\r\n" counts as the line end too, a lone "\r" at the
// very end does not. A leading UTF-8 byte-order mark is left out: editors write it and
// nobody can type it. What is left may be LongestLine bytes long at most. While it waits,
// stopped (if given) is asked a few times a second; the reading ends when it says so, and
// at once, with or without stopped, when a signal the run notes comes (io/Wakeup.h).
// Every buffer it used is wiped. Where fd is a terminal (--password-fd 0 at a prompt, or
// --password-file /dev/tty), its echo is off while the line is typed (HiddenTyping).
[[nodiscard]] SecretLine ReadSecretLine(int fd, const std::function<bool()> &stopped = {});

// The same reading with the terminal left as it is: for answers that may be seen, or where
// the caller holds a HiddenTyping itself.
[[nodiscard]] SecretLine ReadLineAsTyped(int fd, const std::function<bool()> &stopped = {});

// Turns the echo of the terminal fd off for as long as it lives, and back to what it was on
// every way out. Ctrl-Z gives the shell the terminal as it was; on the way back (fg, or any
// SIGCONT) the echo goes off again, before anything more is typed. Nothing happens where fd
// is no terminal. One at a time per process: a second while one lives leaves the signals
// to the first.
class HiddenTyping {
public:
    explicit HiddenTyping(int fd);
    ~HiddenTyping();
    HiddenTyping(const HiddenTyping &) = delete;
    HiddenTyping &operator=(const HiddenTyping &) = delete;

    // Whether the echo was turned off: fd is a terminal that allowed it.
    bool active() const { return active_; }

private:
    int fd_;
    termios original_{};
    bool active_ = false;
    bool ownsSignals_ = false;
};

// The stop for reading at the user's pace: Ctrl-C and the other signals the run notes.
[[nodiscard]] bool InterruptionNoted();

}  // namespace nachtwache::cli
