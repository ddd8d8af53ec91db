#pragma once

#include <cstdint>
#include <string>

#include <QString>

namespace nachtwache {

struct ProgramVersion {
    std::int16_t major = 0;
    std::int16_t minor = 0;
    std::int16_t revision = 0;
};

ProgramVersion RunningProgramVersion();

// Flags: the low byte picks the shape (0: " (V2.1.0)", 1: "2.1.0", others: empty);
// bit 8 turns the revision into a letter (100 -> a, 150 -> b, ...) or nothing below 100.
QString AppVersionText(std::int32_t flags);
QString AppVersionText(std::int32_t flags, const ProgramVersion &version);

// The operating system's version as the original platform's version record held it; on
// Linux the kernel release, 6.1.0 for "6.1.0-18-amd64".
struct OsVersionRecord {
    std::uint32_t platformId = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
};

OsVersionRecord QueryOsVersion();
// Major in bits 24-31, minor in 16-23, build in 0-15.
std::int32_t PackedWindowsVersion(const OsVersionRecord &record);
std::int32_t PackedWindowsVersion();
// "major.minor.build"; "0.0.0" when the system could not be asked.
QString WindowsVersionText();
QString WindowsVersionText(std::int32_t packedVersion);

// The folder of the executable (links resolved), ending in "/".
std::string AppFolder();
std::string WithTrailingBackslash(const std::string &path);

}  // namespace nachtwache
