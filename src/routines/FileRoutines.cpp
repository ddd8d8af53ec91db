/*
 * Provides file helpers: reading a whole file in growing chunks, writing a new file under a free
 * numbered name, and small path and text helpers. WriteFileNumbered creates the output, writes the
 * content, then hands it to PublishNumbered. Its callback turns each taken attempt into the next
 * NumberedName, and offers no name when the counter cannot grow.
 */
#include "routines/FileRoutines.h"

#include <sys/stat.h>

#include "io/InputFile.h"
#include "routines/NumberRoutines.h"

namespace nachtwache {

namespace {

// Each read pass grows the buffer by 1 MiB. Reading goes on until a zero count, whatever size the
// file reported at the start.
constexpr std::size_t ReadChunk = std::size_t{1} << 20;

std::string::size_type LastSeparator(const std::string &path) {
    return path.rfind('/');
}

}  // namespace

bool FileExists(const std::string &path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

Bytes ReadWholeFile(const std::string &path, int &errorNumber) {
    InputFile input = InputFile::Open(path, errorNumber);
    Bytes data;
    if (!input.isOpen()) {
        return data;
    }
    data.reserve(input.size());
    for (;;) {
        const std::size_t filled = data.size();
        // The buffer is grown, read into at its tail, then cut back to what arrived, so data never
        // ends in unread bytes.
        data.resize(filled + ReadChunk);
        const ReadResult result = input.read(std::span(data).subspan(filled));
        data.resize(filled + result.count);
        if (result.errorNumber != 0) {
            errorNumber = result.errorNumber;
        }
        if (result.errorNumber != 0 || result.count == 0) {
            return data;
        }
    }
}

WriteOutcome WriteFileNumbered(const std::string &name, std::span<const std::uint8_t> content,
                               Numbering numbering) {
    int errorNumber = 0;
    OutputFile output = OutputFile::CreateFor(name, errorNumber);
    if (!output.isOpen()) {
        return {name, errorNumber};
    }
    errorNumber = output.write(content);
    if (errorNumber != 0) {
        return {name, errorNumber};
    }
    return PublishNumbered(output, name, numbering);
}

WriteOutcome PublishNumbered(OutputFile &output, const std::string &name,
                             [[maybe_unused]] Numbering numbering) {
    return output.publish([&name](std::int32_t taken) -> std::optional<std::string> {
        // The counter ends up equal to taken, so taken 2 names Brief(2).doc.
        std::int32_t counter = taken - 1;
        if (!Increment(counter)) {
            return std::nullopt;
        }
        return NumberedName(name, counter);
    });
}

std::string NumberedName(const std::string &name, std::int32_t counter) {
    const auto separator = LastSeparator(name);
    const auto componentStart = separator == std::string::npos ? 0 : separator + 1;
    auto dot = name.rfind('.');
    // With no dot, or a dot only inside a folder name, the number goes at the end: "a.b/README"
    // gives "a.b/README(1)". A leading dot keeps ".profil" as the extension.
    if (dot == std::string::npos || dot < componentStart) {
        dot = name.size();
    }
    return name.substr(0, dot) + EncloseInPair(std::to_string(counter), "(") + name.substr(dot);
}

std::string LongFileName(const std::string &path) {
    if (FileExists(path)) {
        return path;
    }
    const auto separator = LastSeparator(path);
    // A path without "/" that names no regular file gives the empty string.
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool IsWin95Family() {
    return false;
}

std::string EncloseInPair(const std::string &text, const std::string &opener) {
    std::string closer = opener;
    if (opener == "(") {
        closer = ")";
    } else if (opener == "[") {
        closer = "]";
    } else if (opener == "{") {
        closer = "}";
    } else if (opener == "<") {
        closer = ">";
    }
    return opener + text + closer;
}

}  // namespace nachtwache
