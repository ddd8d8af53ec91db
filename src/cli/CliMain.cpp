// nachtwache-cli: the terminal twin of the desktop program, for SSH, scripts, pipes and
// whole folders of containers. The same run and containers, no window system.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <iostream>
#include <string_view>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "cli/Batch.h"
#include "cli/CallPassword.h"
#include "cli/CommandLine.h"
#include "cli/InfoRun.h"
#include "cli/Plan.h"
#include "cli/Session.h"
#include "crypt/SecretStack.h"
#include "crypt/Sodium.h"
#include "io/ProcessStart.h"
#include "routines/UiLanguage.h"
#include "routines/VersionRoutines.h"
#include "run/AlgorithmChoice.h"
#include "run/ExitStatus.h"
#include "run/Interruption.h"

namespace {

using namespace nachtwache;
using namespace nachtwache::cli;

void Say(const QString &line) {
    std::cerr << ProgramName << ": " << line.toUtf8().constData() << '\n';
}

QString Text(const char *source) {
    return QCoreApplication::translate("CliMain", source);
}

// The numbers after option, read before anything parses the arguments properly, since by
// then the program has opened descriptors of its own.
void DescriptorsNamed(std::string_view option, int argc, char **argv, std::vector<int> &named) {
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        if (argument == "--") {
            break;
        }
        if (argument == option && index + 1 < argc) {
            argument = argv[++index];
        } else if (argument.starts_with(option) && argument.size() > option.size() &&
                   argument[option.size()] == '=') {
            argument.remove_prefix(option.size() + 1);
        } else {
            continue;
        }
        int fd = -1;
        if (std::from_chars(argument.data(), argument.data() + argument.size(), fd).ec ==
            std::errc{}) {
            named.push_back(fd);
        }
    }
}

std::vector<int> PasswordDescriptorsNamed(int argc, char **argv) {
    std::vector<int> named;
    DescriptorsNamed("--password-fd", argc, argv, named);
    DescriptorsNamed("--new-password-fd", argc, argv, named);
    return named;
}

// "-" reads standard input and writes standard output only where the caller opened them: a
// closed one holds /dev/null now, and would give an empty file or swallow the output.
QString WhyNotTheStandardStreams(const Plan &plan) {
    for (const FileJob &job : plan.jobs) {
        if (job.request.sourceDescriptor == STDIN_FILENO && !OpenAtStart(STDIN_FILENO)) {
            return Text(QT_TRANSLATE_NOOP(
                "CliMain", "Die Standardeingabe (\"-\", Dateideskriptor 0) ist nicht geöffnet."));
        }
        if (job.request.outputDescriptor == STDOUT_FILENO && !OpenAtStart(STDOUT_FILENO)) {
            return Text(QT_TRANSLATE_NOOP(
                "CliMain", "Die Standardausgabe (\"-\", Dateideskriptor 1) ist nicht geöffnet."));
        }
    }
    return {};
}

// The lines of --info and --test go to standard output: one that was closed holds
// /dev/null now, and would swallow them.
QString WhyNoResults(const char *option) {
    return OpenAtStart(STDOUT_FILENO)
               ? QString()
               : Text(QT_TRANSLATE_NOOP("CliMain",
                                        "Die Standardausgabe (Dateideskriptor 1) ist nicht "
                                        "geöffnet; %1 schreibt dorthin."))
                     .arg(QString::fromLatin1(option));
}

// --password-fd 0 with "-": the password's line comes first on standard input, the data
// after it, so the line is read before any file is looked at.
bool PasswordPrecedesData(const CliRequest &request, const Plan &plan) {
    return request.password.descriptor == STDIN_FILENO &&
           std::ranges::any_of(plan.jobs, [](const FileJob &job) {
               return job.request.sourceDescriptor == STDIN_FILENO;
           });
}

int JobsFor(const CliRequest &request) {
    return request.jobs > 0 ? request.jobs
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The desktop program's choice is read, never changed from here. Without one the twin makes
// the container that keeps a secret; the desktop keeps the original's default.
Algorithm AlgorithmFor(const CliRequest &request) {
    if (request.algorithm) {
        return *request.algorithm;
    }
    AppSettingsStore store;
    return StoredAlgorithmIfChosen(store).value_or(Algorithm::Argon2id);
}

// The password's source is looked at only when a file needs it: a missing or wrong file is
// named first. Without one, the terminal is asked.
GivenPassword GivenFrom(const PasswordSource &source) {
    if (!source.given()) {
        return {};
    }
    return [source](PasswordPurpose purpose, Terminal *terminal) {
        CallPassword read = ReadGivenPassword(source, purpose, terminal);
        // Reading leaves pieces of the password in this thread's vector registers.
        ClearVectorRegisters();
        return read;
    };
}

int Summarize(const std::vector<FileJob> &jobs, const std::vector<FileOutcome> &outcomes,
              bool quiet) {
    int done = 0;
    int failed = 0;
    int cancelled = 0;
    bool streamCancelled = false;
    for (std::size_t index = 0; index < outcomes.size(); ++index) {
        done += outcomes[index] == FileOutcome::Done ? 1 : 0;
        failed += outcomes[index] == FileOutcome::Failed ? 1 : 0;
        const bool cancel = outcomes[index] == FileOutcome::Cancelled;
        cancelled += cancel ? 1 : 0;
        streamCancelled = streamCancelled || (cancel && jobs[index].request.outputDescriptor >= 0);
    }
    if (outcomes.size() > 1 && !(quiet && done == static_cast<int>(outcomes.size()))) {
        // Each clause whole, so that a translation may word it freely.
        QString line = Text(QT_TRANSLATE_NOOP("CliMain", "%1 von %2 Dateien fertig"))
                           .arg(done)
                           .arg(outcomes.size());
        line += failed > 0 ? Text(QT_TRANSLATE_NOOP("CliMain", ", %1 nicht bearbeitet")).arg(failed)
                           : QString();
        line += cancelled > 0
                    ? Text(QT_TRANSLATE_NOOP("CliMain", ", %1 abgebrochen")).arg(cancelled)
                    : QString();
        Say(line + u'.');
    }
    if (cancelled > 0) {
        Say(streamCancelled ? Text(QT_TRANSLATE_NOOP(
                                  "CliMain", "Abgebrochen; die Standardausgabe ist unvollständig."))
                            : Text(QT_TRANSLATE_NOOP(
                                  "CliMain", "Abgebrochen; keine unfertige Datei blieb zurück.")));
        return static_cast<int>(ExitStatus::Cancelled);
    }
    return static_cast<int>(failed > 0 ? ExitStatus::Failed : ExitStatus::Done);
}

int Run(const CliRequest &request) {
    const Plan plan =
        MakePlan(request, {::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1});
    QString error = plan.error.isEmpty() ? WhyNotTheStandardStreams(plan) : plan.error;
    if (error.isEmpty() && plan.direction == RunDirection::Test) {
        error = WhyNoResults("--test");
    }
    if (!error.isEmpty()) {
        Say(error);
        return static_cast<int>(ExitStatus::Failed);
    }
    ProgramState state;
    state.CryptAlgId = AlgorithmFor(request);
    SessionSetup setup;
    setup.purpose = PurposeOf(plan, state.CryptAlgId);
    setup.prompt = PromptOf(plan);
    setup.decryptingPrompt = DecryptingPrompt();
    setup.filesToEncrypt = FilesToEncrypt(plan);
    setup.showProgress = ::isatty(STDERR_FILENO) == 1 && !request.quiet;
    setup.quiet = request.quiet;
    setup.bytesTotal = plan.bytesTotal;
    setup.files = static_cast<int>(plan.jobs.size());
    setup.force = request.force;
    setup.direction = plan.direction;
    setup.newPurpose = NewPasswordPurpose(state.CryptAlgId);
    setup.newPrompt = NewPasswordPrompt();
    Session session(setup, Terminal::Open(), GivenFrom(request.password),
                    GivenFrom(request.newPassword));
    if (PasswordPrecedesData(request, plan)) {
        session.obtainPasswordNow();
    }
    const std::vector<FileOutcome> outcomes = RunBatch(state, session, plan.jobs, JobsFor(request));
    return Summarize(plan.jobs, outcomes, request.quiet);
}

// --info: the plan's checks of names and standard input, then a line per file. Its lines go
// to standard output whatever that is, a terminal too.
int Describe(const CliRequest &request) {
    const Plan plan = MakePlan(request, {::isatty(STDIN_FILENO) == 1, false});
    QString error = plan.error.isEmpty() ? WhyNotTheStandardStreams(plan) : plan.error;
    if (error.isEmpty()) {
        error = WhyNoResults("--info");
    }
    if (!error.isEmpty()) {
        Say(error);
        return static_cast<int>(ExitStatus::Failed);
    }
    return DescribeFiles(plan, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char **argv) {
    PrepareProcess(PasswordDescriptorsNamed(argc, argv));
    // A file-size limit must fail the write with EFBIG, and a closed pipe with EPIPE, each
    // with a message, instead of killing the program mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C, SIGTERM and SIGHUP are noted for the whole call, at the prompt and between
    // files too, not only while a file is written: the call ends as cancelled.
    const InterruptionGuard interruptions;
    // The arguments are files and our options, never options for Qt.
    const UiLanguage language = LanguageOfEnvironment();
    SetProgramLanguage(language);
    // The parser's own error texts are Qt's; ours follow the same language.
    ProgramTranslations translations(language, AppFolder());
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    translations.install();
    if (!translations.complete()) {
        std::cerr << ProgramName << ": " << TranslationFile(AppFolder(), language)
                  << " is missing; the texts follow in German.\n";
    }
    if (!crypto::StartLibsodium()) {
        Say(Text(
            QT_TRANSLATE_NOOP("CliMain", "Die Bibliothek libsodium lässt sich nicht starten.")));
        return static_cast<int>(ExitStatus::Failed);
    }
    const ParsedCommandLine parsed = ParseCommandLine(ArgumentsOf(argc, argv));
    switch (parsed.action) {
        case CliAction::ShowHelp:
            std::cout << HelpText().toUtf8().constData();
            return static_cast<int>(ExitStatus::Done);
        case CliAction::ShowVersion:
            std::cout << VersionText().toUtf8().constData();
            return static_cast<int>(ExitStatus::Done);
        case CliAction::Refuse:
            Say(parsed.error);
            std::cerr << Text(QT_TRANSLATE_NOOP("CliMain", "Hilfe: %1 --help"))
                             .arg(QString::fromLatin1(ProgramName))
                             .toStdString()
                      << '\n';
            return static_cast<int>(ExitStatus::Failed);
        case CliAction::Run:
        case CliAction::ShowInfo:
            break;
    }
    const int status =
        parsed.action == CliAction::ShowInfo ? Describe(parsed.request) : Run(parsed.request);
    // Everything begun is cleaned up: now end by the signal, as the shell expects, so
    // that a loop over files stops at the first Ctrl-C. A signal that came when all was
    // done (a conversion's last rename under way, say) stopped nothing: the status tells
    // the truth instead.
    if (const int signalNumber = PendingInterruption();
        signalNumber != 0 && status != static_cast<int>(ExitStatus::Done)) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
    return status;
}
