#pragma once

// A new file that appears under its final name only when it is complete and on disk.
// It is written unnamed (O_TMPFILE) in the folder it will live in, then linked under the
// first free name; a name that is taken by anything, a dangling link or a folder as much
// as a file, is never followed, replaced or written through. A file that is not
// published, because the process stopped or the writer gave up, leaves nothing behind.
// File systems without unnamed files, and systems without /proc (through which an unnamed
// file gets its name), get a hidden temporary name instead, published without replacing
// anything. Each named temporary is locked (flock) for as long as its writer has it open;
// the program removes only the stale temporaries that it can lock itself.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "io/ByteStreams.h"
#include "io/FileDescriptor.h"

namespace nachtwache {

struct WriteOutcome {
    std::string name;     // the file written, or the name whose creation or writing failed
    int errorNumber = 0;  // 0 on success
    // Replacing: the file took the name, though what failed afterwards (the folder's sync)
    // leaves that unsure after a crash.
    bool replaced = false;
    bool succeeded() const { return errorNumber == 0; }
};

// The name to try after `taken` names were found taken; empty when there is no other.
using NameSequence = std::function<std::optional<std::string>(std::int32_t taken)>;

enum class TemporaryKind { Unnamed, Named };

class OutputFile : public ByteSink {
public:
    // Prepares the file that publish will name `name`. On failure the result is not open
    // and errorNumber holds the reason.
    [[nodiscard]] static OutputFile CreateFor(const std::string &name, int &errorNumber,
                                              TemporaryKind kind = TemporaryKind::Unnamed);

    OutputFile(OutputFile &&other) noexcept = default;
    OutputFile &operator=(OutputFile &&) = delete;
    ~OutputFile() override;

    bool isOpen() const { return file_.valid(); }
    TemporaryKind kind() const {
        return temporaryName_.empty() ? TemporaryKind::Unnamed : TemporaryKind::Named;
    }
    [[nodiscard]] int write(std::span<const std::uint8_t> bytes) override;
    // Sets aside room for the whole content at once: much cheaper than growing the file
    // write by write, and a full disk shows before any work is done. On tmpfs, where it
    // would cost more than it saves, it only checks that the room is free (ENOSPC if
    // not). Where the file system cannot do it, nothing happens; publish trims what was
    // not written.
    [[nodiscard]] int reserve(std::uint64_t bytes);
    // Where reserve only checked the room (tmpfs): allocates the next pages of the first
    // `total` bytes, one step at a time, for a caller with time to spare before the first
    // write (while a key is derived), so that the writes find their pages. True while more
    // remains; false once all is allocated, elsewhere, or when the file system refuses (the
    // writes then allocate as they go). Not while writing.
    [[nodiscard]] bool allocateAheadStep(std::uint64_t total);
    // The file will be no more readable than a source with these permission bits, so that
    // a copy never grants more than its source (see NewFileMode).
    void limitPermissionsTo(std::uint32_t permissions) { permissionLimit_ = permissions; }

    // Syncs the content, gives it its mode (NewFileMode) and names it: the name given at
    // creation, or the first of the sequence that is free; it never replaces anything.
    // Success is reported only once the folder entry is on disk too.
    [[nodiscard]] WriteOutcome publish(const NameSequence &names);
    // Syncs the content, gives it exactly mode and puts it in place of the regular file
    // under the name given at creation, in one rename, but only while that name still holds
    // the file `replaced` (its device and inode): otherwise nothing is replaced and the
    // error is ESTALE. proceed is asked just before the rename: false replaces nothing
    // (ECANCELED). A failure before the rename leaves the name as it was and nothing else.
    // Success is reported only once the folder entry is on disk too.
    [[nodiscard]] WriteOutcome publishReplacing(const struct stat &replaced, mode_t mode,
                                                const std::function<bool()> &proceed);

private:
    OutputFile(std::string name, FileDescriptor folder, FileDescriptor file,
               std::string temporaryName, mode_t usualMode);
    int linkUnder(const std::string &entry);
    int prepareForName();
    int nameTemporarily();
    WriteOutcome finishUnder(const std::string &published, int error);
    void discard();

    std::string name_;
    FileDescriptor folder_;
    FileDescriptor file_;
    std::string temporaryName_;  // in the folder; empty for an unnamed file
    std::uint64_t bytesWritten_ = 0;
    bool reserved_ = false;
    bool roomOnlyChecked_ = false;  // reserve found tmpfs
    std::uint64_t allocatedAhead_ = 0;
    mode_t usualMode_;  // what the umask or the folder's default ACL grants a new file
    std::optional<std::uint32_t> permissionLimit_;
    std::optional<mode_t> exactMode_;  // replacing a file: its mode, not a new file's
};

// A new file's mode: what usualMode grants, but read only where the source (if any) can be
// read, never any write but its owner's, who can always write it, and never execute,
// setuid, setgid or sticky. A 0444 source gives 0644 under the umask 022 and 0600 under 077.
[[nodiscard]] mode_t NewFileMode(mode_t usualMode, std::optional<std::uint32_t> sourcePermissions);

// Whether the folder of name can take a new file for this user: 0, or why not (EACCES
// without write or search permission, EROFS on a read-only mount, or why the folder
// cannot be reached). Faults that show only while writing are not foreseen.
[[nodiscard]] int FolderRefusalFor(const std::string &name);

// The prefix of temporary names; the program removes its own stale ones.
inline constexpr char TemporaryPrefix[] = ".nachtwache-";

}  // namespace nachtwache
