// The file run without a window, for tests that need it as a process of its own (killed,
// run in parallel, or under strace with injected faults).
//
//   fault_runner [-a ALGORITHM] PASSWORD PATH
//
// Prints "working" once the transfer has begun, each message the run shows as one line
// "message: TEXT", and exits with the run's status.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "routines/TextRoutines.h"
#include "run/Module1.h"
#include "support/ScriptedUserInterface.h"

int main(int argc, char **argv) {
    int argument = 1;
    std::int16_t algorithm = 1;
    if (argc > 2 && std::strcmp(argv[1], "-a") == 0) {
        algorithm = static_cast<std::int16_t>(std::atoi(argv[2]));
        argument = 3;
    }
    if (argc - argument != 2) {
        std::fprintf(stderr, "usage: fault_runner [-a ALGORITHM] PASSWORD PATH\n");
        return 64;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    nachtwache::test::ScriptedUserInterface ui;
    const QString password = QString::fromUtf8(argv[argument]);
    ui.passwords = {password};
    ui.whenWorking = [] {
        std::printf("working\n");
        std::fflush(stdout);
    };
    nachtwache::ProgramState state;
    state.CryptAlgId = algorithm;
    state.LoadFinished = true;
    const nachtwache::ExitStatus status = nachtwache::ProcessFile(state, ui, argv[argument + 1]);
    for (const auto &message : ui.messages) {
        std::printf("message: %s\n",
                    qPrintable(nachtwache::WithLineFeeds(message.text).replace('\n', ' ')));
    }
    return static_cast<int>(status);
}
