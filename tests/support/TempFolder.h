#pragma once

#include <functional>
#include <map>
#include <string>

#include "crypt/Bytes.h"

namespace nachtwache::test {

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

    // Each entry's name with its kind and, for files, its bytes: enough to see that
    // nothing was added, removed or changed.
    std::map<std::string, std::string> snapshot() const;

private:
    std::string path_;
};

// How snapshot shows a file: its bytes when short, else its size and a digest, so that a
// failed comparison stays readable.
std::string FileEntry(const Bytes &bytes);

Bytes ReadBytes(const std::string &path);
void WriteBytes(const std::string &path, const Bytes &bytes);
Bytes TestData(const std::string &name);
Bytes BytesOf(const std::string &text);

// Runs body in a child process and returns its exit status; with asUnprivileged and
// root rights the child first becomes the user nobody, so that permissions hold.
int RunInChild(const std::function<int()> &body, bool asUnprivileged = false);
// Hands the folder and everything in it to nobody when running as root.
void GiveToUnprivileged(const std::string &path);

}  // namespace nachtwache::test
