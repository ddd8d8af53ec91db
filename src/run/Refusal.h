#pragma once

// Why the run did not do what it was asked, as a value. Each reason has one sentence in
// one table, which both programs show: the desktop in a message box, the terminal twin on
// one line. The desktop words the refusals of a file that is no file or no container with
// the original's two fatal messages; the twin names the real reason.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include <QString>

namespace nachtwache {

enum class Reason {
    OneFileOnly,  // no name at all, or several
    IsFolder,
    NotRegularFile,  // a FIFO, a device or a socket; fileType says which
    NoSuchFile,
    NoAccess,          // the path cannot be reached: a folder on the way is closed
    Incompatible,      // the original's wording of the next two, for the desktop
    NotContainer,      // no container's magic: a plain file, or too short
    UnknownContainer,  // the magic, but a version or method this version does not read
    NoPlainName,       // the name is the extension alone
    OutputTaken,       // an exact output name that is taken
    CannotRead,
    CannotWrite,
    SourceChanged,
    // Converting: the new container took the old one's name, but the folder could not be
    // synced afterwards, so a crash may still bring the old one back.
    ReplacedUnsynced,
    CipherUnavailable,
    StreamReadFailed,  // the output went to a stream: what it got cannot be taken back
    StreamWriteFailed,
    StreamSourceChanged,
    PasswordNotUtf8,
    // A new password that is the current one of a container whose format gives it away.
    PasswordGivenAway,
    AlreadyEncrypted,  // a renamed container about to be encrypted again
    // The strong container: a wrong password is known for certain, and so is any change.
    WrongPassword,
    Damaged,              // changed, cut or lengthened; never a wrong password
    HostileParameters,    // a key derivation beyond the bounds the program allows
    WeakParameters,       // a key derivation below them
    KeyDerivationFailed,  // no memory for it (memoryMiB): says nothing about the password
    StreamDamaged,        // the same, found while writing to a stream
    Cancelled,            // the user stopped it; nothing to say
    Interrupted,          // a signal stopped it; nothing to say
};

struct Refusal {
    Reason reason = Reason::Cancelled;
    std::string name;             // the file the sentence names
    int errorNumber = 0;          // the system's reason, where there is one
    int signalNumber = 0;         // for Interrupted
    unsigned fileType = 0;        // for NotRegularFile: st_mode's type bits (S_IFIFO, ...)
    std::uint32_t memoryMiB = 0;  // for KeyDerivationFailed: what the key asks
};

// The sentence, with line breaks where the desktop's message box breaks it; empty for
// Cancelled and Interrupted.
[[nodiscard]] QString Sentence(const Refusal &refusal);

// A stored message template of the table: "\n" escapes and %1 (the name), %2 (the reason).
[[nodiscard]] QString SentenceTemplate(Reason reason);

// The system's reason for an error number, in the program's language.
[[nodiscard]] QString SystemReason(int errorNumber);

// The kind of a file that is none, from st_mode's type bits: "FIFO", a device, ...
[[nodiscard]] QString FileKindName(unsigned fileType);

// A file name as it is shown in a sentence.
[[nodiscard]] QString DisplayName(const std::string &path);

// What a step of the run gives: its value, or why not.
template <typename Value>
class [[nodiscard]] Outcome {
public:
    Outcome(Value value) : content_(std::move(value)) {}
    Outcome(Refusal refusal) : content_(std::move(refusal)) {}

    [[nodiscard]] bool ok() const { return std::holds_alternative<Value>(content_); }
    Value &value() { return std::get<Value>(content_); }
    const Value &value() const { return std::get<Value>(content_); }
    [[nodiscard]] const Refusal &refusal() const { return std::get<Refusal>(content_); }

private:
    std::variant<Value, Refusal> content_;
};

}  // namespace nachtwache
