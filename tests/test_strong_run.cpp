// The strong container through the run's calls: made and opened by name, through streams,
// a wrong password told for certain, every change refused with nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/Format0100.h"
#include "formats/StrongContainer.h"
#include "run/Module1.h"
#include "run/PasswordRule.h"
#include "support/ScriptedRun.h"
#include "support/SharedCases.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ScriptedRun;
using test::TempFolder;
using test::TestData;
using test::WriteBytes;

// Umlaut, Cyrillic and an emoji send characters beyond ASCII and beyond 16 bits through the
// password path. The ü is why the decomposed form differs in ThePasswordCountsInItsComposedForm.
const QString Password = QString::fromUtf8("Schlüssel-пароль🔑");

// Byte i is the low byte of i * 7 + i / 4096, so the 256-value cycle shifts by one every 4096
// bytes. For i = 4096 it is 28673, whose low byte is 1, where i * 7 alone would give 0.
Bytes Pattern(std::size_t length) {
    Bytes plain(length);
    for (std::size_t index = 0; index < length; ++index) {
        plain[index] = static_cast<std::uint8_t>(index * 7 + index / 4096);
    }
    return plain;
}

// Containers made independently with small parameters, of the known pattern of lengths
// around a record, with this password.
TEST(StrongRun, OpensIndependentlyMadeContainersByteExact) {
    // Zero, one byte, either side of 65536, and three pieces with a remainder. Each container
    // comes from test data under 0200/ and must open to exactly its length.
    const std::pair<const char *, std::size_t> known[] = {
        {"empty", 0},
        {"one", 1},
        {"piece-less-one", 65535},
        {"piece", 65536},
        {"piece-plus-one", 65537},
        {"three-pieces-plus-five", 3 * 65536 + 5}};
    TempFolder folder;
    for (const auto &[name, length] : known) {
        const std::string container = std::string(name) + ".bin.nachtwache";
        WriteBytes(folder / container, TestData(std::string("0200/") + name + ".nachtwache"));
        ScriptedRun ui;
        ui.passwords = {QString::fromUtf8("пароль🔑")};
        const auto result = ui.run(folder / container);
        ASSERT_EQ(result.status, ExitStatus::Done) << name;
        EXPECT_EQ(ReadBytes(result.written).size(), length) << name;
        EXPECT_TRUE(ui.doubts.empty()) << "the check value tells; no judge is needed";
    }
}

class StrongRoundTrip : public testing::TestWithParam<std::size_t> {};

TEST_P(StrongRoundTrip, EncryptsToTheFormatAndBack) {
    TempFolder folder;
    const Bytes plain = Pattern(GetParam());
    WriteBytes(folder / "Daten.bin", plain);
    ScriptedRun ui;
    // The same ui encrypts and then decrypts, and this list supplies Password to both runs.
    ui.passwords = {Password, Password};
    ASSERT_EQ(ui.run(folder / "Daten.bin", Algorithm::Argon2id).status, ExitStatus::Done);
    const Bytes container = ReadBytes(folder / "Daten.bin.nachtwache");
    // The container size follows from the plain length alone, for each of the three lengths.
    EXPECT_EQ(container.size(), format0200::ContainerLength(plain.size()));
    // The first 24 bytes are the fixed marker text of this container kind.
    EXPECT_EQ(std::string(container.begin(), container.begin() + 24), "NACHTWACHE_by_QX02000001");
    // Removing the source lets decrypting write Daten.bin again rather than a numbered name beside
    // an existing file.
    fs::remove(folder / "Daten.bin");
    ASSERT_EQ(ui.run(folder / "Daten.bin.nachtwache").status, ExitStatus::Done);
    EXPECT_EQ(ReadBytes(folder / "Daten.bin"), plain);
    EXPECT_TRUE(ui.messages.empty());
}

// Zero, exactly one 65536-byte piece, and 1 MiB plus 65537, which is 17 pieces and a one-byte
// remainder.
INSTANTIATE_TEST_SUITE_P(Lengths, StrongRoundTrip, testing::Values(0, 65536, 1048576 + 65537));

class StrongContainerTest : public testing::Test {
protected:
    // Both files are removed once the bytes are kept in good, so every open starts from a folder
    // holding only what it writes itself.
    void SetUp() override {
        WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
        ScriptedRun maker;
        maker.passwords = {Password};
        ASSERT_EQ(maker.run(folder / "Brief.txt", Algorithm::Argon2id).status, ExitStatus::Done);
        good = ReadBytes(folder / "Brief.txt.nachtwache");
        fs::remove(folder / "Brief.txt");
        fs::remove(folder / "Brief.txt.nachtwache");
    }

    // Decrypts content as Brief.txt.nachtwache: the status, and that nothing else appeared.
    ExitStatus open(const Bytes &content, const QString &password, ScriptedRun &ui) {
        WriteBytes(folder / "Brief.txt.nachtwache", content);
        // Taken after the container is written, so a failed open must leave exactly that container
        // and nothing beside it.
        const auto before = folder.snapshot();
        ui.passwords = {password};
        const ExitStatus status = ui.run(folder / "Brief.txt.nachtwache").status;
        if (status != ExitStatus::Done) {
            EXPECT_EQ(folder.snapshot(), before) << "nothing written, the container as it was";
        }
        // Clearing both names lets a test call open repeatedly without a leftover changing the
        // next output name.
        fs::remove(folder / "Brief.txt.nachtwache");
        fs::remove(folder / "Brief.txt");
        return status;
    }

    TempFolder folder;
    Bytes good;
};

// One message, one reason and no doubt put to the user show the wrong password is decided by the
// container, not guessed.
TEST_F(StrongContainerTest, AWrongPasswordIsSaidForCertain) {
    ScriptedRun ui;
    EXPECT_EQ(open(good, QStringLiteral("falsch"), ui), ExitStatus::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], QStringLiteral("Das Passwort ist falsch."));
    EXPECT_EQ(ui.reasons, std::vector{Reason::WrongPassword});
    EXPECT_TRUE(ui.doubts.empty());
}

// A password typed with composed or decomposed accents is the same password.
TEST_F(StrongContainerTest, ThePasswordCountsInItsComposedForm) {
    ScriptedRun ui;
    // Form D splits ü into u and a combining mark, as asserted. Opening still succeeds, so the
    // password is composed before use.
    const QString decomposed = Password.normalized(QString::NormalizationForm_D);
    ASSERT_NE(decomposed, Password);
    EXPECT_EQ(open(good, decomposed, ui), ExitStatus::Done);
}

// One way to spoil the good container. reason is the only refusal expected, and beforePassword
// means it comes without asking for a password.
struct Damage {
    const char *name;
    std::function<void(Bytes &)> apply;
    Reason reason;
    bool beforePassword;
};

class StrongDamageTest : public StrongContainerTest, public testing::WithParamInterface<Damage> {};

TEST_P(StrongDamageTest, IsRefusedWithItsReason) {
    Bytes damaged = good;
    GetParam().apply(damaged);
    ScriptedRun ui;
    EXPECT_EQ(open(damaged, Password, ui), ExitStatus::Failed);
    EXPECT_EQ(ui.reasons, std::vector{GetParam().reason});
    // A refusal before the password leaves passwordsAsked at zero; damage found after the key is
    // derived costs exactly one asked password.
    EXPECT_EQ(ui.passwordsAsked, GetParam().beforePassword ? 0 : 1);
}

// Writes value as four bytes, lowest first, starting at at; 8191 becomes FF 1F 00 00 in hex.
void PutLittleEndian(Bytes &bytes, std::size_t at, std::uint32_t value) {
    for (int index = 0; index < 4; ++index) {
        bytes[at + index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
}

// Flipping byte 120 or 50, cutting or appending a byte is found only after the password. A
// 110-byte stub, byte 23 (the marker's last), or the 32-bit values at 24 and 28 are refused before
// asking. At 28, 2097152 is hostile and 8191 weak; at 24, 17 is hostile and 0 weak.
INSTANTIATE_TEST_SUITE_P(
    Rows, StrongDamageTest,
    testing::Values(
        Damage{"RecordByte", [](Bytes &bytes) { bytes[120] ^= 1; }, Reason::Damaged, false},
        Damage{"StreamHeader", [](Bytes &bytes) { bytes[50] ^= 1; }, Reason::Damaged, false},
        Damage{"LastByteCut", [](Bytes &bytes) { bytes.pop_back(); }, Reason::Damaged, false},
        Damage{"ByteAppended", [](Bytes &bytes) { bytes.push_back(0); }, Reason::Damaged, false},
        Damage{"HeadOnly", [](Bytes &bytes) { bytes.resize(110); }, Reason::Damaged, true},
        Damage{"UnknownMethod", [](Bytes &bytes) { bytes[23] = '2'; }, Reason::UnknownContainer,
               true},
        Damage{"TooMuchMemory", [](Bytes &bytes) { PutLittleEndian(bytes, 28, 2u * 1024 * 1024); },
               Reason::HostileParameters, true},
        Damage{"TooManyPasses", [](Bytes &bytes) { PutLittleEndian(bytes, 24, 17); },
               Reason::HostileParameters, true},
        Damage{"NoPasses", [](Bytes &bytes) { PutLittleEndian(bytes, 24, 0); },
               Reason::WeakParameters, true},
        Damage{"TooLittleMemory", [](Bytes &bytes) { PutLittleEndian(bytes, 28, 8191); },
               Reason::WeakParameters, true}),
    [](const auto &info) { return std::string(info.param.name); });

// --- What BeginGroundwork begins while the key is derived ---------------------------------

// A file large enough for the helper, which makes the new file and reads ahead from
// BeginGroundwork on, during Unlock; whatever happens after, nothing but a finished file is ever
// left.
struct BegunCase {
    const char *name;
    bool decrypting;
    std::vector<QString> passwords;  // given to Unlock in turn, until one unlocks
    // Runs after the unlock attempts and before Run, to change the source or the folder while the
    // helper may already be working.
    std::function<void(const TempFolder &, const std::string &source)> meanwhile;
    bool runs;                     // or the job is dropped after Unlock
    std::vector<Reason> refusals;  // what may stop it; none: the file is written
};

class BegunBeforeUnlock : public testing::TestWithParam<BegunCase> {
protected:
    // Decrypts in a throwaway folder so an encrypted result can be compared with Plain; the output
    // is the container's name without its extension.
    static Bytes Opened(const Bytes &container) {
        TempFolder folder;
        WriteBytes(folder / "Probe.nachtwache", container);
        ScriptedRun ui;
        ui.passwords = {Password};
        EXPECT_EQ(ui.run(folder / "Probe.nachtwache").status, ExitStatus::Done);
        return ReadBytes(folder / "Probe");
    }

    static const Bytes &Plain() {
        // 6 MiB plus 5 bytes, built once in a function-local static and shared by every row.
        static const Bytes plain = Pattern(6 * 1048576 + 5);
        return plain;
    }
    static const Bytes &Container() {
        // Encrypted once and shared by every decrypting row. Failure is reported with EXPECT
        // because ASSERT cannot be used in a lambda that returns a value.
        static const Bytes container = [] {
            TempFolder folder;
            WriteBytes(folder / "Daten.bin", Plain());
            ScriptedRun maker;
            maker.passwords = {Password};
            EXPECT_EQ(maker.run(folder / "Daten.bin", Algorithm::Argon2id).status,
                      ExitStatus::Done);
            return ReadBytes(folder / "Daten.bin.nachtwache");
        }();
        return container;
    }
};

TEST_P(BegunBeforeUnlock, LeavesNothingButAFinishedFile) {
    const BegunCase &row = GetParam();
    TempFolder folder;
    fs::create_directory(folder / "Ziel");
    const std::string source = folder / (row.decrypting ? "Daten.bin.nachtwache" : "Daten.bin");
    WriteBytes(source, row.decrypting ? Container() : Plain());
    JobRequest request;
    request.path = source;
    request.algorithm = Algorithm::Argon2id;
    request.outputName = folder / "Ziel/Ergebnis";
    Outcome<Job> job = Prepare(request);
    ASSERT_TRUE(job.ok());
    std::optional<Reason> refused;
    std::optional<Key> key;
    for (const QString &password : row.passwords) {
        // Called before every attempt, also after a wrong password, so DecryptsAfterAWrongPassword
        // begins groundwork twice on one job.
        BeginGroundwork(job.value());
        Outcome<Key> unlocked = Unlock(job.value(), Utf8Password(password.toStdU16String()));
        refused = unlocked.ok() ? std::nullopt : std::optional(unlocked.refusal().reason);
        if (unlocked.ok()) {
            key.emplace(std::move(unlocked.value()));
            break;
        }
    }
    if (row.meanwhile) {
        row.meanwhile(folder, source);
    }
    // Taken after meanwhile, so the change made there counts as wanted and only what the job adds
    // is judged.
    auto expected = folder.snapshot();
    // Without a key, because every password was refused, the job is dropped just like a row with
    // runs false.
    if (row.runs && key) {
        TransferProgress progress;
        Outcome<std::string> written =
            nachtwache::Run(std::move(job.value()), std::move(*key), progress);
        refused = written.ok() ? std::nullopt : std::optional(written.refusal().reason);
        if (written.ok()) {
            EXPECT_EQ(written.value(), folder / "Ziel/Ergebnis");
            const Bytes made = ReadBytes(written.value());
            EXPECT_EQ(row.decrypting ? made : Opened(made), Plain());
            expected["Ziel/Ergebnis"] = test::FileEntry(made);
        }
    } else {
        // The local ends with this block, so the job is dropped before the folder is compared.
        Outcome<Job> dropped = std::move(job);
    }
    if (row.refusals.empty()) {
        EXPECT_EQ(refused, std::nullopt);
    } else {
        // A missing refusal is looked up as Cancelled, which no row lists, so success where a
        // refusal is expected fails here.
        EXPECT_NE(std::ranges::find(row.refusals, refused.value_or(Reason::Cancelled)),
                  row.refusals.end())
            << "refused for another reason";
    }
    EXPECT_EQ(folder.snapshot(), expected) << "nothing partial left";
}

// A cancel while the key is derived, encrypting or decrypting: Unlock stops waiting and
// says so, whatever the derivation does after, and the job dropped leaves nothing.
TEST_F(BegunBeforeUnlock, CancelledDuringTheKeyLeavesNothing) {
    for (const bool decrypting : {false, true}) {
        TempFolder folder;
        const std::string source = folder / (decrypting ? "Daten.bin.nachtwache" : "Daten.bin");
        WriteBytes(source, decrypting ? Container() : Plain());
        const auto before = folder.snapshot();
        JobRequest request;
        request.path = source;
        request.algorithm = Algorithm::Argon2id;
        Outcome<Job> job = Prepare(request);
        ASSERT_TRUE(job.ok());
        TransferProgress progress;
        // Requested before Unlock is called, so Unlock must notice it during the derivation
        // instead of waiting for the key.
        progress.cancelRequested = true;
        BeginGroundwork(job.value());
        Outcome<Key> unlocked =
            Unlock(job.value(), Utf8Password(Password.toStdU16String()), progress);
        ASSERT_FALSE(unlocked.ok()) << "decrypting: " << decrypting;
        EXPECT_EQ(unlocked.refusal().reason, Reason::Cancelled);
        { Outcome<Job> dropped = std::move(job); }
        EXPECT_EQ(folder.snapshot(), before) << "decrypting: " << decrypting;
    }
}

// resize_file both cuts and extends; extending to 7 MiB adds zero bytes past the 6 MiB plus 5 byte
// source.
void Truncate(const std::string &path, std::size_t length) {
    fs::resize_file(path, length);
}

// A shrunken container may be refused as damaged or as changed, so that row accepts either reason.
INSTANTIATE_TEST_SUITE_P(
    Rows, BegunBeforeUnlock,
    testing::Values(
        BegunCase{"EncryptsWithTheStartReadDuringUnlock", false, {Password}, nullptr, true, {}},
        BegunCase{"DecryptsAfterAWrongPassword",
                  true,
                  {QStringLiteral("falsch"), Password},
                  nullptr,
                  true,
                  {}},
        BegunCase{"DroppedAfterUnlock", false, {Password}, nullptr, false, {}},
        BegunCase{"DroppedAfterAWrongPassword",
                  true,
                  {QStringLiteral("falsch")},
                  nullptr,
                  false,
                  {Reason::WrongPassword}},
        BegunCase{
            "SourceShrinksAfterUnlock",
            false,
            {Password},
            [](const TempFolder &, const std::string &source) { Truncate(source, 2 * 1048576); },
            true,
            {Reason::SourceChanged}},
        BegunCase{
            "ContainerShrinksAfterUnlock",
            true,
            {Password},
            [](const TempFolder &, const std::string &source) { Truncate(source, 2 * 1048576); },
            true,
            {Reason::Damaged, Reason::SourceChanged}},
        BegunCase{
            "SourceGrowsAfterUnlock",
            false,
            {Password},
            [](const TempFolder &, const std::string &source) { Truncate(source, 7 * 1048576); },
            true,
            {Reason::SourceChanged}},
        BegunCase{
            "OutputFolderGoesAfterUnlock",
            false,
            {Password},
            [](const TempFolder &folder, const std::string &) { fs::remove(folder / "Ziel"); },
            true,
            {Reason::CannotWrite}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nachtwache
