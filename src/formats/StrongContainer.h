#pragma once

// Format 0200's container as libsodium makes it: its head, its key from Argon2id, its
// records from XChaCha20-Poly1305's secret stream.

// The container, all numbers little-endian:
//
//   offset   0, 16 bytes  "NACHTWACHE_by_QX", as in format 0100
//   offset  16,  4 bytes  "0200", the format version
//   offset  20,  4 bytes  "0001", the method: Argon2id + XChaCha20-Poly1305 secretstream
//   offset  24,  4 bytes  Argon2id passes (written: 3)
//   offset  28,  4 bytes  Argon2id memory in KiB (written: 262144)
//   offset  32, 16 bytes  salt, random for every container
//   offset  48, 24 bytes  secretstream header
//   offset  72, 32 bytes  check value: the second half of the 64-byte Argon2id output
//   offset 104            records
//
// The plain file is cut into pieces of 65536 bytes; the last piece holds the rest, 0 to
// 65535 bytes, so an empty file still has one record. Each piece becomes a record 17 bytes
// longer; the last carries TAG_FINAL, every other TAG_MESSAGE, and the first authenticates
// the 104-byte head as its additional data.
//
// How a run uses it:
//
//   encrypting  StartEncrypting(password), write head(), then sealRecords() on each chunk
//               of the plain file, the last chunk with endOfInput; finished() says the
//               final record is out.
//   decrypting  ReadHead() on the first bytes, DeriveKey() with the password,
//               StartDecrypting(), then openRecords() on each chunk of what follows the
//               head, the last with endOfInput. Plain text counts only once a call
//               answers Final: until then a later record may still be refused.
//
// Every check that can refuse a container before the password comes from ReadHead, before
// any large allocation. Objects that hold a key or a stream state keep it in libsodium's
// guarded, locked memory, wipe it when they go, and cannot be copied. Nothing here is
// thread-safe per object; distinct objects may be used on distinct threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "crypt/SecretBytes.h"
#include "crypt/Sodium.h"

namespace nachtwache::format0200 {

inline constexpr std::string_view Version = "0200";
inline constexpr std::string_view Method = "0001";

inline constexpr std::size_t HeadLength = 104;
inline constexpr std::size_t PieceLength = 65536;
inline constexpr std::size_t RecordOverhead = 17;
inline constexpr std::size_t RecordLength = PieceLength + RecordOverhead;
// A head and one empty record: the shortest container there can be.
inline constexpr std::size_t ShortestLength = HeadLength + RecordOverhead;
// What a reader of the format's first 24 bytes needs to tell incompatible containers.
inline constexpr std::size_t IdentityLength = 24;

struct Parameters {
    std::uint32_t passes = 0;
    std::uint32_t memoryKiB = 0;
    friend bool operator==(const Parameters &, const Parameters &) = default;
};

// libsodium's MODERATE: about half a second and 256 MiB on the development machines.
inline constexpr Parameters WrittenParameters{3, 262144};

// Whether a reader accepts these: passes 1-16, 8 MiB to 1 GiB, passes x MiB at most 4096,
// so that a hostile head cannot make the program allocate or compute without bound.
[[nodiscard]] bool WithinBounds(Parameters parameters);
// Whether they ask less than the least a reader accepts (no pass, under 8 MiB): outside
// the bounds, but too weak rather than too costly.
[[nodiscard]] bool BelowBounds(Parameters parameters);

// Every plain length has exactly one container length.
[[nodiscard]] constexpr std::uint64_t ContainerLength(std::uint64_t plainLength) {
    return HeadLength + plainLength + RecordOverhead * (plainLength / PieceLength + 1);
}
// The plain length of a container of this length; empty where no plain length gives it.
[[nodiscard]] std::optional<std::uint64_t> PlainLength(std::uint64_t containerLength);

// The container's head, its first 104 bytes, field by field in the order stored; numbers
// little-endian. Holds nothing secret.
struct Head {
    std::array<char, 16> magic{};   // "NACHTWACHE_by_QX"
    std::array<char, 4> version{};  // "0200"
    std::array<char, 4> method{};   // "0001": Argon2id and XChaCha20-Poly1305
    std::uint32_t passes = 0;       // Argon2id's
    std::uint32_t memoryKiB = 0;    // likewise
    std::array<std::uint8_t, 16> salt{};
    std::array<std::uint8_t, 24> streamHeader{};  // the secret stream's
    std::array<std::uint8_t, 32> check{};         // tells a wrong password for certain

    Parameters parameters() const { return {passes, memoryKiB}; }
    // As stored: the container's beginning and the first record's additional data.
    [[nodiscard]] std::array<std::uint8_t, HeadLength> bytes() const;
    [[nodiscard]] static Head FromBytes(std::span<const std::uint8_t, HeadLength> stored);
};

// The reader's checks, in the order they are made; the first that fails decides.
enum class HeadCheck {
    Valid,
    NeedsMore,              // too few bytes given to decide; give more, or the total
    Incompatible,           // under 24 bytes, or not "NACHTWACHE_by_QX" "0200" "0001"
    Damaged,                // a 0200 container under 121 bytes
    ParametersOutOfBounds,  // see WithinBounds
};

struct HeadReading {
    HeadCheck check = HeadCheck::NeedsMore;
    Parameters parameters{};     // as stored, from ParametersOutOfBounds on
    std::optional<Head> head{};  // when valid
};

// Reads the head from the container's first bytes. `start` holds at least the first
// min(104, total) bytes; more do no harm. `totalLength` is the container's whole length
// where it is known (a file's size, or what a stream delivered before it ended). A stream's
// reader that does not know it yet reads on until ShortestLength bytes have come or the
// input ended; with fewer bytes and no total the answer is NeedsMore.
[[nodiscard]] HeadReading ReadHead(std::span<const std::uint8_t> start,
                                   std::optional<std::uint64_t> totalLength);

// The 32-byte stream key derived from a password and a head.
class StreamKey {
public:
    StreamKey(StreamKey &&other) noexcept;
    StreamKey &operator=(StreamKey &&other) noexcept;
    StreamKey(const StreamKey &) = delete;
    StreamKey &operator=(const StreamKey &) = delete;
    ~StreamKey();

private:
    friend struct KeyAccess;
    explicit StreamKey(std::uint8_t *material);
    std::uint8_t *material_ = nullptr;  // sodium_malloc memory
};

enum class KeyCheck {
    Ok,
    WrongPassword,     // the check value differs: not this container's password, unless
                       // the salt, parameters or check value were changed, which looks
                       // the same to any reader
    DerivationFailed,  // Argon2id found no memory (or libsodium could not start); says
                       // nothing about the password
};

struct KeyDerivation {
    KeyCheck check = KeyCheck::DerivationFailed;
    std::optional<StreamKey> key{};  // when ok
};

// Runs Argon2id over the password's bytes (UTF-8 of its NFC form; the caller normalises)
// with the head's salt and parameters, and compares the check value in constant time.
// Takes as long as the parameters say: off the window's thread.
[[nodiscard]] KeyDerivation DeriveKey(const Head &head, const SecretBytes &password);

// What became of the records given to openRecords (or of one record).
enum class RecordCheck {
    More,         // every whole record given opened; more are due
    Final,        // the final record opened and nothing given follows it; any later byte
                  // handed in is refused
    NotOpened,    // a record failed to open: changed, cut, dropped, moved or from another file
    WrongTag,     // a tag other than exactly MESSAGE or FINAL
    WrongLength,  // a MESSAGE record not of 65536 plain bytes, a FINAL one of 65536 or more
    Truncated,    // the input ended before the final record
    BytesAfterFinal,
};
// Every check but More and Final: the container is damaged or incomplete.
[[nodiscard]] constexpr bool IsRefusal(RecordCheck check) {
    return check != RecordCheck::More && check != RecordCheck::Final;
}

struct RecordProgress {
    RecordCheck check = RecordCheck::More;
    std::size_t consumed = 0;  // bytes of the input used; the rest starts the next call
    std::size_t produced = 0;  // plain bytes written to the output
};

// Opens records one after another. Once a record is refused, every later call answers the
// same refusal, and the plain text of the refused record is not left in the output.
class Decryptor {
public:
    Decryptor(Decryptor &&other) noexcept;
    Decryptor &operator=(Decryptor &&other) noexcept;
    Decryptor(const Decryptor &) = delete;
    Decryptor &operator=(const Decryptor &) = delete;
    ~Decryptor();

    // Opens every whole record at the start of `input` and, with `endOfInput`, what is left
    // after them as the last. A partial record without `endOfInput` stays unconsumed: hand
    // it in again at the front of the next call. `plain` takes the plain text straight from
    // the records; input.size() bytes are always enough (fewer open fewer records). Any
    // chunk size works; chunks of whole records (N * RecordLength) leave nothing over.
    [[nodiscard]] RecordProgress openRecords(std::span<const std::uint8_t> input, bool endOfInput,
                                             std::span<std::uint8_t> plain);

    // One record: its RecordLength bytes, or all that is left when less is left. `plain`
    // holds record.size() - RecordOverhead bytes (with less, nothing is opened or consumed).
    // Answers More for a MESSAGE record and Final for the FINAL one; call finish() when the
    // input ends.
    [[nodiscard]] RecordProgress openRecord(std::span<const std::uint8_t> record,
                                            std::span<std::uint8_t> plain);
    // At the end of the input: Final when the final record opened, else Truncated (or the
    // refusal already made).
    [[nodiscard]] RecordCheck finish() const;

    bool finished() const { return phase_ == Phase::Finished; }

private:
    enum class Phase { Open, Finished, Refused };
    friend struct StreamAccess;
    Decryptor(std::uint8_t *state, const Head &head);
    RecordProgress refuse(RecordCheck check, std::span<std::uint8_t> written);

    std::uint8_t *stream_ = nullptr;  // sodium_malloc memory
    Head head_;
    bool firstRecord_ = true;
    Phase phase_ = Phase::Open;
    RecordCheck refusal_ = RecordCheck::More;
};

// Empty only when libsodium cannot start or no guarded memory is left.
[[nodiscard]] std::optional<Decryptor> StartDecrypting(const StreamKey &key, const Head &head);

struct SealProgress {
    bool ok = false;           // false only for a call after the final record, or a piece
                               // longer than PieceLength
    std::size_t consumed = 0;  // plain bytes sealed; the rest starts the next call
    std::size_t produced = 0;  // record bytes written to the output
};

// Seals pieces of plain text into records, in order.
class Encryptor {
public:
    Encryptor(Encryptor &&other) noexcept;
    Encryptor &operator=(Encryptor &&other) noexcept;
    Encryptor(const Encryptor &) = delete;
    Encryptor &operator=(const Encryptor &) = delete;
    ~Encryptor();

    // To be written before the first record.
    const Head &head() const { return head_; }

    // Seals every whole piece at the start of `plain` as a MESSAGE record and, with
    // `endOfInput`, the rest (0 to 65535 bytes) as the FINAL one. A partial piece without
    // `endOfInput` stays unconsumed. `records` holds SealedLength(plain.size(), endOfInput)
    // bytes (with less, fewer records are sealed).
    [[nodiscard]] SealProgress sealRecords(std::span<const std::uint8_t> plain, bool endOfInput,
                                           std::span<std::uint8_t> records);
    // One piece: PieceLength bytes give a MESSAGE record, fewer the FINAL one. `record`
    // holds piece.size() + RecordOverhead bytes.
    [[nodiscard]] SealProgress sealRecord(std::span<const std::uint8_t> piece,
                                          std::span<std::uint8_t> record);

    bool finished() const { return finished_; }

private:
    friend struct StreamAccess;
    Encryptor(std::uint8_t *state, const Head &head);

    std::uint8_t *stream_ = nullptr;  // sodium_malloc memory
    Head head_;
    bool firstRecord_ = true;
    bool finished_ = false;
};

// The record bytes that sealRecords makes from this much plain text.
[[nodiscard]] constexpr std::size_t SealedLength(std::size_t plainLength, bool endOfInput) {
    return plainLength / PieceLength * RecordLength +
           (endOfInput ? plainLength % PieceLength + RecordOverhead : 0);
}

struct Encrypting {
    KeyCheck check = KeyCheck::DerivationFailed;  // Ok or DerivationFailed
    std::optional<Encryptor> encryptor{};         // when ok
};

// Starts a new container: a fresh salt, the key and check value from the password, a fresh
// stream. Parameters a reader would refuse are never written (DerivationFailed). Takes as
// long as DeriveKey.
[[nodiscard]] Encrypting StartEncrypting(const SecretBytes &password,
                                         Parameters parameters = WrittenParameters);

// Test seam. When set, the salt and the stream header of new containers come from this
// function, called once with 16 bytes to fill and then once with 24, instead of from
// libsodium's generator, so that tests can make known containers byte for byte. nullptr
// restores the generator. Tests only; never set in the programs.
using RandomSource = void (*)(std::span<std::uint8_t> out);
void SetRandomSourceForTests(RandomSource source);

}  // namespace nachtwache::format0200
