/*
 * Turns the parsed request into a Plan of one FileJob per named file and answers what the terminal
 * session needs from it. MakePlan gives each job its source and its output descriptor or name. It
 * also records whether any file encrypts or decrypts, sums the sizes and keeps an error text.
 * PurposeOf, PromptOf and FilesToEncrypt then read those flags and jobs to choose the password
 * rule and the prompt and to count the encrypting files.
 */
#include "cli/Plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>

#include "formats/ContainerFormat.h"
#include "formats/Format0100.h"
#include "routines/VisibleText.h"

namespace nachtwache::cli {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("Plan", source);
}

// A regular file reports its size. Standard input that is not a regular file, such as a pipe,
// gives no size. A name that stat cannot read, or that is no regular file, counts as 0.
std::optional<std::uint64_t> SizeOf(const FileJob &job) {
    struct stat status {};
    const int result = job.request.sourceDescriptor >= 0
                           ? ::fstat(job.request.sourceDescriptor, &status)
                           : ::stat(job.request.path.c_str(), &status);
    if (result == 0 && S_ISREG(status.st_mode)) {
        return static_cast<std::uint64_t>(status.st_size);
    }
    // A pipe has no size; a name that is no file fails at once and weighs nothing.
    return job.request.sourceDescriptor >= 0 ? std::nullopt : std::optional<std::uint64_t>(0);
}

// Standard output appended to the source itself would be read back as more source, until
// the disk is full; cat refuses the same.
bool ReadsItsOwnOutput(const FileJob &job) {
    if (job.request.outputDescriptor < 0) {
        return false;
    }
    struct stat output {};
    struct stat source {};
    const int result = job.request.sourceDescriptor >= 0
                           ? ::fstat(job.request.sourceDescriptor, &source)
                           : ::stat(job.request.path.c_str(), &source);
    // A regular-file standard output with the same device and inode as the source is the source
    // itself.
    return result == 0 && ::fstat(job.request.outputDescriptor, &output) == 0 &&
           S_ISREG(output.st_mode) && output.st_dev == source.st_dev &&
           output.st_ino == source.st_ino;
}

FileJob JobFor(const CliRequest &request, const std::string &file) {
    FileJob job;
    job.request.path = file;
    job.request.direction = request.direction;
    // "-" reads standard input instead of opening a file.
    if (file == StandardStream) {
        job.request.sourceDescriptor = STDIN_FILENO;
    }
    // A test reads to the end and writes nothing, not even to standard output.
    if (request.direction == RunDirection::Test) {
        return job;
    }
    // Output goes to standard output when -o says "-" or when standard input is read without -o.
    // Otherwise a given -o name is passed on, and with neither the job keeps no output target.
    if (request.output == std::string(StandardStream) ||
        (!request.output && job.request.sourceDescriptor >= 0)) {
        job.request.outputDescriptor = STDOUT_FILENO;
    } else if (request.output) {
        job.request.outputName = *request.output;
    }
    return job;
}

}  // namespace

Plan MakePlan(const CliRequest &request, const StandardStreams &streams) {
    Plan plan;
    plan.direction = request.direction;
    plan.bytesTotal = 0;
    // Each problem overwrites plan.error, so the last one found is kept; the loop still builds
    // every job.
    for (const std::string &file : request.files) {
        if (file.empty()) {
            // The run's word for it is the original's one-file message, which is not the
            // reason here.
            plan.error =
                Text(QT_TRANSLATE_NOOP("Plan", "Ein leerer Name (\"\") bezeichnet keine Datei."));
        }
        FileJob job = JobFor(request, file);
        if (job.request.sourceDescriptor >= 0 && streams.inputIsTerminal) {
            plan.error = Text(QT_TRANSLATE_NOOP(
                "Plan",
                "Die Standardeingabe ist ein Terminal; bitte eine Datei oder eine Pipe angeben."));
        }
        if (job.request.outputDescriptor >= 0 && streams.outputIsTerminal) {
            plan.error = Text(QT_TRANSLATE_NOOP(
                "Plan",
                "Die Standardausgabe ist ein Terminal; bitte in eine Datei oder Pipe umleiten "
                "oder mit -o einen Namen angeben."));
        }
        if (ReadsItsOwnOutput(job)) {
            plan.error = Text(QT_TRANSLATE_NOOP("Plan",
                                                "%1: Die Eingabedatei ist die Standardausgabe "
                                                "selbst; sie würde ihre eigene Ausgabe lesen."))
                             .arg(VisibleName(file));
        }
        // The two flags together tell PromptOf whether the call mixes encrypting and decrypting
        // files.
        const bool decrypts = RunDecrypts(job.request.path, job.request.direction);
        plan.decrypts = plan.decrypts || decrypts;
        plan.encrypts = plan.encrypts || !decrypts;
        const std::optional<std::uint64_t> size = SizeOf(job);
        job.size = size.value_or(0);
        // The total stays known only while every size is: sizes 10 and 20 give 30, and a piped
        // standard input makes it nullopt for the rest of the loop.
        plan.bytesTotal =
            size && plan.bytesTotal ? std::optional(*plan.bytesTotal + *size) : std::nullopt;
        plan.jobs.push_back(std::move(job));
    }
    return plan;
}

PasswordPurpose PurposeOf(const Plan &plan, Algorithm algorithm) {
    // A single encrypting file makes the password a new one, whose rule then depends on the
    // algorithm.
    return plan.encrypts ? NewPasswordPurpose(algorithm) : PasswordPurpose::OpenContainer;
}

PasswordPurpose NewPasswordPurpose(Algorithm algorithm) {
    // Algorithms whose traits allow any password character get NewStrongContainer, which
    // CheckPassword does not test against Windows-1252.
    return TraitsOf(algorithm).anyPasswordCharacter ? PasswordPurpose::NewStrongContainer
                                                    : PasswordPurpose::NewContainer;
}

QString PromptOf(const Plan &plan) {
    switch (plan.direction) {
        case RunDirection::Convert:
            return Text(QT_TRANSLATE_NOOP("Plan", "Bisheriges Passwort: "));
        case RunDirection::Test:
            return Text(QT_TRANSLATE_NOOP("Plan", "Passwort zum Prüfen: "));
        case RunDirection::ByName:
        case RunDirection::Encrypt:
        case RunDirection::Decrypt:
            break;
    }
    // When the direction has no prompt of its own, a mix of encrypting and decrypting files gets
    // the combined wording.
    if (plan.encrypts && plan.decrypts) {
        return Text(QT_TRANSLATE_NOOP("Plan", "Passwort zum Ver- und Entschlüsseln: "));
    }
    return plan.encrypts ? Text(QT_TRANSLATE_NOOP("Plan", "Passwort zum Verschlüsseln: "))
                         : DecryptingPrompt();
}

QString NewPasswordPrompt() {
    return Text(QT_TRANSLATE_NOOP("Plan", "Neues Passwort: "));
}

QString DecryptingPrompt() {
    return Text(QT_TRANSLATE_NOOP("Plan", "Passwort zum Entschlüsseln: "));
}

int FilesToEncrypt(const Plan &plan) {
    return static_cast<int>(std::ranges::count_if(plan.jobs, [](const FileJob &job) {
        return !RunDecrypts(job.request.path, job.request.direction);
    }));
}

}  // namespace nachtwache::cli
