#pragma once

// A container format as those who use it see it: what it tells about its key and password
// (FormatTraits), the keyed stream that opens or seals its chunks (ChunkCipher), and one
// container's format, read with its head or to be made (ContainerFormat). Nobody above
// this layer asks which format it has.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "crypt/Algorithm.h"
#include "crypt/Bytes.h"
#include "crypt/SecretBytes.h"
#include "formats/ChunkStream.h"

namespace nachtwache {

struct FormatTraits {
    // Its key takes long enough (the strong container's half second) to show progress for
    // it and to do other work meanwhile.
    bool keyTakesLong = false;
    // A wrong password is refused with certainty; otherwise only the judge can doubt it.
    bool wrongPasswordCertain = false;
    // Its password may hold any character; otherwise only those Windows-1252 has.
    bool anyPasswordCharacter = false;
    // Its container may give its password away (the original's weak kind): a password once
    // used in one is no secret any more, nor fit for a new container.
    bool givesPasswordAway = false;
    // How many bits of its key an attacker must search: the most a password can protect.
    int keyBits = 0;
};

// Format 0100: a hash keys RC4; no salt, no check value.
inline constexpr FormatTraits Format0100Traits{false, false, false, true, 40};
// Format 0200: Argon2id and authenticated records.
inline constexpr FormatTraits Format0200Traits{true, true, true, false, 256};

// The format that a container made with this algorithm has.
[[nodiscard]] constexpr FormatTraits TraitsOf(Algorithm algorithm) {
    return algorithm == Algorithm::Argon2id ? Format0200Traits : Format0100Traits;
}

// One container's keyed stream: it opens the container's chunks, or seals a plain file's.
// Wipes its state when it goes.
class ChunkCipher {
public:
    virtual ~ChunkCipher() = default;
    // The transfer's step; the cipher outlives the transfer.
    [[nodiscard]] virtual ChunkStep step() = 0;
    // Opens a copy of the payload's start, in place, leaving the stream where it was: for
    // the judge. False where the format needs no judge, or the stream cannot be copied.
    [[nodiscard]] virtual bool openTrial(Bytes &) const { return false; }
};

enum class KeyCheck {
    Ok,
    WrongPassword,  // told for certain by the container's check value
    NoMemory,       // the derivation found no memory: says nothing about the password
    Unavailable,    // the cipher library cannot build the key
};

struct DerivedKey {
    KeyCheck check = KeyCheck::Unavailable;
    std::unique_ptr<ChunkCipher> cipher;  // when ok
};

// One container's format: of a container read, with its head, or of one to be made.
class ContainerFormat {
public:
    virtual ~ContainerFormat() = default;
    [[nodiscard]] virtual FormatTraits traits() const = 0;
    [[nodiscard]] virtual Algorithm algorithm() const = 0;
    // What a new container begins with before its first chunk; empty where the head comes
    // with the key, its salt new for each container.
    [[nodiscard]] virtual std::string header() const = 0;
    // A new container's length for a plain text of plainLength.
    [[nodiscard]] virtual std::uint64_t containerLength(std::uint64_t plainLength) const = 0;
    // The plain text's length for the payload after the head; nothing where no container
    // of the format has that length.
    [[nodiscard]] virtual std::optional<std::uint64_t> plainLength(
        std::uint64_t payloadLength) const = 0;
    // The chunks a container's payload is read in to be opened, and those a plain file is
    // read in to be sealed.
    [[nodiscard]] virtual ChunkShape openingShape() const = 0;
    [[nodiscard]] virtual ChunkShape sealingShape() const = 0;
    // The key from the password's bytes as the traits ask (NFC UTF-8 where any character
    // is allowed, Windows-1252 otherwise): one that opens this container
    // when it was read, one that seals a new one otherwise. Where traits().keyTakesLong,
    // it takes about half a second and what keyMemoryMiB says.
    [[nodiscard]] virtual DerivedKey deriveKey(const SecretBytes &passwordBytes) const = 0;
    [[nodiscard]] virtual std::uint32_t keyMemoryMiB() const = 0;
};

// A new container's format, by the algorithm that keys it.
[[nodiscard]] std::shared_ptr<const ContainerFormat> NewContainerFormat(Algorithm algorithm);

}  // namespace nachtwache
