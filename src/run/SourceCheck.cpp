/*
 * Looks at a path with stat before anything opens it. It returns the first refusal that applies,
 * or nothing for a regular file.
 */
#include "run/SourceCheck.h"

#include <sys/stat.h>

#include <cerrno>

namespace nachtwache {

namespace {

Refusal Refused(Reason reason, const std::string &name = {}, int errorNumber = 0) {
    return {reason, name, errorNumber};
}

}  // namespace

std::optional<Refusal> WhyNoSource(const std::string &path) {
    if (path.empty()) {
        return Refused(Reason::OneFileOnly);
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        const int error = errno;
        // ENOTDIR means some part of the path is not a folder, so, as with ENOENT, the file does
        // not exist. Any other error keeps errno for the sentence.
        if (error == ENOENT || error == ENOTDIR) {
            return Refused(Reason::NoSuchFile, path);
        }
        return Refused(Reason::NoAccess, path, error);
    }
    if (S_ISDIR(status.st_mode)) {
        return Refused(Reason::IsFolder, path);
    }
    if (!S_ISREG(status.st_mode)) {
        Refusal refusal = Refused(Reason::NotRegularFile, path);
        // Only the type bits are stored, for FileKindName to name.
        refusal.fileType = status.st_mode & S_IFMT;
        return refusal;
    }
    return std::nullopt;
}

}  // namespace nachtwache
