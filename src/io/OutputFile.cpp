#include "io/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <limits>
#include <random>

#include "io/DescriptorSink.h"

namespace nachtwache {

namespace {

// While it is written, a file is its owner's alone.
constexpr mode_t PrivateMode = 0600;
// What a new file asks for; the kernel takes off what the umask or the folder's default
// ACL does not grant.
constexpr mode_t OpenMode = 0666;

std::string FolderOf(const std::string &name) {
    const auto separator = name.rfind('/');
    if (separator == std::string::npos) {
        return ".";
    }
    return separator == 0 ? "/" : name.substr(0, separator);
}

std::string EntryOf(const std::string &name) {
    const auto separator = name.rfind('/');
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

bool SameFile(const struct stat &first, const struct stat &second) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The mode the kernel gave a file created with OpenMode: the user's usual mode, learnt
// without /proc and without touching the process's umask, which other threads rely on.
mode_t ModeGiven(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_mode & 0777 : PrivateMode;
}

std::string ProcPathOf(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed file gets its name through /proc; linking it directly (AT_EMPTY_PATH) takes
// a capability ordinary users lack. Without a working /proc it cannot be published.
bool NameableThroughProc(int fd) {
    struct stat viaProc {};
    struct stat own {};
    return ::stat(ProcPathOf(fd).c_str(), &viaProc) == 0 && ::fstat(fd, &own) == 0 &&
           SameFile(viaProc, own);
}

bool UnnamedFilesUnsupported(int errorNumber) {
    return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
}

// No process id in the name: another PID namespace would take a live writer for dead.
// The lock each writer holds tells a live temporary from a stale one.
std::string TemporaryName(std::mt19937_64 &random) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string name(TemporaryPrefix);
    for (std::uint64_t bits = random(), count = 0; count < 16; ++count, bits >>= 4) {
        name += Digits[bits & 15];
    }
    return name + ".part";
}

bool IsTemporaryName(const std::string &entry) {
    return entry.starts_with(TemporaryPrefix) && entry.ends_with(".part");
}

// Takes the lock that marks a temporary as being written; it lasts as long as the open
// file description. false when anyone else holds it, or the file system has no locks.
bool LockExclusively(int fd) {
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Removes the temporaries nobody writes any more: only those this process can lock itself,
// so a live writer in any process or namespace, or on a file system without locks, keeps
// its file.
void RemoveStaleTemporaries(int folder) {
    DIR *listing = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (listing == nullptr) {
        return;
    }
    while (const dirent *entry = ::readdir(listing)) {
        struct stat named {};
        if (!IsTemporaryName(entry->d_name) ||
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) {
            continue;
        }
        constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        // Over NFS an exclusive lock needs a descriptor open for writing.
        FileDescriptor file(::openat(folder, entry->d_name, O_RDWR | Flags));
        if (!file.valid()) {
            file = FileDescriptor(::openat(folder, entry->d_name, O_RDONLY | Flags));
        }
        struct stat opened {};
        if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !SameFile(opened, named) ||
            !LockExclusively(file.get())) {
            continue;
        }
        // The name may have gone to a new file meanwhile; only the locked one goes.
        if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(opened, named)) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

// The user's usual mode in folder, from an empty file that lives only for the asking.
int ProbeUsualMode(int folder, std::mt19937_64 &random, mode_t &usualMode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string probe = TemporaryName(random);
        FileDescriptor file(::openat(
            folder, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, OpenMode));
        if (file.valid()) {
            usualMode = ModeGiven(file.get());
            ::unlinkat(folder, probe.c_str(), 0);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

FileDescriptor CreateNamedTemporary(int folder, std::string &temporaryName) {
    RemoveStaleTemporaries(folder);
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = TemporaryName(random);
        FileDescriptor file(::openat(folder, temporaryName.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     PrivateMode));
        if (!file.valid()) {
            if (errno == EEXIST) {
                continue;
            }
            return file;
        }
        // Between creating and locking, another process's sweep may have taken the file;
        // it removes the name itself, and a new name is tried.
        if (!LockExclusively(file.get()) && (errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(file.get(), &opened) == 0 &&
            ::fstatat(folder, temporaryName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(opened, named)) {
            return file;
        }
    }
    errno = EEXIST;
    return {};
}

}  // namespace

mode_t NewFileMode(mode_t usualMode, std::optional<std::uint32_t> sourcePermissions) {
    const mode_t granted = sourcePermissions ? (*sourcePermissions & 0444) : OpenMode;
    return (usualMode & granted & 0666) | S_IWUSR;
}

int FolderRefusalFor(const std::string &name) {
    const std::string folder = FolderOf(name);
    struct statvfs mount {};
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 ||
        ::statvfs(folder.c_str(), &mount) != 0) {
        return errno;
    }
    return (mount.f_flag & ST_RDONLY) != 0 ? EROFS : 0;
}

OutputFile::OutputFile(std::string name, FileDescriptor folder, FileDescriptor file,
                       std::string temporaryName, mode_t usualMode)
    : name_(std::move(name)),
      folder_(std::move(folder)),
      file_(std::move(file)),
      temporaryName_(std::move(temporaryName)),
      usualMode_(usualMode) {}

OutputFile OutputFile::CreateFor(const std::string &name, int &errorNumber, TemporaryKind kind) {
    FileDescriptor folder(::open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        errorNumber = errno;
        return {name, {}, {}, {}, PrivateMode};
    }
    std::optional<mode_t> usualMode;
    if (kind == TemporaryKind::Unnamed) {
        FileDescriptor file(
            ::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, OpenMode));
        if (file.valid()) {
            // No one else can reach an unnamed file, so it is private before it has content.
            usualMode = ModeGiven(file.get());
            if (::fchmod(file.get(), PrivateMode) != 0) {
                errorNumber = errno;
                return {name, {}, {}, {}, PrivateMode};
            }
            if (NameableThroughProc(file.get())) {
                return {name, std::move(folder), std::move(file), {}, *usualMode};
            }
        } else if (!UnnamedFilesUnsupported(errno)) {
            errorNumber = errno;
            return {name, {}, {}, {}, PrivateMode};
        }
    }
    if (!usualMode) {
        std::mt19937_64 random(std::random_device{}());
        mode_t probed = PrivateMode;
        if (const int error = ProbeUsualMode(folder.get(), random, probed); error != 0) {
            errorNumber = error;
            return {name, {}, {}, {}, PrivateMode};
        }
        usualMode = probed;
    }
    std::string temporaryName;
    FileDescriptor file = CreateNamedTemporary(folder.get(), temporaryName);
    if (!file.valid()) {
        errorNumber = errno;
        return {name, {}, {}, {}, PrivateMode};
    }
    return {name, std::move(folder), std::move(file), std::move(temporaryName), *usualMode};
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() {
    if (file_.valid() && !temporaryName_.empty()) {
        ::unlinkat(folder_.get(), temporaryName_.c_str(), 0);
    }
    file_ = FileDescriptor();
}

int OutputFile::write(std::span<const std::uint8_t> bytes) {
    const int error = WriteAll(file_.get(), bytes);
    if (error == 0) {
        // Writing back from now on leaves little for the final sync to wait for; a hint
        // only, the sync reports what fails.
        ::sync_file_range(file_.get(), static_cast<off_t>(bytesWritten_),
                          static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
        bytesWritten_ += bytes.size();
    }
    return error;
}

int OutputFile::reserve(std::uint64_t bytes) {
    if (bytes == 0) {
        return 0;
    }
    // tmpfs reserves by allocating every page at once, on the run's critical path, and
    // saves the writes nothing: there only the room is checked. One mounted without a
    // size has no blocks to count.
    struct statfs fileSystem {};
    if (::fstatfs(file_.get(), &fileSystem) == 0 && fileSystem.f_type == TMPFS_MAGIC) {
        const auto room = static_cast<std::uint64_t>(fileSystem.f_bavail) *
                          static_cast<std::uint64_t>(fileSystem.f_bsize);
        if (fileSystem.f_blocks != 0 && bytes > room) {
            return ENOSPC;
        }
        roomOnlyChecked_ = true;
        return 0;
    }
    if (::fallocate(file_.get(), 0, 0, static_cast<off_t>(bytes)) != 0) {
        const int error = errno;
        return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL ? 0 : error;
    }
    reserved_ = true;
    return 0;
}

bool OutputFile::allocateAheadStep(std::uint64_t total) {
    // A step takes a few milliseconds on tmpfs, so that a caller can stop soon after its
    // spare time ends.
    constexpr std::uint64_t Step = std::uint64_t{64} << 20;
    if (!roomOnlyChecked_ || allocatedAhead_ >= total) {
        return false;
    }
    const std::uint64_t length = std::min(Step, total - allocatedAhead_);
    if (::fallocate(file_.get(), 0, static_cast<off_t>(allocatedAhead_),
                    static_cast<off_t>(length)) != 0) {
        roomOnlyChecked_ = false;
        return false;
    }
    allocatedAhead_ += length;
    reserved_ = true;  // publish trims what was not written
    return allocatedAhead_ < total;
}

int OutputFile::linkUnder(const std::string &entry) {
    int result = 0;
    if (temporaryName_.empty()) {
        result = ::linkat(AT_FDCWD, ProcPathOf(file_.get()).c_str(), folder_.get(), entry.c_str(),
                          AT_SYMLINK_FOLLOW);
        if (result != 0 && errno == ENOENT) {
            // /proc went away after the file was made; with the capability for it, the file
            // can be linked directly.
            result = ::linkat(file_.get(), "", folder_.get(), entry.c_str(), AT_EMPTY_PATH);
        }
    } else {
        result = ::renameat2(folder_.get(), temporaryName_.c_str(), folder_.get(), entry.c_str(),
                             RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // No atomic rename without replacing here: a second name, then the temporary goes.
            result =
                ::linkat(folder_.get(), temporaryName_.c_str(), folder_.get(), entry.c_str(), 0);
            if (result == 0) {
                ::unlinkat(folder_.get(), temporaryName_.c_str(), 0);
            }
        }
        if (result == 0) {
            temporaryName_.clear();
        }
    }
    return result == 0 ? 0 : errno;
}

int OutputFile::prepareForName() {
    const bool trimmed =
        !reserved_ || ::ftruncate(file_.get(), static_cast<off_t>(bytesWritten_)) == 0;
    if (!trimmed || ::fdatasync(file_.get()) != 0 ||
        ::fchmod(file_.get(), exactMode_.value_or(NewFileMode(usualMode_, permissionLimit_))) !=
            0) {
        const int error = errno;
        discard();
        return error;
    }
    return 0;
}

WriteOutcome OutputFile::publish(const NameSequence &names) {
    if (const int error = prepareForName(); error != 0) {
        return {name_, error};
    }
    std::string published = name_;
    int error = linkUnder(EntryOf(published));
    for (std::int32_t taken = 0;
         error == EEXIST && taken < std::numeric_limits<std::int32_t>::max();) {
        const std::optional<std::string> next = names(++taken);
        if (!next) {
            break;
        }
        published = *next;
        error = linkUnder(EntryOf(published));
    }
    return finishUnder(published, error);
}

// An unnamed file needs a name of its own before it can be renamed over another: a
// temporary's, locked first so that no other process's sweep takes it for stale.
int OutputFile::nameTemporarily() {
    if (!temporaryName_.empty()) {
        return 0;
    }
    if (!LockExclusively(file_.get())) {
        return errno;
    }
    // A conversion killed between its link and its rename left its temporary behind.
    RemoveStaleTemporaries(folder_.get());
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryName(random);
        if (const int error = linkUnder(candidate); error != EEXIST) {
            temporaryName_ = error == 0 ? candidate : std::string();
            return error;
        }
    }
    return EEXIST;
}

WriteOutcome OutputFile::publishReplacing(const struct stat &replaced, mode_t mode,
                                          const std::function<bool()> &proceed) {
    exactMode_ = mode;
    if (const int error = prepareForName(); error != 0) {
        return {name_, error};
    }
    const std::string entry = EntryOf(name_);
    int error = nameTemporarily();
    struct stat named {};
    if (error == 0 && ::fstatat(folder_.get(), entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    } else if (error == 0 && (!S_ISREG(named.st_mode) || !SameFile(named, replaced))) {
        error = ESTALE;
    } else if (error == 0 && !proceed()) {
        error = ECANCELED;
    } else if (error == 0 && ::renameat(folder_.get(), temporaryName_.c_str(), folder_.get(),
                                        entry.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        discard();
        return {name_, error};
    }
    temporaryName_.clear();
    // The old file is gone now: whatever fails from here, the new one stays.
    error = file_.close();
    if (error == 0 && ::fsync(folder_.get()) != 0) {
        error = errno;
    }
    discard();
    return {name_, error, true};
}

WriteOutcome OutputFile::finishUnder(const std::string &published, int error) {
    if (error == 0) {
        error = file_.close();
        if (error == 0 && ::fsync(folder_.get()) != 0) {
            error = errno;
        }
        if (error != 0) {
            ::unlinkat(folder_.get(), EntryOf(published).c_str(), 0);
        }
    }
    discard();
    return {published, error};
}

}  // namespace nachtwache
