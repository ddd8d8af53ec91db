// The file run without a window, for tests that need it as a process of its own (killed,
// run in parallel, or under strace with injected faults).
//
//   fault_runner [-a ALGORITHM] PASSWORD PATH
//
// Prints "working" once the transfer has begun, each refusal as one line "message: TEXT",
// and exits with the run's status.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/ScriptedRun.h"

int main(int argc, char **argv) {
    int argument = 1;
    auto algorithm = nachtwache::Algorithm::Md2;
    if (argc > 2 && std::strcmp(argv[1], "-a") == 0) {
        algorithm = static_cast<nachtwache::Algorithm>(std::atoi(argv[2]));
        argument = 3;
    }
    if (argc - argument != 2) {
        std::fprintf(stderr, "usage: fault_runner [-a ALGORITHM] PASSWORD PATH\n");
        return 64;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    nachtwache::test::ScriptedRun run;
    run.passwords = {QString::fromUtf8(argv[argument])};
    run.whenWorking = [] {
        std::printf("working\n");
        std::fflush(stdout);
    };
    const nachtwache::test::ScriptedResult result = run.run(argv[argument + 1], algorithm);
    for (const QString &message : run.messages) {
        std::printf("message: %s\n", qPrintable(QString(message).replace('\n', ' ')));
    }
    return static_cast<int>(result.status);
}
