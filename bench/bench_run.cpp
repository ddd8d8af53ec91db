// Runs the real file run (password given by script, no window) on files of the given
// sizes in MiB, each in a child process, and reports its throughput as a ratio to the
// in-memory RC4 of the same machine and moment, and the child's peak resident size.
//
//   bench_run FOLDER SIZE_MIB...     (FOLDER on tmpfs, e.g. /dev/shm/nachtwache-bench)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "crypt/CryptMod.h"
#include "crypt/Windows1252.h"
#include "run/Module1.h"

namespace nachtwache {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double MiB = 1024.0 * 1024.0;

class BenchUserInterface : public UserInterface {
public:
    bool anotherInstanceRunning() override { return false; }
    std::optional<SecretBytes> askPassword(PasswordPurpose) override {
        return EncodeWindows1252Secret(u"Kennwort");
    }
    MessageAnswer showMessage(const QString &text, MessageIcon, MessageButtons) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return MessageAnswer::Ok;
    }
    DoubtfulPasswordAnswer passwordSeemsWrong(const QString &, const QString &) override {
        return DoubtfulPasswordAnswer::GoOn;
    }
    void beep() override {}
    void waitWithProgress(const QString &, TransferProgress &progress) override {
        while (!progress.finished.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void endProgram() override {}
    void openWithShell(const QString &, ShowWish) override {}
    QString readSetting(const QString &, const QVariant &fallback) override {
        return fallback.toString();
    }
    bool saveSetting(const QString &, const QVariant &) override { return true; }
};

double InMemoryRc4MiBPerSecond() {
    Bytes buffer(std::size_t{512} << 20, 0x5A);
    auto key = PrepareCipherKey(AlgorithmSha1, crypto::CALG_RC4, u"Kennwort");
    key->transform(std::span(buffer).first(std::size_t{64} << 20));  // warm the pages
    const auto start = Clock::now();
    key->transform(buffer);
    const std::chrono::duration<double> seconds = Clock::now() - start;
    return buffer.size() / MiB / seconds.count();
}

struct RunFigures {
    double seconds = 0;
    long peakKiB = 0;
    int status = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
};

double Seconds(const timeval &time) {
    return time.tv_sec + time.tv_usec / 1e6;
}

// Runs the body in a child process and measures it from the outside.
template <typename Body>
RunFigures MeasureInChild(Body body) {
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::_Exit(body());
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> seconds = Clock::now() - start;
    return {seconds.count(), usage.ru_maxrss, WEXITSTATUS(status), Seconds(usage.ru_utime),
            Seconds(usage.ru_stime)};
}

RunFigures RunCommand(const std::string &command) {
    return MeasureInChild([&] {
        ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
        return 127;
    });
}

RunFigures RunInChild(const std::string &path) {
    return MeasureInChild([&] {
        ProgramState state;
        state.CryptAlgId = AlgorithmSha1;
        BenchUserInterface ui;
        return static_cast<int>(ProcessFile(state, ui, path));
    });
}

void MakeFile(const std::string &path, std::size_t mebibytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::string block(std::size_t{1} << 20, '\0');
    for (std::size_t index = 0; index < block.size(); ++index) {
        block[index] = static_cast<char>(index * 7 + index / 4096);
    }
    for (std::size_t count = 0; count < mebibytes; ++count) {
        file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

struct Peer {
    const char *name;
    const char *command;  // %in and %out stand for the files
};

// The same job for tools people use instead, where they are installed: openssl with the
// same cipher, ccrypt and gpg with theirs.
const Peer Peers[] = {
    {"openssl enc -rc4",
     "openssl enc -rc4 -nosalt -K 0123456789abcdef0000000000000000 "
     "-provider legacy -provider default -in %in -out %out"},
    {"ccrypt (Rijndael)", "ccrypt -e -f -K Kennwort < %in > %out"},
    {"gpg -c (AES-256)",
     "gpg -c --batch --yes --pinentry-mode loopback --passphrase Kennwort "
     "--compress-algo none --cipher-algo AES256 -o %out %in"},
};

bool Installed(const std::string &tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Filled(std::string command, const std::string &in, const std::string &out) {
    for (const auto &[placeholder, value] : {std::pair{"%in", in}, std::pair{"%out", out}}) {
        command.replace(command.find(placeholder), std::string_view(placeholder).size(),
                        "'" + value + "'");
    }
    return command;
}

// Best of a few runs: this is a shared machine, and the slow runs measure the neighbours.
constexpr int Repetitions = 3;

struct Best {
    double rate = 0;  // MiB/s
    long peakKiB = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    bool failed = false;
};

template <typename Runner>
Best BestOf(std::size_t mebibytes, const std::string &output, Runner run) {
    Best best;
    for (int repetition = 0; repetition < Repetitions; ++repetition) {
        std::filesystem::remove(output);
        const RunFigures figures = run();
        const double rate = mebibytes / figures.seconds;
        if (rate > best.rate) {
            best = {rate, best.peakKiB, figures.userSeconds, figures.systemSeconds, best.failed};
        }
        best.peakKiB = std::max(best.peakKiB, figures.peakKiB);
        best.failed = best.failed || figures.status != 0;
    }
    return best;
}

struct PeerRow {
    std::size_t mebibytes;
    double rc4;
    std::vector<std::pair<const char *, Best>> figures;
};

std::vector<std::pair<const char *, Best>> PeerFigures(const std::string &plain,
                                                       std::size_t mebibytes) {
    std::vector<std::pair<const char *, Best>> figures;
    const std::string output = plain + ".peer";
    for (const Peer &peer : Peers) {
        const std::string tool(peer.command, std::string_view(peer.command).find(' '));
        if (Installed(tool)) {
            const std::string command = Filled(peer.command, plain, output);
            figures.push_back(
                {peer.name, BestOf(mebibytes, output, [&] { return RunCommand(command); })});
        }
    }
    std::filesystem::remove(output);
    return figures;
}

double BestInMemoryRc4() {
    double best = 0;
    for (int repetition = 0; repetition < Repetitions; ++repetition) {
        best = std::max(best, InMemoryRc4MiBPerSecond());
    }
    return best;
}

}  // namespace
}  // namespace nachtwache

int main(int argc, char **argv) {
    using namespace nachtwache;
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_run FOLDER SIZE_MIB...\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::filesystem::create_directories(folder);

    const std::string empty = folder + "/leer.bin";
    MakeFile(empty, 0);
    const long baselineKiB = RunInChild(empty).peakKiB;
    std::filesystem::remove(empty + ".nachtwache");
    std::printf("empty file: peak resident %ld KiB\n\n", baselineKiB);
    std::printf(
        "| size | direction | MiB/s | in-memory RC4 MiB/s | ratio | peak resident above "
        "empty | CPU user + system |\n|---|---|---|---|---|---|---|\n");

    std::vector<PeerRow> peers;
    for (int index = 2; index < argc; ++index) {
        const std::size_t mebibytes = std::strtoull(argv[index], nullptr, 10);
        const std::string plain = folder + "/daten-" + std::to_string(mebibytes) + ".bin";
        const std::string container = plain + ".nachtwache";
        MakeFile(plain, mebibytes);
        const double rc4 = BestInMemoryRc4();
        const Best encrypt = BestOf(mebibytes, container, [&] { return RunInChild(plain); });
        peers.push_back({mebibytes, rc4, PeerFigures(plain, mebibytes)});
        std::filesystem::rename(plain, plain + ".quelle");
        const Best decrypt = BestOf(mebibytes, plain, [&] { return RunInChild(container); });
        const bool identical =
            std::system(("cmp -s '" + plain + "' '" + plain + ".quelle'").c_str()) == 0;
        for (const auto &[direction, best] :
             {std::pair{"encrypt", encrypt}, std::pair{"decrypt", decrypt}}) {
            std::printf("| %zu MiB | %s | %.0f | %.0f | %.2f | %.1f MiB | %.1f s + %.1f s |%s\n",
                        mebibytes, direction, best.rate, rc4, best.rate / rc4,
                        (best.peakKiB - baselineKiB) / 1024.0, best.userSeconds, best.systemSeconds,
                        best.failed ? " (failed)" : "");
        }
        for (const std::string &leftover : {plain, plain + ".quelle", container}) {
            std::filesystem::remove(leftover);
        }
        if (!identical) {
            std::printf("ERROR: decrypted %zu MiB file differs from the source\n", mebibytes);
            return 1;
        }
    }
    std::printf("\nThe same files encrypted by other tools (best of %d):\n\n", Repetitions);
    std::printf(
        "| tool | size | MiB/s | ratio to Nachtwache's in-memory RC4 | peak resident |\n"
        "|---|---|---|---|---|\n");
    for (const PeerRow &row : peers) {
        for (const auto &[name, best] : row.figures) {
            std::printf("| %s | %zu MiB | %.0f | %.2f | %.1f MiB |%s\n", name, row.mebibytes,
                        best.rate, best.rate / row.rc4, best.peakKiB / 1024.0,
                        best.failed ? " (failed)" : "");
        }
    }
    return 0;
}
