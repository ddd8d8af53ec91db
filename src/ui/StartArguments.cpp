#include "ui/StartArguments.h"

#include <sys/stat.h>

#include <cerrno>

namespace nachtwache {

namespace {

StartRequest OneArgument(const std::string &argument,
                         const std::function<bool(const std::string &)> &nameTaken) {
    if (argument.empty()) {
        return {StartKind::MainWindow, {}};
    }
    // Only asked when the word could be an option at all: no file name is looked up twice.
    if ((argument == "--help" || argument == "--version") && !nameTaken(argument)) {
        return {argument == "--help" ? StartKind::Help : StartKind::Version, {}};
    }
    return {StartKind::FileRun, argument};
}

}  // namespace

StartRequest ClassifyStart(const std::vector<std::string> &arguments,
                           const std::function<bool(const std::string &)> &nameTaken) {
    switch (arguments.size()) {
        case 0:
            return {StartKind::MainWindow, {}};
        case 1:
            return OneArgument(arguments[0], nameTaken);
        case 2:
            if (arguments[0] == "--convert") {
                return {StartKind::Convert, arguments[1]};
            }
            if (arguments[0] == "--test") {
                return {StartKind::Test, arguments[1]};
            }
            break;
        default:
            break;
    }
    return {StartKind::TooManyFiles, {}};
}

bool NameTaken(const std::string &name) {
    struct stat status {};
    // Where the folder cannot be looked into, the word stays a name, as it always was.
    return ::lstat(name.c_str(), &status) == 0 || errno != ENOENT;
}

}  // namespace nachtwache
