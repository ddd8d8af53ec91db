#include "cli/Batch.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "cli/FileConsole.h"

namespace nachtwache::cli {

namespace {

constexpr auto DrawingPause = std::chrono::milliseconds(100);

// The run itself says only that it takes one regular file; here the reason is known.
QString WhyNotAFile(const std::string &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? QStringLiteral("Die Datei gibt es nicht.")
                               : QStringLiteral("Die Datei ist nicht zugänglich: ") +
                                     QString::fromLocal8Bit(std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral(
            "Das ist ein Ordner; seine Container nennt zum Beispiel "
            "\"Ordner/*.nachtwache\".");
    }
    return S_ISREG(status.st_mode) ? QString() : QStringLiteral("Das ist keine gewöhnliche Datei.");
}

// A run ended by a signal counts as cancelled, as Ctrl-C at the prompt does.
FileOutcome OutcomeOf(ExitStatus status, const Session &session) {
    if (status == ExitStatus::Done) {
        return FileOutcome::Done;
    }
    if (status == ExitStatus::Failed) {
        return FileOutcome::Failed;
    }
    return session.passwordRefused() ? FileOutcome::Failed : FileOutcome::Cancelled;
}

FileOutcome RunOne(const ProgramState &state, Session &session, const FileJob &job) {
    if (job.options.sourceDescriptor < 0) {
        if (const QString problem = WhyNotAFile(job.path); !problem.isEmpty()) {
            session.report(job.path, problem, MessageButtons::Ok);
            session.fileEnded(job.path, ExitStatus::Failed, job.size, 0);
            return FileOutcome::Failed;
        }
    }
    FileConsole ui(session, job.path);
    const FileRunResult result = ProcessFile(state, ui, job.path, job.options);
    session.fileEnded(job.path, result, job.size, ui.transferred());
    return OutcomeOf(result.status, session);
}

}  // namespace

std::vector<FileOutcome> RunBatch(const ProgramState &state, Session &session,
                                  const std::vector<FileJob> &jobs, int atOnce) {
    std::vector<FileOutcome> outcomes(jobs.size(), FileOutcome::Cancelled);
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t workersLeft = std::min<std::size_t>(static_cast<std::size_t>(atOnce), jobs.size());

    auto work = [&] {
        for (std::size_t index = next++; index < jobs.size() && !session.stopping();
             index = next++) {
            outcomes[index] = RunOne(state, session, jobs[index]);
        }
        std::lock_guard lock(mutex);
        --workersLeft;
        ended.notify_all();
    };
    std::vector<std::thread> workers;
    for (std::size_t count = workersLeft; count > 0; --count) {
        workers.emplace_back(work);
    }
    {
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, DrawingPause, [&] { return workersLeft == 0; })) {
            lock.unlock();
            session.drawProgress();
            lock.lock();
        }
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    session.clearProgress();
    if (session.passwordRefused()) {
        for (FileOutcome &outcome : outcomes) {
            outcome = outcome == FileOutcome::Cancelled ? FileOutcome::Failed : outcome;
        }
    }
    return outcomes;
}

}  // namespace nachtwache::cli
