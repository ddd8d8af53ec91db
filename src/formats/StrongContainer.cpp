/*
 * Implements the format 0200 container on libsodium. A head of identity text, Argon2id passes and
 * memory as little-endian numbers, a salt, the secretstream header and a check value comes before
 * records of at most RecordLength bytes. Argon2id turns the password and salt into a stream key
 * plus the check value, so DeriveKey catches a wrong password before any record is opened. Opening
 * runs ReadHead, DeriveKey, StartDecrypting and then openRecords, and sealing runs
 * StartEncrypting, writes the head and then calls sealRecords. Key material and stream states live
 * in sodium_malloc memory, owned by the move-only StreamKey, Decryptor and Encryptor.
 */
#include "formats/StrongContainer.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace nachtwache::format0200 {

namespace {

using SecretStream = crypto_secretstream_xchacha20poly1305_state;

constexpr std::string_view Magic = "NACHTWACHE_by_QX";
constexpr std::size_t VersionOffset = 16;
constexpr std::size_t MethodOffset = 20;
constexpr std::size_t SaltLength = sizeof(Head::salt);
constexpr std::size_t StreamHeaderLength = sizeof(Head::streamHeader);
constexpr std::size_t KeyLength = 32;
constexpr std::size_t CheckLength = sizeof(Head::check);

// The identity text, magic then version then method, fills IdentityLength exactly.
static_assert(Magic.size() + Version.size() + Method.size() == IdentityLength);
static_assert(SaltLength == crypto_pwhash_SALTBYTES);
static_assert(StreamHeaderLength == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(KeyLength == crypto_secretstream_xchacha20poly1305_KEYBYTES);
// The head's fields, two four-byte numbers among them, add up to HeadLength, so Head::bytes and
// Head::FromBytes stay inside their arrays.
static_assert(sizeof(Head::magic) + sizeof(Head::version) + sizeof(Head::method) +
                  sizeof(Head::passes) + sizeof(Head::memoryKiB) + SaltLength + StreamHeaderLength +
                  CheckLength ==
              HeadLength);
static_assert(RecordOverhead == crypto_secretstream_xchacha20poly1305_ABYTES);
// openRecord and sealRecord tell a full piece from the last one by these two tags, so their values
// are pinned.
static_assert(crypto_secretstream_xchacha20poly1305_TAG_MESSAGE == 0x00);
static_assert(crypto_secretstream_xchacha20poly1305_TAG_FINAL == 0x03);

// Argon2id bounds that a head must keep to be read or written: 1 to 16 passes and 8192 to 1048576
// KiB, which is 8 MiB to 1 GiB.
constexpr std::uint32_t MinPasses = 1;
constexpr std::uint32_t MaxPasses = 16;
constexpr std::uint32_t MinMemoryKiB = 8192;
constexpr std::uint32_t MaxMemoryKiB = 1048576;
// passes x MiB <= 4096, kept in KiB so that memory sizes between whole MiB count exactly.
constexpr std::uint64_t MaxPassesTimesKiB = 4096ULL * 1024;

// Null unless a test sets one; FillRandom and StartEncrypting read it on each use.
std::atomic<RandomSource> randomSource{nullptr};

// The programs start libsodium first thing; a test that did not is started here, before
// the first call that needs it.
bool SodiumReady() {
    return crypto::StartLibsodium();
}

// Little-endian: the bytes 00 20 00 00 read as 0x2000, which is 8192. There is no bounds check, so
// offset + 4 must lie inside bytes.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

void WriteU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t index = 0; index < 4; ++index) {
        bytes[offset + index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
}

// start must hold IdentityLength bytes, which ReadHead checks first. The parameters and everything
// after them are not examined here.
bool HasIdentity(std::span<const std::uint8_t> start) {
    const auto text = [&](std::size_t offset, std::size_t length) {
        return std::string_view(reinterpret_cast<const char *>(start.data()) + offset, length);
    };
    return text(0, Magic.size()) == Magic && text(VersionOffset, Version.size()) == Version &&
           text(MethodOffset, Method.size()) == Method;
}

// Uses a test's source when one is set, else libsodium's randombytes_buf.
void FillRandom(std::span<std::uint8_t> out) {
    if (const RandomSource source = randomSource.load()) {
        source(out);
    } else {
        randombytes_buf(out.data(), out.size());
    }
}

// Argon2id's 64 bytes: the stream key, then the check value. Empty when Argon2id fails.
std::uint8_t *DeriveMaterial(const Head &head, const SecretBytes &password) {
    // Out-of-bounds parameters fail here too, so a read head cannot make Argon2id run past the
    // bounds. The caller owns the returned memory and frees it with sodium_free.
    if (!WithinBounds(head.parameters()) || !SodiumReady()) {
        return nullptr;
    }
    auto *material = static_cast<std::uint8_t *>(sodium_malloc(KeyLength + CheckLength));
    if (material == nullptr) {
        return nullptr;
    }
    const Parameters parameters = head.parameters();
    // libsodium wants a pointer even for the empty password, which SecretBytes holds as none.
    static const char nothing = 0;
    const auto passwordBytes = password.bytes();
    const char *passwordData =
        passwordBytes.empty() ? &nothing : reinterpret_cast<const char *>(passwordBytes.data());
    // Memory goes in as bytes and is widened before the multiply, so 8192 KiB becomes 8388608
    // bytes. Argon2id fills KeyLength + CheckLength bytes, with the key first.
    if (crypto_pwhash(material, KeyLength + CheckLength, passwordData, passwordBytes.size(),
                      head.salt.data(), parameters.passes, std::size_t{parameters.memoryKiB} * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        sodium_free(material);
        return nullptr;
    }
    return material;
}

// sodium_malloc keeps secrets between guard pages and locks them out of swap, quietly
// where the lock limit is reached; no sodium_mlock of our own is needed on top.
SecretStream *AllocateStream() {
    return static_cast<SecretStream *>(sodium_malloc(sizeof(SecretStream)));
}

// Outside this file the stream state is held as a byte pointer; this converts it back for
// libsodium.
SecretStream *AsStream(std::uint8_t *state) {
    return reinterpret_cast<SecretStream *>(state);
}

}  // namespace

// Lets the functions here wrap derived material in a StreamKey and read its key bytes.
struct KeyAccess {
    static StreamKey make(std::uint8_t *material) { return StreamKey(material); }
    static const std::uint8_t *key(const StreamKey &key) { return key.material_; }
};

// Lets the functions here build a Decryptor or Encryptor around an allocated stream state, which
// the new object then owns.
struct StreamAccess {
    static Decryptor decryptor(std::uint8_t *state, const Head &head) {
        return Decryptor(state, head);
    }
    static Encryptor encryptor(std::uint8_t *state, const Head &head) {
        return Encryptor(state, head);
    }
};

// The product limit applies only where both values are high: 4 passes at 1048576 KiB make 4194304
// and are just allowed, while 5 passes at that memory are refused.
bool WithinBounds(Parameters parameters) {
    return parameters.passes >= MinPasses && parameters.passes <= MaxPasses &&
           parameters.memoryKiB >= MinMemoryKiB && parameters.memoryKiB <= MaxMemoryKiB &&
           std::uint64_t{parameters.passes} * parameters.memoryKiB <= MaxPassesTimesKiB;
}

// True when either value is under its minimum, whatever the other is; a head with 0 passes and
// memory over the maximum counts as below.
bool BelowBounds(Parameters parameters) {
    return parameters.passes < MinPasses || parameters.memoryKiB < MinMemoryKiB;
}

std::optional<std::uint64_t> PlainLength(std::uint64_t containerLength) {
    if (containerLength < ShortestLength) {
        return std::nullopt;
    }
    const std::uint64_t records = containerLength - HeadLength;
    // For HeadLength + 2 * RecordLength + 20 bytes there are two whole records and a rest of 20, a
    // last record with 3 plain bytes, giving 2 * PieceLength + 3. A rest of 0 to 16 bytes cannot
    // be a record and gives no length.
    const std::uint64_t whole = records / RecordLength;
    const std::uint64_t rest = records % RecordLength;
    // The last record is the short one: 17 to 65552 bytes, never a whole record or less
    // than its overhead.
    if (rest < RecordOverhead) {
        return std::nullopt;
    }
    return whole * PieceLength + (rest - RecordOverhead);
}

namespace {

// Writes a field at the writer's place and moves it on; reads likewise.
class FieldWriter {
public:
    // There are no bounds checks: fields are written back to back from the start, and the
    // head-size static_assert keeps Head::bytes inside its array.
    explicit FieldWriter(std::span<std::uint8_t> out) : out_(out) {}
    template <typename Field>
    void bytes(const Field &field) {
        std::memcpy(out_.data() + at_, field.data(), field.size());
        at_ += field.size();
    }
    void number(std::uint32_t value) {
        WriteU32(out_, at_, value);
        at_ += sizeof(value);
    }

private:
    std::span<std::uint8_t> out_;
    std::size_t at_ = 0;
};

class FieldReader {
public:
    // Mirrors FieldWriter, so the reads must follow the writes' order field for field.
    explicit FieldReader(std::span<const std::uint8_t> in) : in_(in) {}
    template <typename Field>
    void bytes(Field &field) {
        std::memcpy(field.data(), in_.data() + at_, field.size());
        at_ += field.size();
    }
    void number(std::uint32_t &value) {
        value = ReadU32(in_, at_);
        at_ += sizeof(value);
    }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

}  // namespace

// Gives the head as stored, fields in order and numbers little-endian. FromBytes then bytes
// returns the very bytes read, and the first record's additional data depends on that.
std::array<std::uint8_t, HeadLength> Head::bytes() const {
    std::array<std::uint8_t, HeadLength> stored{};
    FieldWriter out(stored);
    out.bytes(magic);
    out.bytes(version);
    out.bytes(method);
    out.number(passes);
    out.number(memoryKiB);
    out.bytes(salt);
    out.bytes(streamHeader);
    out.bytes(check);
    return stored;
}

// The fixed-extent span makes the caller supply exactly HeadLength bytes. Nothing is judged here;
// ReadHead checks identity and parameters.
Head Head::FromBytes(std::span<const std::uint8_t, HeadLength> stored) {
    Head head;
    FieldReader in(stored);
    in.bytes(head.magic);
    in.bytes(head.version);
    in.bytes(head.method);
    in.number(head.passes);
    in.number(head.memoryKiB);
    in.bytes(head.salt);
    in.bytes(head.streamHeader);
    in.bytes(head.check);
    return head;
}

HeadReading ReadHead(std::span<const std::uint8_t> start,
                     std::optional<std::uint64_t> totalLength) {
    // A known length under IdentityLength cannot be a container, whatever start holds.
    if (totalLength && *totalLength < IdentityLength) {
        return {HeadCheck::Incompatible};
    }
    // The whole length is unknown or start is cut short, so the caller must supply more bytes
    // before anything can be judged.
    if (start.size() < IdentityLength) {
        return {HeadCheck::NeedsMore};
    }
    if (!HasIdentity(start)) {
        return {HeadCheck::Incompatible};
    }
    // With the identity right, a known length under ShortestLength marks a damaged container
    // rather than a plain file. With the length unknown, a short start only means more bytes are
    // due.
    if (totalLength ? *totalLength < ShortestLength : start.size() < ShortestLength) {
        return {totalLength ? HeadCheck::Damaged : HeadCheck::NeedsMore};
    }
    // Even when the known length is long enough, the head is parsed only from bytes actually
    // given.
    if (start.size() < HeadLength) {
        return {HeadCheck::NeedsMore};
    }
    HeadReading reading{HeadCheck::Valid, {}, Head::FromBytes(start.first<HeadLength>())};
    reading.parameters = reading.head->parameters();
    // The head is dropped but its parameters stay in the reading, so a caller can still tell weak
    // from hostile values with BelowBounds.
    if (!WithinBounds(reading.parameters)) {
        reading.check = HeadCheck::ParametersOutOfBounds;
        reading.head.reset();
    }
    return reading;
}

StreamKey::StreamKey(std::uint8_t *material) : material_(material) {}

// A moved-from key holds null, so only one owner frees the material.
StreamKey::StreamKey(StreamKey &&other) noexcept
    : material_(std::exchange(other.material_, nullptr)) {}

// Frees the material it held before taking over; self-assignment changes nothing.
StreamKey &StreamKey::operator=(StreamKey &&other) noexcept {
    if (this != &other) {
        sodium_free(material_);
        material_ = std::exchange(other.material_, nullptr);
    }
    return *this;
}

// sodium_free wipes before it unmaps.
StreamKey::~StreamKey() {
    sodium_free(material_);
}

KeyDerivation DeriveKey(const Head &head, const SecretBytes &password) {
    std::uint8_t *material = DeriveMaterial(head, password);
    // Every DeriveMaterial failure (bounds, libsodium start, allocation or Argon2id) is reported
    // as DerivationFailed.
    if (material == nullptr) {
        return {KeyCheck::DerivationFailed};
    }
    // The material is wrapped before the comparison, so it is freed on the wrong-password return
    // too.
    StreamKey key = KeyAccess::make(material);
    // sodium_memcmp takes the same time wherever the bytes differ.
    if (sodium_memcmp(material + KeyLength, head.check.data(), CheckLength) != 0) {
        return {KeyCheck::WrongPassword};
    }
    // The check value has done its work; only the stream key stays in memory.
    sodium_memzero(material + KeyLength, CheckLength);
    return {KeyCheck::Ok, std::move(key)};
}

Decryptor::Decryptor(std::uint8_t *state, const Head &head) : stream_(state), head_(head) {}

// Takes over the stream state and leaves other with null, so the state is freed only once; the
// phase, first-record flag and refusal move with it.
Decryptor::Decryptor(Decryptor &&other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      head_(other.head_),
      firstRecord_(other.firstRecord_),
      phase_(other.phase_),
      refusal_(other.refusal_) {}

Decryptor &Decryptor::operator=(Decryptor &&other) noexcept {
    if (this != &other) {
        sodium_free(stream_);
        stream_ = std::exchange(other.stream_, nullptr);
        head_ = other.head_;
        firstRecord_ = other.firstRecord_;
        phase_ = other.phase_;
        refusal_ = other.refusal_;
    }
    return *this;
}

Decryptor::~Decryptor() {
    sodium_free(stream_);
}

// Zeroes whatever plain text this record wrote and makes the refusal sticky, so every later call
// reports the same check. The counts come back as zero, so the caller uses nothing.
RecordProgress Decryptor::refuse(RecordCheck check, std::span<std::uint8_t> written) {
    sodium_memzero(written.data(), written.size());
    phase_ = Phase::Refused;
    refusal_ = check;
    return {check, 0, 0};
}

RecordProgress Decryptor::openRecord(std::span<const std::uint8_t> record,
                                     std::span<std::uint8_t> plain) {
    // Checks run in this order before any decryption: an earlier refusal, bytes after the final
    // record, then the record's length.
    if (phase_ == Phase::Refused) {
        return {refusal_};
    }
    if (phase_ == Phase::Finished) {
        return refuse(RecordCheck::BytesAfterFinal, {});
    }
    if (record.size() < RecordOverhead) {
        return refuse(RecordCheck::NotOpened, {});
    }
    if (record.size() > RecordLength) {
        return refuse(RecordCheck::WrongLength, {});
    }
    const std::size_t plainLength = record.size() - RecordOverhead;
    // Too little room is not a refusal. It returns More with nothing consumed, which openRecords
    // reads as a full output.
    if (plain.size() < plainLength) {
        return {RecordCheck::More};
    }
    unsigned char tag = 0xFF;
    // The first record authenticates the head as stored.
    const std::array<std::uint8_t, HeadLength> headBytes =
        firstRecord_ ? head_.bytes() : std::array<std::uint8_t, HeadLength>{};
    // The head bytes are rebuilt from head_, so a change to any stored head field makes the first
    // record fail to open.
    const std::uint8_t *additional = firstRecord_ ? headBytes.data() : nullptr;
    const std::size_t additionalLength = firstRecord_ ? HeadLength : 0;
    // libsodium writes the plain text before the tag is checked, which is why later refusals wipe
    // written.
    if (crypto_secretstream_xchacha20poly1305_pull(AsStream(stream_), plain.data(), nullptr, &tag,
                                                   record.data(), record.size(), additional,
                                                   additionalLength) != 0) {
        return refuse(RecordCheck::NotOpened, {});
    }
    const auto written = plain.first(plainLength);
    firstRecord_ = false;
    // Only a full piece may carry the message tag, and only a shorter piece, empty included, the
    // final tag, the same way sealRecord assigns them. Any other tag is WrongTag.
    if (tag == crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
        if (plainLength != PieceLength) {
            return refuse(RecordCheck::WrongLength, written);
        }
        return {RecordCheck::More, record.size(), plainLength};
    }
    if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
        if (plainLength >= PieceLength) {
            return refuse(RecordCheck::WrongLength, written);
        }
        phase_ = Phase::Finished;
        return {RecordCheck::Final, record.size(), plainLength};
    }
    return refuse(RecordCheck::WrongTag, written);
}

RecordProgress Decryptor::openRecords(std::span<const std::uint8_t> input, bool endOfInput,
                                      std::span<std::uint8_t> plain) {
    RecordProgress total;
    while (true) {
        const auto rest = input.subspan(total.consumed);
        // Each pass opens one record. The loop stops on the final record with no input left, a
        // missing final record at the end of input, a part record that needs more input, a
        // refusal, or a full output.
        if (phase_ == Phase::Finished && rest.empty()) {
            total.check = RecordCheck::Final;
            return total;
        }
        // Input has ended with the stream still open, so the final record never came.
        if (phase_ == Phase::Open && rest.empty() && endOfInput) {
            return refuse(RecordCheck::Truncated, plain.first(total.produced));
        }
        // Before the end of input, a shorter rest is a record split by the chunking and is left
        // unconsumed for the next call.
        if (phase_ == Phase::Open && rest.size() < RecordLength && !endOfInput) {
            total.check = RecordCheck::More;
            return total;
        }
        // At the end of input a shorter rest is taken as the last record. With 2 * RecordLength +
        // 20 bytes, that is two message records, then a 20-byte final one with 3 plain bytes.
        const auto record = rest.first(std::min(rest.size(), RecordLength));
        const RecordProgress one = openRecord(record, plain.subspan(total.produced));
        if (IsRefusal(one.check)) {
            // Plain text of records opened earlier in this call goes too: the caller must
            // not use any of it.
            sodium_memzero(plain.data(), total.produced);
            return {one.check};
        }
        if (one.consumed == 0) {
            total.check = RecordCheck::More;  // the output is full
            return total;
        }
        total.consumed += one.consumed;
        total.produced += one.produced;
    }
}

// Judges the stream after the last input: Final only if the final record opened, the sticky
// refusal if there was one, and otherwise Truncated.
RecordCheck Decryptor::finish() const {
    switch (phase_) {
        case Phase::Finished:
            return RecordCheck::Final;
        case Phase::Refused:
            return refusal_;
        case Phase::Open:
            break;
    }
    return RecordCheck::Truncated;
}

std::optional<Decryptor> StartDecrypting(const StreamKey &key, const Head &head) {
    if (!SodiumReady()) {
        return std::nullopt;
    }
    SecretStream *stream = AllocateStream();
    if (stream == nullptr) {
        return std::nullopt;
    }
    // The secretstream state keeps what it needs from the key, so key may be destroyed once this
    // returns; the Decryptor owns stream from here.
    crypto_secretstream_xchacha20poly1305_init_pull(stream, head.streamHeader.data(),
                                                    KeyAccess::key(key));
    return StreamAccess::decryptor(reinterpret_cast<std::uint8_t *>(stream), head);
}

Encryptor::Encryptor(std::uint8_t *state, const Head &head) : stream_(state), head_(head) {}

Encryptor::Encryptor(Encryptor &&other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      head_(other.head_),
      firstRecord_(other.firstRecord_),
      finished_(other.finished_) {}

Encryptor &Encryptor::operator=(Encryptor &&other) noexcept {
    if (this != &other) {
        sodium_free(stream_);
        stream_ = std::exchange(other.stream_, nullptr);
        head_ = other.head_;
        firstRecord_ = other.firstRecord_;
        finished_ = other.finished_;
    }
    return *this;
}

Encryptor::~Encryptor() {
    sodium_free(stream_);
}

SealProgress Encryptor::sealRecord(std::span<const std::uint8_t> piece,
                                   std::span<std::uint8_t> record) {
    // A call after the final record, a piece over PieceLength, or an output without room for the
    // piece plus RecordOverhead gets empty progress.
    if (finished_ || piece.size() > PieceLength || record.size() < piece.size() + RecordOverhead) {
        return {};
    }
    // Any piece shorter than PieceLength ends the stream, even an empty one. Sealing exactly 2 *
    // PieceLength bytes with endOfInput gives two message records and an empty final record.
    const bool final = piece.size() < PieceLength;
    // The first record authenticates the head as stored.
    const std::array<std::uint8_t, HeadLength> headBytes =
        firstRecord_ ? head_.bytes() : std::array<std::uint8_t, HeadLength>{};
    // This is the additional data openRecord expects: the head as stored, on the first record
    // only.
    const std::uint8_t *additional = firstRecord_ ? headBytes.data() : nullptr;
    const std::size_t additionalLength = firstRecord_ ? HeadLength : 0;
    crypto_secretstream_xchacha20poly1305_push(
        AsStream(stream_), record.data(), nullptr, piece.data(), piece.size(), additional,
        additionalLength,
        final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
              : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
    firstRecord_ = false;
    finished_ = final;
    return {true, piece.size(), piece.size() + RecordOverhead};
}

SealProgress Encryptor::sealRecords(std::span<const std::uint8_t> plain, bool endOfInput,
                                    std::span<std::uint8_t> records) {
    // Once the stream is finished, further input gets empty progress.
    if (finished_) {
        return {};
    }
    SealProgress total{true};
    while (true) {
        const auto rest = plain.subspan(total.consumed);
        // Without endOfInput, a part piece stays unconsumed for the caller to bring back with more
        // bytes.
        if (rest.size() < PieceLength && !endOfInput) {
            return total;
        }
        const auto piece = rest.first(std::min(rest.size(), PieceLength));
        const auto out = records.subspan(total.produced);
        // A full output returns ok progress with part of plain unconsumed; SealingStep treats that
        // as a failure.
        if (out.size() < piece.size() + RecordOverhead) {
            return total;
        }
        const SealProgress one = sealRecord(piece, out);
        total.consumed += one.consumed;
        total.produced += one.produced;
        // The final record always takes all of the rest, so the call ends with nothing left over.
        if (finished_) {
            return total;
        }
    }
}

Encrypting StartEncrypting(const SecretBytes &password, Parameters parameters) {
    if (!WithinBounds(parameters) || !SodiumReady()) {
        return {};
    }
    // The head is filled before Argon2id runs because DeriveMaterial reads its parameters and
    // salt.
    Head head;
    std::ranges::copy(Magic, head.magic.begin());
    std::ranges::copy(Version, head.version.begin());
    std::ranges::copy(Method, head.method.begin());
    head.passes = parameters.passes;
    head.memoryKiB = parameters.memoryKiB;
    FillRandom(head.salt);

    std::uint8_t *material = DeriveMaterial(head, password);
    if (material == nullptr) {
        return {};
    }
    // key frees the material when this function returns; by then the stream state holds what it
    // needs.
    const StreamKey key = KeyAccess::make(material);
    // Only the check half goes into the head; the stream key half stays in sodium_malloc memory.
    std::memcpy(head.check.data(), material + KeyLength, CheckLength);

    SecretStream *stream = AllocateStream();
    if (stream == nullptr) {
        // On this return the material is still freed, by key's destructor.
        return {};
    }
    std::uint8_t *streamHeader = head.streamHeader.data();
    if (randomSource.load() != nullptr) {
        // init_push is init_pull over a header from randombytes_buf; with the header given,
        // init_pull sets up the same state, so tests can fix it.
        FillRandom({streamHeader, StreamHeaderLength});
        crypto_secretstream_xchacha20poly1305_init_pull(stream, streamHeader, material);
    } else {
        crypto_secretstream_xchacha20poly1305_init_push(stream, streamHeader, material);
    }
    // The Encryptor copies head only now, after the stream header is written into it, so the head
    // it sends out is complete.
    return {KeyCheck::Ok, StreamAccess::encryptor(reinterpret_cast<std::uint8_t *>(stream), head)};
}

// Passing null goes back to randombytes_buf and init_push.
void SetRandomSourceForTests(RandomSource source) {
    randomSource = source;
}

}  // namespace nachtwache::format0200
