/*
 * Gives tests a fresh temporary folder: mkdtemp makes it, the destructor removes it, and snapshot
 * describes it as a map from relative path to kind and content. Free functions read and write
 * whole files, run a body in a forked child, optionally as nobody, and hand a tree to nobody when
 * running as root.
 */
#include "support/TempFolder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace nachtwache::test {

namespace fs = std::filesystem;

namespace {

constexpr uid_t NobodyId = 65534;

std::string KindOf(const fs::path &entry) {
    // symlink_status describes the link itself, so a link shows the text of its target rather than
    // what it points to.
    const auto status = fs::symlink_status(entry);
    switch (status.type()) {
        case fs::file_type::regular:
            return FileEntry(ReadBytes(entry.string()));
        case fs::file_type::directory:
            return "folder";
        case fs::file_type::symlink:
            return "link:" + fs::read_symlink(entry).string();
        case fs::file_type::fifo:
            return "fifo";
        default:
            return "other";
    }
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "nachtwache-test-XXXXXX").string();
    // mkdtemp replaces the Xs in the buffer in place, so pattern then holds the folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Owner rights go back on the folder and on each subfolder as the iterator reaches it, before
    // it descends, because a test may have taken them away. The error_code overloads keep the
    // destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto &entry : fs::recursive_directory_iterator(path_, ignored)) {
        // Links to folders are left alone, so that no rights change outside the folder.
        if (entry.is_directory() && !entry.is_symlink()) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

std::map<std::string, std::string> TempFolder::snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(path_)) {
        entries[fs::relative(entry.path(), path_).string()] = KindOf(entry.path());
    }
    return entries;
}

std::string FileEntry(const Bytes &bytes) {
    constexpr std::size_t ShownInFull = 64;
    // Up to 64 bytes are shown as text. A 65-byte file shows only its size and digest.
    if (bytes.size() <= ShownInFull) {
        return "file:" + std::string(bytes.begin(), bytes.end());
    }
    std::uint64_t digest = 1469598103934665603u;  // FNV-1a
    for (const std::uint8_t byte : bytes) {
        digest = (digest ^ byte) * 1099511628211u;
    }
    return "file of " + std::to_string(bytes.size()) + " bytes, digest " + std::to_string(digest);
}

Bytes ReadBytes(const std::string &path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const Bytes &bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char *>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
}

Bytes TestData(const std::string &name) {
    return ReadBytes(std::string(TEST_DATA_DIR) + "/" + name);
}

Bytes BytesOf(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

int RunInChild(const std::function<int()> &body, bool asUnprivileged) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (asUnprivileged && ::geteuid() == 0 &&
            (::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)) {
            // The exit status 120 tells the parent that the child could not become nobody. The
            // group is set first, because after setuid it could no longer be changed.
            std::_Exit(120);
        }
        std::_Exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal gives 128 plus the signal's number, as shells report it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void GiveToUnprivileged(const std::string &path) {
    if (::geteuid() != 0) {
        return;
    }
    // lchown changes a link itself, and symlink_status keeps the walk from following links out of
    // the tree.
    if (::lchown(path.c_str(), NobodyId, NobodyId) != 0) {
        throw std::runtime_error("chown failed");
    }
    if (fs::is_directory(fs::symlink_status(path))) {
        for (const auto &entry : fs::directory_iterator(path)) {
            GiveToUnprivileged(entry.path().string());
        }
    }
}

}  // namespace nachtwache::test
