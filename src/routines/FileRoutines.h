#pragma once

// How the program touches files. Paths are native byte strings with "/" as separator;
// names are literal (no wildcards). File contents are bytes, never converted.

#include <cstdint>
#include <span>
#include <string>

#include "crypt/Bytes.h"
#include "io/OutputFile.h"

namespace nachtwache {

// True for a regular file, after following links; folders, devices, FIFOs and sockets
// do not count, and neither does the empty path.
bool FileExists(const std::string &path);

// The whole file. On failure errorNumber receives the system's error number and the
// result holds what was read before it; errorNumber is left alone on success.
[[nodiscard]] Bytes ReadWholeFile(const std::string &path, int &errorNumber);

// The original's flag; its only caller passed 1. Nothing here replaces a file.
enum class Numbering : std::int32_t {
    NeverOverwrite = 1,
};

// Writes content to a new file (see OutputFile). No existing entry of any kind is touched:
// a taken name is numbered before its last extension, Brief(1).doc, Brief(2).doc and so
// on, also when it is taken only while the file is being written. On failure nothing is
// left behind.
[[nodiscard]] WriteOutcome WriteFileNumbered(const std::string &name,
                                             std::span<const std::uint8_t> content,
                                             Numbering numbering);

// Names a finished output file the way WriteFileNumbered names its files.
[[nodiscard]] WriteOutcome PublishNumbered(OutputFile &output, const std::string &name,
                                           Numbering numbering);

// The name that the counter gives: base + "(counter)" + last extension of the last
// component ("Brief.doc" -> "Brief(1).doc", "README" -> "README(1)", ".profil" ->
// "(1).profil").
std::string NumberedName(const std::string &name, std::int32_t counter);

// Linux keeps no short aliases: the path of a regular file comes back unchanged; a path
// that names none loses its last component.
std::string LongFileName(const std::string &path);

// Always false: there is no Windows 95 family here.
bool IsWin95Family();

// opener + text + the closer that matches "(", "[", "{" or "<"; any other opener closes
// itself.
std::string EncloseInPair(const std::string &text, const std::string &opener);

}  // namespace nachtwache
