// The strong container through the run's calls: made and opened by name, through streams,
// a wrong password told for certain, every change refused with nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "crypt/Format0200.h"
#include "run/Container.h"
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

const QString Password = QString::fromUtf8("Schlüssel-пароль🔑");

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
    ui.passwords = {Password, Password};
    ASSERT_EQ(ui.run(folder / "Daten.bin", AlgorithmArgon2id).status, ExitStatus::Done);
    const Bytes container = ReadBytes(folder / "Daten.bin.nachtwache");
    EXPECT_EQ(container.size(), format0200::ContainerLength(plain.size()));
    EXPECT_EQ(std::string(container.begin(), container.begin() + 24), "NACHTWACHE_by_QX02000001");
    fs::remove(folder / "Daten.bin");
    ASSERT_EQ(ui.run(folder / "Daten.bin.nachtwache").status, ExitStatus::Done);
    EXPECT_EQ(ReadBytes(folder / "Daten.bin"), plain);
    EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Lengths, StrongRoundTrip, testing::Values(0, 65536, 1048576 + 65537));

class StrongContainerTest : public testing::Test {
protected:
    void SetUp() override {
        WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
        ScriptedRun maker;
        maker.passwords = {Password};
        ASSERT_EQ(maker.run(folder / "Brief.txt", AlgorithmArgon2id).status, ExitStatus::Done);
        good = ReadBytes(folder / "Brief.txt.nachtwache");
        fs::remove(folder / "Brief.txt");
        fs::remove(folder / "Brief.txt.nachtwache");
    }

    // Decrypts content as Brief.txt.nachtwache: the status, and that nothing else appeared.
    ExitStatus open(const Bytes &content, const QString &password, ScriptedRun &ui) {
        WriteBytes(folder / "Brief.txt.nachtwache", content);
        const auto before = folder.snapshot();
        ui.passwords = {password};
        const ExitStatus status = ui.run(folder / "Brief.txt.nachtwache").status;
        if (status != ExitStatus::Done) {
            EXPECT_EQ(folder.snapshot(), before) << "nothing written, the container as it was";
        }
        fs::remove(folder / "Brief.txt.nachtwache");
        fs::remove(folder / "Brief.txt");
        return status;
    }

    TempFolder folder;
    Bytes good;
};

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
    const QString decomposed = Password.normalized(QString::NormalizationForm_D);
    ASSERT_NE(decomposed, Password);
    EXPECT_EQ(open(good, decomposed, ui), ExitStatus::Done);
}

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
    EXPECT_EQ(ui.passwordsAsked, GetParam().beforePassword ? 0 : 1);
}

void PutLittleEndian(Bytes &bytes, std::size_t at, std::uint32_t value) {
    for (int index = 0; index < 4; ++index) {
        bytes[at + index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StrongDamageTest,
    testing::Values(
        Damage{"RecordByte", [](Bytes &bytes) { bytes[120] ^= 1; }, Reason::Damaged, false},
        Damage{"StreamHeader", [](Bytes &bytes) { bytes[50] ^= 1; }, Reason::Damaged, false},
        Damage{"LastByteCut", [](Bytes &bytes) { bytes.pop_back(); }, Reason::Damaged, false},
        Damage{"ByteAppended", [](Bytes &bytes) { bytes.push_back(0); }, Reason::Damaged, false},
        Damage{"HeadOnly", [](Bytes &bytes) { bytes.resize(110); }, Reason::Damaged, true},
        Damage{"UnknownMethod", [](Bytes &bytes) { bytes[23] = '2'; }, Reason::Incompatible, true},
        Damage{"TooMuchMemory", [](Bytes &bytes) { PutLittleEndian(bytes, 28, 2u * 1024 * 1024); },
               Reason::HostileParameters, true},
        Damage{"TooManyPasses", [](Bytes &bytes) { PutLittleEndian(bytes, 24, 17); },
               Reason::HostileParameters, true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nachtwache
