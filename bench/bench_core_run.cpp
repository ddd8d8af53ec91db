// Converting or testing one container through the run's calls as the terminal twin makes
// them, without its command line: the old and the new container's keys derived at once
// on two threads, the judge for a source of format 0100, then the run. For bench/convert,
// to measure the core where the twin's options are not there yet, and to tell the twin's
// own share apart from the core's. Prints nothing on success; a refusal's reason number on
// standard error and status 1 otherwise.
// Usage: bench_core_run convert CONTAINER PASSWORD_FILE NEW_PASSWORD_FILE [argon2id|md5]
//        bench_core_run test CONTAINER PASSWORD_FILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <QString>

#include "crypt/Sodium.h"
#include "run/Module1.h"
#include "run/PasswordRule.h"

namespace nachtwache {
namespace {

// The first line of a password file, as UTF-8 of its NFC form, as the twin reads it.
SecretBytes PasswordIn(const std::string &path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    const QString typed = QString::fromStdString(line);
    return Utf8Password({reinterpret_cast<const char16_t *>(typed.utf16()),
                         static_cast<std::size_t>(typed.size())});
}

int Refused(const Refusal &refusal) {
    std::cerr << "bench_core_run: " << refusal.name << ": refused, reason "
              << static_cast<int>(refusal.reason) << '\n';
    return 1;
}

// The key of the container read, and a doubt of the judge for format 0100 refused.
Outcome<Key> OpenedKey(Job &job, const std::string &passwordFile,
                       const TransferProgress &progress) {
    Outcome<Key> key = Unlock(job, PasswordIn(passwordFile), progress);
    if (key.ok() && !job.format().wrongPasswordCertain && !Judge(job, key.value()).fits) {
        return Refusal{Reason::WrongPassword, job.source()};
    }
    return key;
}

int Convert(const std::string &path, const std::string &passwordFile,
            const std::string &newPasswordFile, Algorithm target) {
    JobRequest request;
    request.path = path;
    request.direction = RunDirection::Convert;
    request.algorithm = target;
    Outcome<Job> job = Prepare(request);
    if (!job.ok()) {
        return Refused(job.refusal());
    }
    TransferProgress progress;
    std::optional<Outcome<Key>> newKey;
    std::thread newKeyThread(
        [&] { newKey.emplace(UnlockNew(job.value(), PasswordIn(newPasswordFile), progress)); });
    Outcome<Key> key = OpenedKey(job.value(), passwordFile, progress);
    newKeyThread.join();
    if (!key.ok()) {
        return Refused(key.refusal());
    }
    if (!newKey->ok()) {
        return Refused(newKey->refusal());
    }
    const Outcome<std::string> converted =
        Run(std::move(job.value()), std::move(key.value()), std::move(newKey->value()), progress);
    return converted.ok() ? 0 : Refused(converted.refusal());
}

int Test(const std::string &path, const std::string &passwordFile) {
    JobRequest request;
    request.path = path;
    request.direction = RunDirection::Test;
    Outcome<Job> job = Prepare(request);
    if (!job.ok()) {
        return Refused(job.refusal());
    }
    TransferProgress progress;
    Outcome<Key> key = OpenedKey(job.value(), passwordFile, progress);
    if (!key.ok()) {
        return Refused(key.refusal());
    }
    const Outcome<std::string> tested =
        Run(std::move(job.value()), std::move(key.value()), progress);
    return tested.ok() ? 0 : Refused(tested.refusal());
}

}  // namespace
}  // namespace nachtwache

int main(int argc, char **argv) {
    using namespace nachtwache;
    if (!crypto::StartLibsodium()) {
        std::cerr << "bench_core_run: libsodium does not start\n";
        return 1;
    }
    const std::string_view task = argc > 1 ? argv[1] : "";
    if (task == "convert" && (argc == 5 || argc == 6)) {
        const bool md5 = argc == 6 && std::string_view(argv[5]) == "md5";
        return Convert(argv[2], argv[3], argv[4], md5 ? Algorithm::Md5 : Algorithm::Argon2id);
    }
    if (task == "test" && argc == 4) {
        return Test(argv[2], argv[3]);
    }
    std::cerr << "Usage: bench_core_run convert CONTAINER PASSWORD_FILE NEW_PASSWORD_FILE "
                 "[argon2id|md5]\n       bench_core_run test CONTAINER PASSWORD_FILE\n";
    return 2;
}
