// A container converted into a new one that takes its name, and a container tested to its
// end: through the run's calls, with the old container's bytes as the witness of every
// failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "run/Module1.h"
#include "run/PasswordRule.h"
#include "support/ScriptedRun.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ScriptedRun;
using test::TempFolder;
using test::WriteBytes;

// Every container is made with this password, and every conversion is given it as the current one.
const QString OldPassword = QString::fromUtf8("alt-Passwort");
const QString NewPassword = QString::fromUtf8("neues Passwort");

// QString::size() counts UTF-16 units, so the span covers exactly what utf16() points at.
SecretBytes Utf8Of(const QString &typed) {
    return Utf8Password({reinterpret_cast<const char16_t *>(typed.utf16()),
                         static_cast<std::size_t>(typed.size())});
}

// Adding index / 65536 makes each 65536-byte piece differ from the one before. Index 0 gives 0,
// but index 65536 gives 1, since 65536 * 13 is 0 modulo 256.
Bytes Pattern(std::size_t length) {
    Bytes plain(length);
    for (std::size_t index = 0; index < length; ++index) {
        plain[index] = static_cast<std::uint8_t>(index * 13 + index / 65536);
    }
    return plain;
}

// Akte.pdf.nachtwache of the plain bytes, made by the run with the old password.
std::string MakeContainer(const TempFolder &folder, const Bytes &plain, Algorithm algorithm) {
    // The plain file is removed after the run, so the folder holds the container alone, which the
    // single-entry snapshot check relies on.
    WriteBytes(folder / "Akte.pdf", plain);
    ScriptedRun maker;
    maker.passwords = {OldPassword, OldPassword};
    EXPECT_EQ(maker.run(folder / "Akte.pdf", algorithm).status, ExitStatus::Done);
    fs::remove(folder / "Akte.pdf");
    return folder / "Akte.pdf.nachtwache";
}

JobRequest ConvertRequest(const std::string &path, Algorithm target) {
    JobRequest request;
    request.path = path;
    request.direction = RunDirection::Convert;
    request.algorithm = target;
    return request;
}

// Calls Prepare, BeginGroundwork, Unlock with the current password, UnlockNew with NewPassword,
// then the four-argument Run. The first refusal is returned, and Run is reached only when both
// keys were made.
Outcome<std::string> Convert(const std::string &path, Algorithm target, const QString &current,
                             TransferProgress &progress) {
    Outcome<Job> job = Prepare(ConvertRequest(path, target));
    if (!job.ok()) {
        return job.refusal();
    }
    BeginGroundwork(job.value());
    Outcome<Key> key = Unlock(job.value(), Utf8Of(current), progress);
    if (!key.ok()) {
        return key.refusal();
    }
    Outcome<Key> newKey = UnlockNew(job.value(), Utf8Of(NewPassword), progress);
    if (!newKey.ok()) {
        return newKey.refusal();
    }
    return nachtwache::Run(std::move(job.value()), std::move(key.value()),
                           std::move(newKey.value()), progress);
}

// Converts with the old password and a fresh progress.
Outcome<std::string> Convert(const std::string &path, Algorithm target) {
    TransferProgress progress;
    return Convert(path, target, OldPassword, progress);
}

struct Conversion {
    const char *name;
    Algorithm source;
    Algorithm target;
    std::size_t length;
};

class ConversionTest : public testing::TestWithParam<Conversion> {};

// The container is made read-only before converting, so the new file must keep the old mode plus
// the owner's write bit while taking the old name.
TEST_P(ConversionTest, TakesTheOldNameOpensWithTheNewPasswordOnlyAndLeavesNothingElse) {
    const Conversion &row = GetParam();
    TempFolder folder;
    const Bytes plain = Pattern(row.length);
    const std::string container = MakeContainer(folder, plain, row.source);
    ::chmod(container.c_str(), 0440);
    const Bytes old = ReadBytes(container);

    const Outcome<std::string> converted = Convert(container, row.target);
    // On failure, prints the refusal's reason number.
    ASSERT_TRUE(converted.ok()) << static_cast<int>(converted.refusal().reason);
    EXPECT_EQ(converted.value(), container);
    EXPECT_EQ(folder.snapshot().size(), 1U) << "only the container under its old name";
    // The bytes must differ, because a new key and possibly another algorithm were used.
    EXPECT_NE(ReadBytes(container), old);
    struct stat status {};
    ASSERT_EQ(::stat(container.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640U) << "the old mode with the owner's write bit";

    ScriptedRun opener;
    opener.passwords = {NewPassword};
    const auto opened = opener.run(container);
    ASSERT_EQ(opened.status, ExitStatus::Done);
    EXPECT_EQ(ReadBytes(opened.written), plain);
    fs::remove(opened.written);
    // Only targets whose traits make a wrong password certain are checked with the old password,
    // since other algorithms may open with it without failing.
    if (TraitsOf(row.target).wrongPasswordCertain) {
        ScriptedRun withOld;
        withOld.passwords = {OldPassword};
        EXPECT_EQ(withOld.run(container).status, ExitStatus::Failed);
        EXPECT_EQ(withOld.reasons, std::vector{Reason::WrongPassword});
    }
}

// 5 << 20 is 5 MiB. The rows cross algorithms in both directions, keep Argon2id with a new
// password, and cover 1000 bytes and an empty plain text. Each row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConversionTest,
    testing::Values(Conversion{"Md5ToArgon2id", Algorithm::Md5, Algorithm::Argon2id, 5 << 20},
                    Conversion{"Argon2idNewPassword", Algorithm::Argon2id, Algorithm::Argon2id,
                               (5 << 20) + 65537},
                    Conversion{"Sha1ToMd2Small", Algorithm::Sha1, Algorithm::Md2, 1000},
                    Conversion{"Argon2idToMd5", Algorithm::Argon2id, Algorithm::Md5, 5 << 20},
                    Conversion{"Md2EmptyToArgon2id", Algorithm::Md2, Algorithm::Argon2id, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Every way a conversion can fail leaves the old container byte for byte and nothing else.
TEST(ConversionFailure, LeavesTheOldContainerAsItWas) {
    // A 6 MiB Argon2id container. Each failure below must leave the folder equal to its snapshot.
    TempFolder folder;
    const std::string container = MakeContainer(folder, Pattern(6 << 20), Algorithm::Argon2id);
    const auto before = folder.snapshot();

    TransferProgress wrong;
    EXPECT_EQ(Convert(container, Algorithm::Argon2id, "falsch", wrong).refusal().reason,
              Reason::WrongPassword);
    EXPECT_EQ(folder.snapshot(), before);

    TransferProgress cancelled;
    Outcome<Job> job = Prepare(ConvertRequest(container, Algorithm::Argon2id));
    ASSERT_TRUE(job.ok());
    BeginGroundwork(job.value());
    Outcome<Key> key = Unlock(job.value(), Utf8Of(OldPassword), cancelled);
    Outcome<Key> newKey = UnlockNew(job.value(), Utf8Of(NewPassword), cancelled);
    ASSERT_TRUE(key.ok() && newKey.ok());
    // Cancellation is requested only after both keys were made, so Run is the call that must
    // refuse.
    cancelled.cancelRequested = true;
    EXPECT_EQ(nachtwache::Run(std::move(job.value()), std::move(key.value()),
                              std::move(newKey.value()), cancelled)
                  .refusal()
                  .reason,
              Reason::Cancelled);
    EXPECT_EQ(folder.snapshot(), before);

    Bytes damaged = ReadBytes(container);
    // Flips the low bit of the third byte from the end. The snapshot is retaken after this write,
    // so only the conversion is judged.
    damaged[damaged.size() - 3] ^= 1;
    WriteBytes(container, damaged);
    const auto damagedBefore = folder.snapshot();
    EXPECT_EQ(Convert(container, Algorithm::Argon2id).refusal().reason, Reason::Damaged);
    EXPECT_EQ(folder.snapshot(), damagedBefore);
}

// Another file put under the container's name while it was converted stays there.
TEST(ConversionFailure, ReplacesNothingButTheContainerThatWasRead) {
    TempFolder folder;
    const std::string container = MakeContainer(folder, Pattern(100000), Algorithm::Md5);
    TransferProgress progress;
    Outcome<Job> job = Prepare(ConvertRequest(container, Algorithm::Md5));
    ASSERT_TRUE(job.ok());
    Outcome<Key> key = Unlock(job.value(), Utf8Of(OldPassword), progress);
    Outcome<Key> newKey = UnlockNew(job.value(), Utf8Of(NewPassword), progress);
    ASSERT_TRUE(key.ok() && newKey.ok());
    // After both keys are made, another file is renamed onto the container's name. Run must see
    // that this is no longer the file it read, and must leave the newcomer untouched.
    const Bytes occupant = Pattern(77);
    WriteBytes(folder / "other", occupant);
    fs::rename(folder / "other", container);
    const auto before = folder.snapshot();
    EXPECT_EQ(nachtwache::Run(std::move(job.value()), std::move(key.value()),
                              std::move(newKey.value()), progress)
                  .refusal()
                  .reason,
              Reason::SourceChanged);
    EXPECT_EQ(folder.snapshot(), before);
}

TEST(ConversionFailure, StandardInputHasNoNameToTake) {
    // Standard input is refused as early as Prepare, because a conversion replaces a named file.
    JobRequest request = ConvertRequest("-", Algorithm::Argon2id);
    request.sourceDescriptor = 0;
    const Outcome<Job> job = Prepare(request);
    ASSERT_FALSE(job.ok());
    EXPECT_EQ(job.refusal().reason, Reason::NotRegularFile);
}

struct Tested {
    const char *name;
    Algorithm algorithm;
    std::size_t length;
    // The flipped byte counts from the end: 2 hits near the last record, and (3 << 20) + 16
    // reaches back past 3 MiB.
    std::ptrdiff_t flipFromEnd;  // 0: left whole
    Reason reason;
};

class ContainerTest : public testing::TestWithParam<Tested> {};

// A test run takes one key and returns an empty name. It must read every byte of the job and add
// nothing to the folder.
TEST_P(ContainerTest, ReadsToTheEndAndWritesNothing) {
    const Tested &row = GetParam();
    TempFolder folder;
    const std::string container = MakeContainer(folder, Pattern(row.length), row.algorithm);
    if (row.flipFromEnd != 0) {
        Bytes bytes = ReadBytes(container);
        // XOR with 0x20 changes one bit of the chosen byte.
        bytes[bytes.size() - static_cast<std::size_t>(row.flipFromEnd)] ^= 0x20;
        WriteBytes(container, bytes);
    }
    const auto before = folder.snapshot();
    JobRequest request;
    request.path = container;
    request.direction = RunDirection::Test;
    Outcome<Job> job = Prepare(request);
    ASSERT_TRUE(job.ok());
    TransferProgress progress;
    Outcome<Key> key = Unlock(job.value(), Utf8Of(OldPassword), progress);
    ASSERT_TRUE(key.ok());
    const Outcome<std::string> tested =
        nachtwache::Run(std::move(job.value()), std::move(key.value()), progress);
    EXPECT_EQ(folder.snapshot(), before);
    // A flipped byte in an algorithm without certain detection still reads through, as the Md5 row
    // expects.
    if (row.flipFromEnd == 0 || !TraitsOf(row.algorithm).wrongPasswordCertain) {
        ASSERT_TRUE(tested.ok());
        EXPECT_EQ(tested.value(), "");
        EXPECT_EQ(progress.bytesDone.load(), job.value().size());
    } else {
        ASSERT_FALSE(tested.ok());
        EXPECT_EQ(tested.refusal().reason, row.reason);
    }
}

// Intact and changed Argon2id containers at either end, and an Sha1 and an Md5 row for the
// original format.
INSTANTIATE_TEST_SUITE_P(
    Rows, ContainerTest,
    testing::Values(Tested{"Strong", Algorithm::Argon2id, 5 << 20, 0, Reason::Damaged},
                    Tested{"StrongLastRecordChanged", Algorithm::Argon2id, 5 << 20, 2,
                           Reason::Damaged},
                    Tested{"StrongFirstRecordChanged", Algorithm::Argon2id, 3 << 20, (3 << 20) + 16,
                           Reason::Damaged},
                    Tested{"Original", Algorithm::Sha1, 5 << 20, 0, Reason::Damaged},
                    Tested{"OriginalChangedStillReads", Algorithm::Md5, 1000, 5, Reason::Damaged}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nachtwache
