/*
 * Formats the program's version and the running kernel's version, and finds the executable's
 * folder. The kernel release from uname is parsed into a version record. That record is packed
 * into one 32-bit value and unpacked again for text, so the packed form is what passes between the
 * query and the text.
 */
#include "routines/VersionRoutines.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "AppVersion.h"
#include "crypt/Windows1252.h"

namespace nachtwache {

namespace {

constexpr std::int32_t ShortRevisionFlag = 0x100;
constexpr std::uint32_t Win95Family = 1;
constexpr std::uint32_t NtFamily = 2;

// Without bit 8, the revision is appended as ".N". With it, revisions below 100 vanish, and others
// become the character whose Windows-1252 code is revision/100 + 96, so 100 gives 97, which is
// "a".
QString RevisionPart(std::int32_t flags, std::int16_t revision) {
    if ((flags & ShortRevisionFlag) == 0) {
        return QLatin1Char('.') + QString::number(revision);
    }
    if (revision < 100) {
        return {};
    }
    // Rounds half to even, as the original's conversion did: 150 -> b, 250 -> b, 251 -> c.
    const auto code = static_cast<long>(std::nearbyint(revision / 100.0 + 96));
    // Revisions of 15950 and above give a code beyond one byte, so they are shown as numbers; for
    // example, 20000 gives ".20000".
    if (code > 0xFF) {
        return QLatin1Char('.') + QString::number(revision);
    }
    return QString(QChar(DecodeWindows1252(static_cast<std::uint8_t>(code))));
}

}  // namespace

ProgramVersion RunningProgramVersion() {
    return {AppVersionMajor, AppVersionMinor, AppVersionRevision};
}

QString AppVersionText(std::int32_t flags) {
    return AppVersionText(flags, RunningProgramVersion());
}

QString AppVersionText(std::int32_t flags, const ProgramVersion &version) {
    const QString text = QString::number(version.major) + QLatin1Char('.') +
                         QString::number(version.minor) + RevisionPart(flags, version.revision);
    // Only the low byte picks the shape, so bit 8 does not disturb the switch. Flags 0x101 with
    // version 2.1 and revision 150 give "2.1b".
    switch (flags & 0xFF) {
        case 0:
            return QStringLiteral(" (V") + text + QLatin1Char(')');
        case 1:
            return text;
        default:
            return {};
    }
}

OsVersionRecord QueryOsVersion() {
    utsname names{};
    OsVersionRecord record;
    // On failure, the record stays all zero, which packs to 0 and shows as "0.0.0".
    if (::uname(&names) != 0) {
        return record;
    }
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    // sscanf stops at the first mismatch, so "6.1.0-18-amd64" gives 6, 1 and 0, while "6.8" gives
    // 6 and 8 with build 0. A release that does not start with a digit leaves the record at zero.
    if (std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build) >= 1) {
        record = {NtFamily, major, minor, build};
    }
    return record;
}

// Packed without sign arithmetic, so that a major version of 128 or more cannot overflow.
std::int32_t PackedWindowsVersion(const OsVersionRecord &record) {
    // A record of this family returns its build unpacked.
    if (record.platformId == Win95Family) {
        return static_cast<std::int32_t>(record.build);
    }
    // Each part is masked to its field, so a minor of 300 keeps only 44 instead of spilling into
    // the major.
    const std::uint32_t packed =
        (record.major & 0xFF) << 24 | (record.minor & 0xFF) << 16 | (record.build & 0xFFFF);
    return static_cast<std::int32_t>(packed);
}

std::int32_t PackedWindowsVersion() {
    return PackedWindowsVersion(QueryOsVersion());
}

QString WindowsVersionText() {
    return WindowsVersionText(PackedWindowsVersion());
}

QString WindowsVersionText(std::int32_t packedVersion) {
    // Shifting as unsigned keeps a major of 128 or more from being sign-extended into the higher
    // bits.
    const auto packed = static_cast<std::uint32_t>(packedVersion);
    return QStringLiteral("%1.%2.%3")
        .arg(packed >> 24 & 0xFF)
        .arg(packed >> 16 & 0xFF)
        .arg(packed & 0xFFFF);
}

std::string AppFolder() {
    std::error_code error;
    // When the link cannot be read, the folder is empty, and the result is "/".
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return WithTrailingBackslash(error ? std::string() : executable.parent_path().string());
}

std::string WithTrailingBackslash(const std::string &path) {
    // An empty path also gets "/".
    const bool endsInSeparator = !path.empty() && path.back() == '/';
    return endsInSeparator ? path : path + "/";
}

}  // namespace nachtwache
