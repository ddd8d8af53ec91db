#include "io/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <fstream>
#include <limits>
#include <random>

#include "io/DescriptorSink.h"

namespace nachtwache {

namespace {

constexpr mode_t PrivateMode = 0600;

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

// The mode a newly created file gets from the user's umask.
mode_t UsualFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    return 0644;
}

bool UnnamedFilesUnsupported(int errorNumber) {
    return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
}

// Our temporary names carry the creating process, so that leftovers of a process that
// died can be told from those of one still writing.
std::string TemporaryName(std::mt19937_64 &random) {
    return std::string(TemporaryPrefix) + std::to_string(::getpid()) + "-" +
           std::to_string(random() % 1'000'000'000'000) + ".part";
}

bool IsStaleTemporary(const std::string &entry) {
    if (!entry.starts_with(TemporaryPrefix) || !entry.ends_with(".part")) {
        return false;
    }
    const std::string rest = entry.substr(sizeof TemporaryPrefix - 1);
    const pid_t owner = static_cast<pid_t>(std::strtol(rest.c_str(), nullptr, 10));
    return owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemporaries(int folder) {
    DIR *listing = ::fdopendir(::dup(folder));
    if (listing == nullptr) {
        return;
    }
    while (const dirent *entry = ::readdir(listing)) {
        struct stat status {};
        if (IsStaleTemporary(entry->d_name) &&
            ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

FileDescriptor CreateNamedTemporary(int folder, std::string &temporaryName) {
    RemoveStaleTemporaries(folder);
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = TemporaryName(random);
        FileDescriptor file(::openat(folder, temporaryName.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     PrivateMode));
        if (file.valid() || errno != EEXIST) {
            return file;
        }
    }
    errno = EEXIST;
    return {};
}

}  // namespace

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
                       std::string temporaryName)
    : name_(std::move(name)),
      folder_(std::move(folder)),
      file_(std::move(file)),
      temporaryName_(std::move(temporaryName)) {}

OutputFile OutputFile::CreateFor(const std::string &name, int &errorNumber, TemporaryKind kind) {
    FileDescriptor folder(::open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        errorNumber = errno;
        return {name, {}, {}, {}};
    }
    if (kind == TemporaryKind::Unnamed) {
        FileDescriptor file(
            ::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, PrivateMode));
        if (file.valid()) {
            return {name, std::move(folder), std::move(file), {}};
        }
        if (!UnnamedFilesUnsupported(errno)) {
            errorNumber = errno;
            return {name, {}, {}, {}};
        }
    }
    std::string temporaryName;
    FileDescriptor file = CreateNamedTemporary(folder.get(), temporaryName);
    if (!file.valid()) {
        errorNumber = errno;
        return {name, {}, {}, {}};
    }
    return {name, std::move(folder), std::move(file), std::move(temporaryName)};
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
    if (::fallocate(file_.get(), 0, 0, static_cast<off_t>(bytes)) != 0) {
        const int error = errno;
        return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL ? 0 : error;
    }
    reserved_ = true;
    return 0;
}

int OutputFile::linkUnder(const std::string &entry) {
    int result = 0;
    if (temporaryName_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
        result = ::linkat(AT_FDCWD, self.c_str(), folder_.get(), entry.c_str(), AT_SYMLINK_FOLLOW);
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
        ::fchmod(file_.get(), UsualFileMode() & permissionLimit_) != 0) {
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

WriteOutcome OutputFile::publishReplacing() {
    if (const int error = prepareForName(); error != 0) {
        return {name_, error};
    }
    struct stat status {};
    int error = 0;
    if (::fstatat(folder_.get(), EntryOf(name_).c_str(), &status, 0) == 0 &&
        S_ISREG(status.st_mode) && ::unlinkat(folder_.get(), EntryOf(name_).c_str(), 0) != 0) {
        error = errno;
    }
    return finishUnder(name_, error == 0 ? linkUnder(EntryOf(name_)) : error);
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
