/*
 * Carries out --info by describing each planned file in turn and sending the result either to
 * standard output as an InfoLine or to the error stream as a refusal. A file is read through its
 * source descriptor or by its path. The exit status combines interruption, write failures on
 * standard output and whether every file was a container.
 */
#include "cli/InfoRun.h"

#include <QCoreApplication>

#include "cli/InfoLine.h"
#include "cli/MessageLine.h"
#include "run/ExitStatus.h"
#include "run/Interruption.h"

namespace nachtwache::cli {

namespace {

// Standard input carries a descriptor of zero or more; named files have none and are read by path.
Outcome<ContainerInfo> Describe(const FileJob &job) {
    return job.request.sourceDescriptor >= 0
               ? DescribeDescriptor(job.request.sourceDescriptor, job.request.path)
               : DescribeFile(job.request.path);
}

}  // namespace

int DescribeFiles(const Plan &plan, std::ostream &out, std::ostream &err) {
    bool allContainers = true;
    for (const FileJob &job : plan.jobs) {
        // Checked before each file, so the file being described when the signal came still
        // finishes.
        if (PendingInterruption() != 0) {
            return static_cast<int>(ExitStatus::Cancelled);
        }
        const Outcome<ContainerInfo> described = Describe(job);
        if (!described.ok()) {
            allContainers = false;
            // Refusals interleave with the lines in the order of the files.
            out.flush();
            err << ProgramName << ": " << DisplayName(job.request.path).toStdString() << ": "
                << OneLine(Sentence(described.refusal())).toStdString() << '\n';
            continue;
        }
        allContainers = allContainers && described.value().isContainer();
        out << InfoLine(job.request.path, described.value()).toStdString() << '\n';
        // A failed write ends the loop; the final flush then fails too and reports the output as
        // incomplete.
        if (!out) {
            break;
        }
    }
    if (!out.flush()) {
        // A full disk or a closed pipe: a script must not take the lines for all there is.
        err << ProgramName << ": "
            << QCoreApplication::translate("InfoRun",
                                           "Die Standardausgabe ließ sich nicht schreiben; die "
                                           "Beschreibungen sind unvollständig.")
                   .toStdString()
            << '\n';
        return static_cast<int>(ExitStatus::Failed);
    }
    return static_cast<int>(allContainers ? ExitStatus::Done : ExitStatus::Failed);
}

}  // namespace nachtwache::cli
