// nachtwache-cli's arguments: the input split at NUL bytes, each part one argument of
// native bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace {

// A password comes from a file or a descriptor, not both, and a descriptor is no negative.
bool OneWayAtMost(const nachtwache::cli::PasswordSource &source) {
    return !(source.file && source.descriptor) && !(source.descriptor && *source.descriptor < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace nachtwache::cli;
    std::vector<std::string> parts(1);
    for (std::size_t index = 0; index < size && parts.size() <= 64; ++index) {
        if (data[index] == 0) {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(data[index]);
        }
    }
    std::vector<char *> argv{const_cast<char *>(ProgramName)};
    for (std::string &part : parts) {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);
    const QStringList arguments = ArgumentsOf(static_cast<int>(parts.size() + 1), argv.data());
    if (arguments.size() != static_cast<qsizetype>(parts.size())) {
        std::abort();
    }
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (parsed.action == CliAction::Refuse) {
        if (parsed.error.isEmpty()) {
            std::abort();  // a refusal always says why
        }
        return 0;
    }
    if (parsed.action != CliAction::Run) {
        return 0;
    }
    const CliRequest &request = parsed.request;
    const auto isArgument = [&](const std::string &bytes) {
        return std::ranges::find(parts, bytes) != parts.end();
    };
    // Names pass byte for byte; the checks the run relies on hold for every call it gets.
    if (request.files.empty() || !std::ranges::all_of(request.files, isArgument) ||
        std::ranges::count(request.files, std::string(StandardStream)) > 1 ||
        (request.output && (request.output->empty() || request.files.size() != 1)) ||
        !OneWayAtMost(request.password) || !OneWayAtMost(request.newPassword) ||
        (request.newPassword.given() && request.direction != nachtwache::RunDirection::Convert) ||
        request.jobs < 0) {
        std::abort();
    }
    return 0;
}
