// Measures the wrong-password check on real files. For each file named on standard input,
// one path a line, the file run encrypts a copy in FOLDER and then decrypts the container
// twice, with the right and with a wrong password, exactly as the program does. Prints a
// table per type of the file names: files, files the check can judge, wrong passwords
// caught, and false alarms (a doubt raised with the right password).
//
//   corpus_check FOLDER < LIST      (FOLDER empty, best on tmpfs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <QFile>
#include <QLocale>
#include <QMimeDatabase>

#include "crypt/CryptMod.h"
#include "crypt/Windows1252.h"
#include "judge/StartJudge.h"
#include "routines/FileRoutines.h"
#include "run/ExitStatus.h"
#include "run/Module1.h"
#include "run/PasswordRule.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;

constexpr char16_t RightPassword[] = u"richtig";
constexpr char16_t WrongPassword[] = u"falsch";
constexpr std::uintmax_t LargestFile = std::uintmax_t{32} << 20;

struct Tally {
    int files = 0;
    int judgeable = 0;
    int caught = 0;
    int falseAlarms = 0;
};

struct FileOutcome {
    bool judgeable = false;
    bool caught = false;
    bool falseAlarm = false;
    std::string failure;  // the run did not behave; the file does not count
};

// Through the core's calls as a program makes them; a doubt stops the run, so that a
// caught wrong password writes nothing.
ExitStatus Run(const std::string &path, std::u16string_view password, int &doubts,
               std::string &failure) {
    doubts = 0;
    JobRequest request;
    request.path = path;
    request.algorithm = Algorithm::Sha1;
    Outcome<Job> job = Prepare(std::move(request));
    if (!job.ok()) {
        failure = Sentence(job.refusal()).toStdString();
        return ExitStatus::Failed;
    }
    Outcome<Key> key = Unlock(job.value(), Utf8Password(password));
    if (!key.ok()) {
        failure = Sentence(key.refusal()).toStdString();
        return ExitStatus::Failed;
    }
    if (job.value().decrypts() && !Judge(job.value(), key.value()).fits) {
        ++doubts;
        return ExitStatus::Failed;
    }
    TransferProgress progress;
    const Outcome<std::string> written =
        nachtwache::Run(std::move(job.value()), std::move(key.value()), progress);
    if (!written.ok()) {
        failure = Sentence(written.refusal()).toStdString();
        return ExitStatus::Failed;
    }
    return ExitStatus::Done;
}

// The types the whole name stands for, mostly one.
std::string TypesOf(const QMimeDatabase &database, const QString &name) {
    QStringList types;
    for (const QMimeType &type : database.mimeTypesForFileName(name)) {
        types.append(type.name());
    }
    types.sort();
    return types.isEmpty() ? "(unknown)" : types.join(QStringLiteral(" / ")).toStdString();
}

// Whether the check can judge a file of this name and size at all: then random bytes, as a
// wrong password gives, do not fit.
bool Judgeable(const std::string &path, std::size_t size) {
    Bytes random(std::min(size, JudgedStartLength));
    PrepareCipherKey(Algorithm::Md5, crypto::CALG_RC4, u"Zufall")->transform(random);
    const QString name = QFile::decodeName(QByteArray::fromStdString(fs::path(path).filename()));
    return JudgeStart(name, random).fit != StartFit::NoJudgement;
}

FileOutcome Measure(const std::string &source, const std::string &folder) {
    FileOutcome outcome;
    int error = 0;
    const Bytes content = ReadWholeFile(source, error);
    const std::string plain = folder + "/" + fs::path(source).filename().string();
    const std::string container = plain + ".nachtwache";
    if (error != 0 || WriteFileNumbered(plain, content, Numbering::NeverOverwrite).errorNumber) {
        return {.failure = "cannot copy"};
    }
    int doubts = 0;
    if (Run(plain, RightPassword, doubts, outcome.failure) != ExitStatus::Done) {
        return outcome;
    }
    fs::remove(plain);
    outcome.judgeable = Judgeable(plain, content.size());

    const ExitStatus right = Run(container, RightPassword, doubts, outcome.failure);
    outcome.falseAlarm = doubts > 0;
    if (!outcome.falseAlarm &&
        (right != ExitStatus::Done || ReadWholeFile(plain, error) != content)) {
        outcome.failure = "the right password did not give the file back";
    }
    fs::remove(plain);
    Run(container, WrongPassword, doubts, outcome.failure);
    outcome.caught = doubts > 0;
    fs::remove(plain);
    fs::remove(container);
    return outcome;
}

}  // namespace
}  // namespace nachtwache

int main(int argc, char **argv) {
    using namespace nachtwache;
    if (argc != 2) {
        std::fprintf(stderr, "usage: corpus_check FOLDER < LIST\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string folder = argv[1];
    const QMimeDatabase database;
    std::map<std::string, Tally> tallies;
    std::vector<std::string> falseAlarms;
    std::vector<std::string> missed;
    for (std::string source; std::getline(std::cin, source);) {
        std::error_code ignored;
        if (source.empty() || fs::file_size(source, ignored) > LargestFile) {
            continue;
        }
        const FileOutcome outcome = Measure(source, folder);
        if (!outcome.failure.empty()) {
            std::fprintf(stderr, "skipped %s: %s\n", source.c_str(), outcome.failure.c_str());
            continue;
        }
        const QString name =
            QFile::decodeName(QByteArray::fromStdString(fs::path(source).filename().string()));
        Tally &tally = tallies[TypesOf(database, name)];
        ++tally.files;
        tally.judgeable += outcome.judgeable;
        tally.caught += outcome.caught;
        tally.falseAlarms += outcome.falseAlarm;
        if (outcome.falseAlarm) {
            falseAlarms.push_back(source);
        }
        if (outcome.judgeable && !outcome.caught) {
            missed.push_back(source);
        }
    }

    std::vector<std::pair<std::string, Tally>> rows(tallies.begin(), tallies.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return a.second.files > b.second.files; });
    Tally total;
    std::printf(
        "| type of the name | files | judgeable | wrong password caught | false alarms with the "
        "right password |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const auto &[type, tally] : rows) {
        std::printf("| %s | %d | %d | %d | %d |\n", type.c_str(), tally.files, tally.judgeable,
                    tally.caught, tally.falseAlarms);
        total.files += tally.files;
        total.judgeable += tally.judgeable;
        total.caught += tally.caught;
        total.falseAlarms += tally.falseAlarms;
    }
    std::printf("| all | %d | %d | %d | %d |\n", total.files, total.judgeable, total.caught,
                total.falseAlarms);
    for (const auto &source : falseAlarms) {
        std::printf("false alarm: %s\n", source.c_str());
    }
    for (const auto &source : missed) {
        std::printf("judgeable, but the wrong password was not caught: %s\n", source.c_str());
    }
    return falseAlarms.empty() && missed.empty() ? 0 : 1;
}
