#pragma once

// Tables that several test files need, kept once.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "AppVersion.h"
#include "crypt/CryptMod.h"
#include "formats/Format0100.h"

namespace nachtwache::test {

// Containers written by the original program on Windows from Brief.txt.
struct OriginalContainer {
    const char *file;
    Algorithm algorithm;
};
inline constexpr char OriginalPassword[] = "geheim";
inline constexpr OriginalContainer OriginalContainers[] = {
    {"Brief-md2.txt.nachtwache", Algorithm::Md2},
    {"Brief-md5.txt.nachtwache", Algorithm::Md5},
    {"Brief-sha1.txt.nachtwache", Algorithm::Sha1},
};

// The container this program writes for plain with the password.
inline Bytes ContainerOf(const Bytes &plain, Algorithm algorithm, std::u16string_view password) {
    const std::string header = ContainerHeader(algorithm);
    Bytes container(header.begin(), header.end());
    const Bytes payload = EncryptText(algorithm, crypto::CALG_RC4, plain, password);
    container.insert(container.end(), payload.begin(), payload.end());
    return container;
}

// What the settings store may hold for the hash choice, and the choice it means; read from
// tests/data/stored-choices.txt, which the end-to-end script reads too.
struct StoredChoice {
    std::optional<QString> stored;  // empty: nothing stored
    Algorithm algorithm;
};
std::vector<StoredChoice> StoredChoices();

// The version as the build sets it, "2.1" and "2.1.0" for version 2.1.0.
inline QString ShortVersion() {
    return QStringLiteral("%1.%2").arg(AppVersionMajor).arg(AppVersionMinor);
}
inline QString FullVersion() {
    return ShortVersion() + QStringLiteral(".%1").arg(AppVersionRevision);
}

}  // namespace nachtwache::test
