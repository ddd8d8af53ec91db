/*
 * Reads and writes the format 0100 head and builds its RC4 cipher. ReadContainerHeader judges the
 * 24-byte head field by field through OriginalHead and ReadHexField. StartsAsContainer also admits
 * a format 0200 start on its magic and version alone. OriginalFormat::deriveKey makes an RC4 key
 * from the password with the head's hash, and the cipher it returns runs StreamStep over each
 * chunk in place.
 */
#include "formats/Format0100.h"

#include <algorithm>
#include <cctype>

#include "crypt/CryptMod.h"
#include "routines/NumberRoutines.h"

namespace nachtwache {

namespace {

constexpr std::size_t MagicLength = ContainerMagic.size();
constexpr std::size_t VersionLength = 4;
constexpr std::size_t AlgorithmFieldLength = 4;
static_assert(MagicLength + VersionLength + AlgorithmFieldLength == ContainerHeaderLength);

std::string_view Field(std::span<const std::uint8_t> data, std::size_t offset, std::size_t length) {
    return {reinterpret_cast<const char *>(data.data()) + offset, length};
}

int HexDigitValue(char character) {
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Strings of different length never match, so a name shorter than the extension compares false.
bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right) {
    return std::ranges::equal(left, right, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

// The version text comes from the same HexPadded call that ReadContainerHeader compares against,
// and an algorithm id such as 3 becomes four hexadecimal digits.
std::string ContainerHeader(Algorithm algorithm) {
    return std::string(ContainerMagic) + HexPadded(ContainerFormatVersion, VersionLength) +
           HexPadded(static_cast<std::int16_t>(algorithm), AlgorithmFieldLength);
}

// Needs only 20 bytes, for magic and version; the method and everything after are left to the
// strong container's own reader.
bool StartsAsStrongContainer(std::span<const std::uint8_t> data) {
    constexpr std::string_view StrongVersion = "0200";
    return data.size() >= MagicLength + VersionLength &&
           Field(data, 0, MagicLength) == ContainerMagic &&
           Field(data, MagicLength, VersionLength) == StrongVersion;
}

bool StartsAsContainer(std::span<const std::uint8_t> data) {
    return StartsAsStrongContainer(data) || ReadContainerHeader(data).check == HeaderCheck::Valid;
}

// Copies the first 24 bytes field by field. stored must hold that many, which ReadContainerHeader
// checks before calling.
OriginalHead OriginalHead::FromBytes(std::span<const std::uint8_t> stored) {
    OriginalHead head;
    const auto take = [&stored](auto &field, std::size_t offset) {
        std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>(offset), field.size(),
                    reinterpret_cast<std::uint8_t *>(field.data()));
    };
    take(head.magic, 0);
    take(head.version, MagicLength);
    take(head.algorithm, MagicLength + VersionLength);
    return head;
}

HeaderReading ReadContainerHeader(std::span<const std::uint8_t> data) {
    if (data.size() < ContainerHeaderLength) {
        return {HeaderCheck::TooShort};
    }
    const OriginalHead head = OriginalHead::FromBytes(data);
    if (std::string_view(head.magic.data(), head.magic.size()) != ContainerMagic) {
        return {HeaderCheck::WrongMagic};
    }
    if (head.field(head.version) != HexPadded(ContainerFormatVersion, VersionLength)) {
        return {HeaderCheck::WrongVersion};
    }
    // The raw id is kept even when IsHash rejects it, so a caller can report the unknown value;
    // "0002" reads as 2, "00zz" as 0.
    const auto algorithm = static_cast<Algorithm>(ReadHexField(head.field(head.algorithm)));
    if (!IsHash(algorithm)) {
        return {HeaderCheck::UnknownAlgorithm, algorithm};
    }
    return {HeaderCheck::Valid, algorithm};
}

std::int16_t ReadHexField(std::string_view field) {
    std::uint16_t value = 0;
    for (const char character : field) {
        const int digit = HexDigitValue(character);
        if (digit < 0) {
            break;
        }
        // Four digits fill the 16-bit value exactly: "FFFF" gives 0xFFFF, which is -1 as
        // std::int16_t.
        value = static_cast<std::uint16_t>(value << 4 | digit);
    }
    return static_cast<std::int16_t>(value);
}

bool IsContainerName(const std::string &path) {
    // For "x.NACHTWACHE" the tail is ".NACHTWACHE" and matches. A path shorter than the extension
    // is compared whole and fails on length.
    const std::size_t tailLength = std::min(path.size(), ContainerExtension.size());
    return EqualIgnoringAsciiCase(std::string_view(path).substr(path.size() - tailLength),
                                  ContainerExtension);
}

std::string PlainNameOf(const std::string &containerPath) {
    // Drops the last 11 characters whatever they are; a path of 11 characters or fewer gives an
    // empty string.
    return containerPath.substr(
        0, containerPath.size() - std::min(containerPath.size(), ContainerExtension.size()));
}

std::string ContainerNameOf(const std::string &plainPath) {
    return plainPath + std::string(ContainerExtension);
}

ChunkShape StreamShape() {
    return {TransferChunkSize, TransferChunkSize};
}

ChunkStep StreamStep(crypto::CipherKey &key) {
    // Only a reference to key is kept, so the key must outlive the step. Chunks must come in file
    // order because each transform advances the key's stream. spare and last go unused, and size
    // stays as it is.
    return [&key](std::vector<std::uint8_t> &bytes, std::size_t &size, std::vector<std::uint8_t> &,
                  bool) {
        key.transform(std::span(bytes).first(size));
        return true;
    };
}

namespace {

// RC4 opens and seals alike; its copy decrypts the judge's trial.
class Rc4Cipher final : public ChunkCipher {
public:
    explicit Rc4Cipher(crypto::CipherKey key) : key_(std::move(key)) {}
    ChunkStep step() override { return StreamStep(key_); }
    bool openTrial(Bytes &start) const override {
        // A copy decrypts the trial, so the real key's stream still starts at the payload's first
        // byte; a failed clone reports the trial as not run.
        std::optional<crypto::CipherKey> trial = key_.clone();
        if (!trial) {
            return false;
        }
        trial->transform(start);
        return true;
    }

private:
    crypto::CipherKey key_;
};

}  // namespace

ChunkShape OriginalFormat::openingShape() const {
    return StreamShape();
}

ChunkShape OriginalFormat::sealingShape() const {
    return StreamShape();
}

DerivedKey OriginalFormat::deriveKey(const SecretBytes &passwordBytes) const {
    // The result is only ever Ok or empty: with no check value stored, a wrong password is not
    // caught here and simply yields other output.
    std::optional<crypto::CipherKey> key =
        PrepareCipherKey(algorithm_, crypto::CALG_RC4, passwordBytes.bytes());
    if (!key) {
        return {};
    }
    return {KeyCheck::Ok, std::make_unique<Rc4Cipher>(std::move(*key))};
}

}  // namespace nachtwache
