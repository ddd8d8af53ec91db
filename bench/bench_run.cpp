// The whole run against what the machine allows, as one table measured in one go: for
// each file, the in-memory RC4 of both libraries and a plain copy set the limit, and the
// program's runs and the tools people use instead are shown as MB/s and as their time
// over the limit's. A file on a disk-backed folder shows the disk as the limit.
//
//   bench_run PROGRAM REAL_RUN_SCRIPT MEMORY_FOLDER DISK_FOLDER DISK_SIZE_MIB SIZE_MIB...
//
// MEMORY_FOLDER on tmpfs (e.g. /dev/shm/nachtwache-bench), DISK_FOLDER on a disk
// (e.g. /var/tmp/nachtwache-bench). Every run is a child process measured from outside.
#include <nettle/arcfour.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crypt/CryptMod.h"
#include "crypt/Windows1252.h"
#include "run/Module1.h"
#include "run/PasswordRule.h"

namespace nachtwache {
namespace {

using Clock = std::chrono::steady_clock;
// MB is the decimal megabyte used for the table's MB/s, and MiB the binary one used for file
// sizes; PrintGroup turns a size in MiB into MB by multiplying by MiB and dividing by MB, so 1024
// MiB is about 1073.7 MB.
constexpr double MB = 1e6;
constexpr double MiB = 1024.0 * 1024.0;
// Every in-memory RC4 pass and every block MakeFile writes is 1 MiB, the call size of the streamed
// run.
constexpr std::size_t Chunk = std::size_t{1} << 20;

// Best of a few runs: this is a shared machine, and the slow runs measure the neighbours.
constexpr int Repetitions = 6;

// The whole run through the core's calls, as a program makes them, without any window.
int RunThroughTheCore(const std::string &path) {
    // Measure calls this both on a plain file, expecting the container beside it, and on a
    // container, expecting the plain file beside it; no direction is set in the request.
    JobRequest request;
    request.path = path;
    request.algorithm = Algorithm::Sha1;
    // A refusal's sentence goes to standard error and the child exits with 1, which Interleaved
    // counts as a failed run.
    Outcome<Job> job = Prepare(std::move(request));
    if (!job.ok()) {
        std::fprintf(stderr, "message: %s\n", qPrintable(Sentence(job.refusal())));
        return 1;
    }
    // This is the same fixed password the reference container is written with, so the encrypting
    // and decrypting runs agree.
    Outcome<Key> key = Unlock(job.value(), Utf8Password(u"Kennwort"));
    if (!key.ok()) {
        return 1;
    }
    TransferProgress progress;
    const Outcome<std::string> written =
        Run(std::move(job.value()), std::move(key.value()), progress);
    if (!written.ok()) {
        std::fprintf(stderr, "message: %s\n", qPrintable(Sentence(written.refusal())));
        return 1;
    }
    // Status 0 is the only one Interleaved accepts as a successful run.
    return 0;
}

// The steady clock cannot jump with a change of the wall clock, so a measured time never goes
// backwards.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds for each library's RC4 to run over `bytes` of memory in 1 MiB calls, as the
// streamed run calls it.
double OpenSslRc4Seconds(std::size_t bytes) {
    // A private library context keeps the legacy provider, which OpenSSL 3 needs for RC4, out of
    // the default context.
    OSSL_LIB_CTX *library = OSSL_LIB_CTX_new();
    OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(library, "legacy");
    EVP_CIPHER *rc4 = EVP_CIPHER_fetch(library, "RC4", nullptr);
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    // Both libraries get the same 16-byte key and a 1 MiB buffer ciphered in place, so only the
    // cipher code differs between them.
    const std::vector<std::uint8_t> key(16, 0x5A);
    std::vector<std::uint8_t> buffer(Chunk, 0x5A);
    double seconds = 0;
    // If the legacy provider or RC4 is not available, nothing is timed and the function returns 0
    // seconds.
    if (legacy != nullptr && rc4 != nullptr &&
        EVP_CipherInit_ex2(context, rc4, key.data(), nullptr, 1, nullptr) == 1) {
        const auto start = Clock::now();
        // `bytes` is always a whole number of MiB here (mebibytes << 20), so 1024 MiB makes 1024
        // calls over the whole buffer.
        for (std::size_t done = 0; done < bytes; done += Chunk) {
            int written = 0;
            EVP_CipherUpdate(context, buffer.data(), &written, buffer.data(),
                             static_cast<int>(buffer.size()));
        }
        // Only the cipher calls are timed; creating the context and setting the key lie outside
        // the clock.
        seconds = SecondsSince(start);
    }
    // Cleanup runs on both paths; the provider is unloaded only when it was loaded.
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(rc4);
    if (legacy != nullptr) {
        OSSL_PROVIDER_unload(legacy);
    }
    OSSL_LIB_CTX_free(library);
    return seconds;
}

double NettleRc4Seconds(std::size_t bytes) {
    const std::vector<std::uint8_t> key(16, 0x5A);
    std::vector<std::uint8_t> buffer(Chunk, 0x5A);
    // Nettle's context lives on the stack, and its key is set before the clock starts, as with
    // OpenSSL.
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, key.size(), key.data());
    const auto start = Clock::now();
    for (std::size_t done = 0; done < bytes; done += Chunk) {
        arcfour_crypt(&rc4, buffer.size(), buffer.data(), buffer.data());
    }
    return SecondsSince(start);
}

// Wall seconds from fork to the reaped child, the child's peak resident size in KiB as wait4
// reports it on Linux, and its exit status, or -1 if it did not exit normally.
struct RunFigures {
    double seconds = 0;
    long peakKiB = 0;
    int status = 0;
};

// Runs the body in a child process and measures it from the outside.
RunFigures MeasureInChild(const std::function<int()> &body) {
    const auto start = Clock::now();
    // The child runs the body and leaves through _Exit, which skips exit handlers and stdio
    // flushing, so output still buffered in the parent is not written a second time by the child.
    const pid_t child = ::fork();
    if (child == 0) {
        std::_Exit(body());
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // The time includes the fork and the reaping, so a run is measured from outside, as a user
    // would wait for it.
    return {SecondsSince(start), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The shell parses the line, so the redirections of the ccrypt command and the && of the sync
// suffix work; 127 is returned only if execl itself fails, the shell's own status for a command
// not found.
RunFigures RunCommand(const std::string &command) {
    return MeasureInChild([&] {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        return 127;
    });
}

// Each scripted run is a forked copy of this process, so its peak and its exit are its own and do
// not touch the parent.
RunFigures RunScripted(const std::string &path) {
    return MeasureInChild([&] { return RunThroughTheCore(path); });
}

// Single quotes keep spaces and shell characters in a path from being interpreted by /bin/sh.
std::string Quoted(const std::string &text) {
    return "'" + text + "'";
}

// toDialog is the script's seconds from the start to the password dialog; figures cover the final
// Enter to the exit.
struct RealRun {
    double toDialog = 0;
    RunFigures figures;
};

// The real program under Xvfb; its script measures from the final Enter to the exit. A
// second try when the script gave no figures: its private X server can lose a race for
// a display number against another one starting on this machine.
RealRun RunReal(const std::string &script, const std::string &program, const std::string &path) {
    const std::string command = Quoted(script) + " " + Quoted(program) + " " + Quoted(path);
    RealRun run;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Status is reset before each try, so a failed popen or a short answer both count as no
        // figures.
        run.figures.status = -1;
        if (FILE *output = ::popen(command.c_str(), "r")) {
            // The script must print four numbers: seconds to the dialog, seconds from Enter to
            // exit, peak KiB and exit status; fewer than four parsed means no figures.
            if (std::fscanf(output, "%lf %lf %ld %d", &run.toDialog, &run.figures.seconds,
                            &run.figures.peakKiB, &run.figures.status) != 4) {
                run.figures.status = -1;
            }
            ::pclose(output);
        }
        // Any status but -1, a nonzero exit of the program included, ends the tries; only missing
        // figures earn the second one.
        if (run.figures.status != -1) {
            break;
        }
    }
    return run;
}

// Truncating drops an earlier file of another size; 0 mebibytes gives the empty file main uses as
// a baseline.
void MakeFile(const std::string &path, std::size_t mebibytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::string block(Chunk, '\0');
    // Each byte depends on its position, so the file is not one repeated byte; the same 1 MiB
    // block is then written `mebibytes` times.
    for (std::size_t index = 0; index < block.size(); ++index) {
        block[index] = static_cast<char>(index * 7 + index / 4096);
    }
    for (std::size_t count = 0; count < mebibytes; ++count) {
        file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

bool Installed(const std::string &tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// cmp -s exits 0 only when both files exist and are equal byte for byte; a missing output counts
// as different.
bool Identical(const std::string &one, const std::string &other) {
    return std::system(("cmp -s " + Quoted(one) + " " + Quoted(other)).c_str()) == 0;
}

struct Best {
    double seconds = 0;  // the fastest run
    long peakKiB = 0;    // the largest of all runs
    bool failed = false;
};

// One line of the table: how to run it once, and what the run must leave behind.
struct Measurement {
    std::string what;
    std::function<RunFigures()> run;
    std::string output;    // removed before and after each run
    std::string expected;  // a file the output must equal; none when empty
    // False for the in-memory rows, which run in this process and carry a peak of 0.
    bool hasPeak = true;
};

struct Row {
    std::string what;
    Best best;
    bool hasPeak = true;
};

// Rounds of every measurement one after the other: a slow moment of this shared machine
// then slows one run of each line rather than every run of one line.
std::vector<Row> Interleaved(const std::vector<Measurement> &measurements) {
    // Rows are built in the order of the measurements, so rows[index] belongs to
    // measurements[index].
    std::vector<Row> rows;
    for (const Measurement &measurement : measurements) {
        rows.push_back({measurement.what, {}, measurement.hasPeak});
    }
    for (int round = 0; round < Repetitions; ++round) {
        for (std::size_t index = 0; index < measurements.size(); ++index) {
            const Measurement &measurement = measurements[index];
            Best &best = rows[index].best;
            // Removing the output first keeps a stale file from an earlier run from passing the
            // comparison.
            if (!measurement.output.empty()) {
                std::filesystem::remove(measurement.output);
            }
            const RunFigures figures = measurement.run();
            const bool failed =
                figures.status != 0 || (!measurement.expected.empty() &&
                                        !Identical(measurement.output, measurement.expected));
            // Only successful runs count for the fastest time, and 0 marks none yet: runs of 2.1 s
            // (failed), 1.9 s and 1.7 s keep 1.7 s; if every run fails, seconds stays 0.
            if (!failed && (best.seconds == 0 || figures.seconds < best.seconds)) {
                best.seconds = figures.seconds;
            }
            // The peak is taken over all runs, failed ones included, and one failed round marks
            // the whole row failed.
            best.peakKiB = std::max(best.peakKiB, figures.peakKiB);
            best.failed = best.failed || failed;
            // Removing it afterwards too keeps a large output from taking room, on tmpfs memory,
            // from the next line's run.
            if (!measurement.output.empty()) {
                std::filesystem::remove(measurement.output);
            }
        }
    }
    return rows;
}

struct Group {
    std::string title;
    std::size_t mebibytes = 0;
    double limitSeconds = 0;
    std::string limitName;
    std::vector<Row> rows;

    // A linear search by name; nullptr when the group has no such row, as for a peer not installed
    // or the dd row on disk.
    const Row *find(const std::string &what) const {
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const Row &each) { return each.what == what; });
        return row == rows.end() ? nullptr : &*row;
    }
};

// These names are both the printed labels and the keys that find looks up, so a row and its
// lookups must use the same constant.
const std::string Rc4OpenSsl = "RC4 in memory, OpenSSL";
const std::string Rc4Nettle = "RC4 in memory, Nettle";
const std::string Copy = "cp, same folder";
const std::string CopySynced = "cp, same folder, then sync";
const std::string ReadWrite = "dd bs=1M: reading and writing alone, as the run's helper does";
const std::string ScriptedEncrypt = "Nachtwache, scripted run, encrypt";
const std::string ScriptedDecrypt = "Nachtwache, scripted run, decrypt";
const std::string RealProgram = "Nachtwache, the program under Xvfb, Enter to exit";
const std::string OpenSslDefault = "openssl enc -rc4";
const std::string OpenSslMebibyte = "openssl enc -rc4 -bufsize 1048576";

// -K gives the key directly and -nosalt drops the salt, so openssl derives no key and times RC4
// over the file alone.
const std::string OpenSslCommand =
    "openssl enc -rc4 -nosalt -K 0123456789abcdef0000000000000000 "
    "-provider legacy -provider default -in %in -out %out";

struct Peer {
    std::string name;
    std::string tool;
    std::string command;  // %in and %out stand for the files
    // Only peers marked so run on the disk folder as well.
    bool onDiskToo = false;
};

// The same job for tools people use instead, where they are installed: openssl with the
// same cipher, gpg and ccrypt with theirs.
const std::vector<Peer> &Peers() {
    static const std::vector<Peer> peers = {
        {OpenSslDefault, "openssl", OpenSslCommand},
        {OpenSslMebibyte, "openssl", OpenSslCommand + " -bufsize 1048576", true},
        {"gpg -c (AES-256, no compression)", "gpg",
         "gpg -c --batch --yes --pinentry-mode loopback --passphrase Kennwort "
         "--compress-algo none --cipher-algo AES256 -o %out %in"},
        {"ccrypt (Rijndael)", "ccrypt", "ccrypt -e -f -K Kennwort < %in > %out"},
    };
    return peers;
}

// The first %in and the first %out are each replaced by the quoted file, so a command must contain
// both placeholders.
std::string Filled(std::string command, const std::string &in, const std::string &out) {
    for (const auto &[placeholder, value] : {std::pair{"%in", in}, std::pair{"%out", out}}) {
        command.replace(command.find(placeholder), std::string_view(placeholder).size(),
                        Quoted(value));
    }
    return command;
}

// Shared by every group: the empty-file peaks set in main, and the time to the dialog of every
// successful real run over all groups.
struct Setup {
    std::string program;
    std::string realRunScript;
    long scriptedEmptyKiB = 0;
    long realEmptyKiB = 0;
    std::vector<double> toDialog;
};

// The limit: the slower of the fastest in-memory RC4 and the plain copy.
void SetLimit(Group &group, const std::string &copyRow) {
    // With OpenSSL at 0.8 s, Nettle at 1.0 s and the copy at 0.5 s the limit is 0.8 s, named RC4;
    // with the copy at 1.2 s it is 1.2 s, named the copy.
    const double rc4 =
        std::min(group.find(Rc4OpenSsl)->best.seconds, group.find(Rc4Nettle)->best.seconds);
    const double copy = group.find(copyRow)->best.seconds;
    group.limitSeconds = std::max(rc4, copy);
    group.limitName = rc4 >= copy ? "RC4 in memory" : "the copy (the disk)";
}

Group Measure(Setup &setup, const std::string &folder, std::size_t mebibytes, bool onDisk) {
    Group group;
    group.mebibytes = mebibytes;
    group.title = std::to_string(mebibytes) + " MiB on " + (onDisk ? "disk" : "tmpfs");
    const std::size_t bytes = mebibytes << 20;
    const std::string plain = folder + "/daten.bin";
    const std::string container = plain + ".nachtwache";
    const std::string output = plain + ".aus";
    // The container every encrypting run must write, and what the decrypting runs read.
    const std::string decryptFolder = folder + "/entschluesseln";
    const std::string reference = decryptFolder + "/daten.bin.nachtwache";
    const std::string decrypted = decryptFolder + "/daten.bin";
    // One scripted encrypt before any timing writes the container, which moves into its own folder
    // as the reference: every encrypting run must reproduce it byte for byte, and decrypting it
    // there writes its output into that folder rather than over the plain file.
    MakeFile(plain, mebibytes);
    std::filesystem::create_directories(decryptFolder);
    RunScripted(plain);
    std::filesystem::rename(container, reference);

    // Wraps a timing function into a run with status 0 and peak 0, so an in-memory row is never
    // marked failed and shows no peak.
    const auto inMemory = [bytes](double (*measure)(std::size_t)) {
        return [bytes, measure] { return RunFigures{measure(bytes), 0, 0}; };
    };
    const auto command = [](const std::string &line) {
        return [line] { return RunCommand(line); };
    };
    // On disk the copy and the peers end with a sync of the output, so their time includes
    // reaching the disk and not only the page cache.
    const std::string sync = " && sync " + Quoted(output);
    const std::string copy = "cp " + Quoted(plain) + " " + Quoted(output);
    const std::string copyRow = onDisk ? CopySynced : Copy;
    std::vector<Measurement> measurements = {
        {Rc4OpenSsl, inMemory(OpenSslRc4Seconds), "", "", false},
        {Rc4Nettle, inMemory(NettleRc4Seconds), "", "", false},
        {copyRow, command(onDisk ? copy + sync : copy), output, plain},
    };
    if (!onDisk) {
        measurements.push_back(
            {ReadWrite,
             command("dd bs=1M status=none if=" + Quoted(plain) + " of=" + Quoted(output)), output,
             plain});
    }
    // These lambdas capture by reference; they run only inside Interleaved below, while plain,
    // reference and setup are still alive.
    measurements.push_back(
        {ScriptedEncrypt, [&] { return RunScripted(plain); }, container, reference});
    measurements.push_back({RealProgram,
                            [&] {
                                const RealRun run =
                                    RunReal(setup.realRunScript, setup.program, plain);
                                if (run.figures.status == 0) {
                                    setup.toDialog.push_back(run.toDialog);
                                }
                                return run.figures;
                            },
                            container, reference});
    measurements.push_back(
        {ScriptedDecrypt, [&] { return RunScripted(reference); }, decrypted, plain});
    // Peers get no expected file, since their outputs are in their own formats; only their status
    // decides failure.
    for (const Peer &peer : Peers()) {
        if ((onDisk && !peer.onDiskToo) || !Installed(peer.tool)) {
            continue;
        }
        const std::string line = Filled(peer.command, plain, output);
        measurements.push_back({onDisk ? peer.name + ", then sync" : peer.name,
                                command(onDisk ? line + sync : line), output, ""});
    }

    group.rows = Interleaved(measurements);
    // SetLimit looks up both RC4 rows and the copy row, which every group's measurement list
    // contains.
    SetLimit(group, copyRow);
    // Container and output files are already gone after Interleaved; this removes the reference
    // folder and the plain file.
    std::filesystem::remove_all(decryptFolder);
    std::filesystem::remove(plain);
    return group;
}

// The first line shows the limit's own speed at ratio 1.00: 1024 MiB in 0.5 s prints 1073741824 /
// 1e6 / 0.5, about 2147 MB/s.
void PrintGroup(const Group &group) {
    std::printf("| **%s** | limit: %s | %.0f | 1.00 | |\n", group.title.c_str(),
                group.limitName.c_str(), group.mebibytes * MiB / MB / group.limitSeconds);
    for (const Row &row : group.rows) {
        std::string peak = "";
        if (row.hasPeak) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f MiB", row.best.peakKiB / 1024.0);
            peak = text;
        }
        // A row of 0.6 s against a limit of 0.5 s prints 1.20.
        std::printf("| | %s | %.0f | %.2f | %s |%s\n", row.what.c_str(),
                    group.mebibytes * MiB / MB / row.best.seconds,
                    row.best.seconds / group.limitSeconds, peak.c_str(),
                    row.best.failed ? " FAILED" : "");
    }
}

// The goals, each against its own measure from this run.
void PrintGoals(const std::vector<Group> &groups, const Setup &setup) {
    std::printf("\n");
    for (const Group &group : groups) {
        const Row *real = group.find(RealProgram);
        const Row *openssl = group.find(OpenSslMebibyte);
        // Goal lines appear only for groups of exactly 1024 or 2048 MiB on tmpfs; other sizes
        // print none.
        if (group.mebibytes == 1024 && group.title.ends_with("tmpfs") && real != nullptr) {
            std::printf(
                "- 1 GiB on tmpfs, the program from Enter to exit: %.2f of the limit's "
                "time (goal: at most 1.15)\n",
                real->best.seconds / group.limitSeconds);
            if (openssl != nullptr) {
                std::printf(
                    "- the same, over the time of `openssl enc -rc4 -bufsize 1048576`: "
                    "%.2f (goal: at most 0.75)\n",
                    real->best.seconds / openssl->best.seconds);
            }
        }
        // Peaks are taken above the empty-file baselines measured in main, so the process's fixed
        // cost is left out.
        if (group.mebibytes == 2048 && group.title.ends_with("tmpfs")) {
            std::printf(
                "- 2 GiB, peak resident above an empty file's run: scripted %.1f MiB, "
                "the program %.1f MiB (goal: at most 16 MiB)\n",
                (group.find(ScriptedEncrypt)->best.peakKiB - setup.scriptedEmptyKiB) / 1024.0,
                (real->best.peakKiB - setup.realEmptyKiB) / 1024.0);
        }
    }
    // Each time is divided by the 0.15 s allowed: a dialog after 0.12 s prints 0.80.
    if (!setup.toDialog.empty()) {
        const auto [fastest, slowest] =
            std::minmax_element(setup.toDialog.begin(), setup.toDialog.end());
        std::printf(
            "- from the start to the password dialog on screen, %zu runs: %.2f of the "
            "0.15 s allowed at best, %.2f at worst (goal: below 1)\n",
            setup.toDialog.size(), *fastest / 0.15, *slowest / 0.15);
    }
}

}  // namespace
}  // namespace nachtwache

int main(int argc, char **argv) {
    using namespace nachtwache;
    // Five fixed arguments and at least one size on tmpfs.
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: bench_run PROGRAM REAL_RUN_SCRIPT MEMORY_FOLDER DISK_FOLDER "
                     "DISK_SIZE_MIB SIZE_MIB...\n");
        return 2;
    }
    Setup setup;
    setup.program = argv[1];
    setup.realRunScript = argv[2];
    const std::string memoryFolder = argv[3];
    const std::string diskFolder = argv[4];
    const std::size_t diskMebibytes = std::strtoull(argv[5], nullptr, 10);
    std::filesystem::create_directories(memoryFolder);
    std::filesystem::create_directories(diskFolder);

    // Baselines first: one scripted and one real run on an empty file, whose containers are
    // removed after each; PrintGoals subtracts their peaks.
    const std::string empty = memoryFolder + "/leer.bin";
    MakeFile(empty, 0);
    setup.scriptedEmptyKiB = RunScripted(empty).peakKiB;
    std::filesystem::remove(empty + ".nachtwache");
    setup.realEmptyKiB = RunReal(setup.realRunScript, setup.program, empty).figures.peakKiB;
    std::filesystem::remove(empty + ".nachtwache");
    std::filesystem::remove(empty);

    std::vector<Group> groups;
    // Every size runs on tmpfs first, then a single disk group of DISK_SIZE_MIB last.
    for (int index = 6; index < argc; ++index) {
        groups.push_back(
            Measure(setup, memoryFolder, std::strtoull(argv[index], nullptr, 10), false));
    }
    groups.push_back(Measure(setup, diskFolder, diskMebibytes, true));

    std::printf(
        "Best of %d runs each; time ÷ limit is the run's time over the limit's, the "
        "peak resident size the largest of the runs.\n\n",
        Repetitions);
    std::printf("| file | what | MB/s | time ÷ limit | peak resident |\n|---|---|---|---|---|\n");
    for (const Group &group : groups) {
        PrintGroup(group);
    }
    std::printf("\nEmpty file, peak resident: scripted run %.1f MiB, the program %.1f MiB\n",
                setup.scriptedEmptyKiB / 1024.0, setup.realEmptyKiB / 1024.0);
    PrintGoals(groups, setup);
    // Status 1 when any row of any group failed, so a calling script notices a wrong output even
    // though the table printed.
    const bool failed = std::any_of(groups.begin(), groups.end(), [](const Group &group) {
        return std::any_of(group.rows.begin(), group.rows.end(),
                           [](const Row &row) { return row.best.failed; });
    });
    return failed ? 1 : 0;
}
