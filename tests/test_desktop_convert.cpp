// Converting and testing a container from the desktop: the dialogs in their order, the
// messages, and the folder afterwards, with the old container's bytes as the witness of
// every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "formats/Format0100.h"
#include "run/Module1.h"
#include "run/Refusal.h"
#include "support/ScriptedDesktop.h"
#include "support/ScriptedRun.h"
#include "support/SharedCases.h"
#include "support/TempFolder.h"
#include "ui/FileRun.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ScriptedDesktop;
using test::ScriptedRun;
using test::TempFolder;
using test::TestData;
using test::WriteBytes;

// Old is the password every container here is made with; New mixes an en dash with Cyrillic
// letters, so each conversion is checked with a password outside ASCII.
const QString Old = QStringLiteral("geheim");
const QString New = QString::fromUtf8("neues Passwort – лучше");
// The 24 characters that IsStrong expects at the very start of a strong container.
constexpr char StrongMagic[] = "NACHTWACHE_by_QX02000001";

// Bytes depend on their position: index * 13 plus one for every full 65536 bytes, cut to 8 bits.
// Index 20 gives 260 → 4, and index 65536 gives 1 where index 0 gave 0, so two 64 KiB blocks never
// hold the same bytes.
Bytes Pattern(std::size_t length) {
    Bytes plain(length);
    for (std::size_t index = 0; index < length; ++index) {
        plain[index] = static_cast<std::uint8_t>(index * 13 + index / 65536);
    }
    return plain;
}

// "Akte 'A'.pdf.nachtwache" of plain, made with the old password; a name with a space and
// a quote, as file managers hand them over.
std::string MakeContainer(const TempFolder &folder, const Bytes &plain, Algorithm algorithm) {
    // The plain file exists only to be encrypted and is removed again once the container is made.
    const std::string plainName = folder / "Akte 'A'.pdf";
    WriteBytes(plainName, plain);
    ScriptedRun maker;
    // Both queued answers are the old password; the encryption run takes them in order.
    maker.passwords = {Old, Old};
    // EXPECT rather than ASSERT: a failed creation is reported, the name is still returned, and
    // the caller's own checks then fail.
    EXPECT_EQ(maker.run(plainName, algorithm).status, ExitStatus::Done);
    // Removing the source leaves the container as the folder's only entry, which the conversion
    // test relies on when it expects a snapshot of size 1.
    fs::remove(plainName);
    // Relies on the run naming its output after the source plus ".nachtwache".
    return plainName + ".nachtwache";
}

// What the container gives with this password, or why not; leaves nothing behind.
std::optional<Bytes> Opened(const std::string &container, const QString &password) {
    ScriptedRun opener;
    opener.passwords = {password};
    opener.policy = {DoubtRule::Wrong, 0};
    // No algorithm is passed, so the run treats the container as input to open.
    const auto opened = opener.run(container);
    // Any status other than Done counts as "does not open". A wrong password, a damaged container
    // and a cancel all give the same nullopt.
    if (opened.status != ExitStatus::Done) {
        return std::nullopt;
    }
    // The decrypted copy is read and then deleted, so later snapshots of the folder are not
    // disturbed by it.
    Bytes plain = ReadBytes(opened.written);
    fs::remove(opened.written);
    return plain;
}

bool IsStrong(const std::string &container) {
    const Bytes bytes = ReadBytes(container);
    // The size check comes first. A file shorter than the 24 magic bytes, such as a cut one,
    // yields false instead of building a string past its end.
    return bytes.size() >= 24 && std::string(bytes.begin(), bytes.begin() + 24) == StrongMagic;
}

struct DesktopConversion {
    const char *name;
    // The kind the container is made with before conversion. Argon2id rows cover converting a
    // container that is already strong.
    Algorithm source;
    std::size_t length;  // beyond LargestQuickFile: through the progress window
};

class DesktopConversionTest : public testing::TestWithParam<DesktopConversion> {};

TEST_P(DesktopConversionTest, AsksOldThenNewAndLeavesOnlyAStrongContainerUnderTheOldName) {
    const DesktopConversion &row = GetParam();
    TempFolder folder;
    const Bytes plain = Pattern(row.length);
    const std::string container = MakeContainer(folder, plain, row.source);
    ScriptedDesktop ui;
    // The first answer opens the old container and the second becomes the new password.
    ui.passwords = {Old, New};

    EXPECT_EQ(ConvertFile(ui, container), ExitStatus::Done);
    // The order is the contract: the current password is asked before the new one.
    EXPECT_EQ(ui.passwordPurposes,
              (std::vector{PasswordPurpose::OpenContainer, PasswordPurpose::NewStrongContainer}));
    // The dialog shows the bare file name, with its space and quotes unchanged, and not the
    // folder.
    EXPECT_EQ(ui.passwordFileNames.back(), QStringLiteral("Akte 'A'.pdf.nachtwache"));
    // The open dialog names no kind; only the dialog that makes the new container names Argon2id.
    EXPECT_EQ(ui.passwordKinds,
              (std::vector<std::optional<Algorithm>>{std::nullopt, Algorithm::Argon2id}))
        << "the new password's dialog names the strong kind it makes";
    // A successful conversion shows no message box; the announcement checked below is its only
    // notice.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(folder.snapshot().size(), 1U) << "only the container under its old name";
    EXPECT_TRUE(IsStrong(container));
    // The new password yields the original bytes, while the old one no longer opens the container
    // at all.
    EXPECT_EQ(Opened(container, New), plain);
    EXPECT_EQ(Opened(container, Old), std::nullopt);
    ASSERT_EQ(ui.announcements.size(), 1U) << "the notice names the converted container";
    EXPECT_EQ(ui.announcements[0].path, container);
    EXPECT_EQ(ui.announcements[0].direction, RunDirection::Convert);
}

// The row names become the test names. Md2Empty converts a zero-length plain; Sha1Large (5 MiB + 3
// bytes) and StrongLarge (5 MiB) go through the progress window, as the length field's comment
// says.
INSTANTIATE_TEST_SUITE_P(
    Rows, DesktopConversionTest,
    testing::Values(DesktopConversion{"Md5Small", Algorithm::Md5, 1000},
                    DesktopConversion{"Md2Empty", Algorithm::Md2, 0},
                    DesktopConversion{"Sha1Large", Algorithm::Sha1, (5 << 20) + 3},
                    DesktopConversion{"StrongSmall", Algorithm::Argon2id, 70000},
                    DesktopConversion{"StrongLarge", Algorithm::Argon2id, 5 << 20}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DesktopConversion, AWrongCurrentPasswordIsSaidAndAskedAgain) {
    TempFolder folder;
    const Bytes plain = Pattern(3000);
    const std::string container = MakeContainer(folder, plain, Algorithm::Argon2id);
    ScriptedDesktop ui;
    // "falsch" is taken by the first open dialog, Old by the second, and New by the new-password
    // dialog.
    ui.passwords = {QStringLiteral("falsch"), Old, New};

    EXPECT_EQ(ConvertFile(ui, container), ExitStatus::Done);
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    // The wrong-password refusal names the container by its bare file name.
    EXPECT_EQ(ui.messages[0].text,
              Sentence(Refusal{Reason::WrongPassword, "Akte 'A'.pdf.nachtwache", 0, 0}));
    EXPECT_EQ(ui.passwordPurposes,
              (std::vector{PasswordPurpose::OpenContainer, PasswordPurpose::OpenContainer,
                           PasswordPurpose::NewStrongContainer}));
    // The retry leads to a full conversion: only New opens the result.
    EXPECT_EQ(Opened(container, New), plain);
}

// The original format's container says its password to anyone who reads it: the same one
// again would protect nothing, so it is refused, said so, and the new one asked again.
TEST(DesktopConversion, TheGivenAwayPasswordIsRefusedAndTheNewOneAskedAgain) {
    TempFolder folder;
    // The stored container must open with Old. The first Old opens it, the second is offered as
    // the new password and refused, and New is taken at the third dialog.
    WriteBytes(folder / "Brief.txt.nachtwache", TestData("Brief-md5.txt.nachtwache"));
    ScriptedDesktop ui;
    ui.passwords = {Old, Old, New};

    // The refusal does not end the run; the retry succeeds, so the status is still Done.
    EXPECT_EQ(ConvertFile(ui, folder / "Brief.txt.nachtwache"), ExitStatus::Done);
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text,
              Sentence(Refusal{Reason::PasswordGivenAway, folder / "Brief.txt.nachtwache", 0, 0}));
    // After the refusal the run returns to the new-password dialog, not to the open dialog.
    EXPECT_EQ(ui.passwordPurposes,
              (std::vector{PasswordPurpose::OpenContainer, PasswordPurpose::NewStrongContainer,
                           PasswordPurpose::NewStrongContainer}));
    EXPECT_EQ(Opened(folder / "Brief.txt.nachtwache", New), TestData("Brief.txt"));
}

TEST(DesktopConversion, AskingForTheCurrentPasswordAgainSaysItWouldConvert) {
    TempFolder folder;
    WriteBytes(folder / "Brief.txt.nachtwache", TestData("Brief-md5.txt.nachtwache"));
    ScriptedDesktop ui;
    ui.passwords = {QStringLiteral("falsch"), Old, New};
    // The wrong first answer leads to exactly one question, and false is queued as its answer.
    ui.doubtAnswers = {false};

    EXPECT_EQ(ConvertFile(ui, folder / "Brief.txt.nachtwache"), ExitStatus::Done);
    ASSERT_EQ(ui.doubts.size(), 1U);
    // Only the ending of the question is fixed here; on failure the whole text is printed.
    EXPECT_TRUE(ui.doubts[0].endsWith(QStringLiteral("\n\nTrotzdem umwandeln?")))
        << qPrintable(ui.doubts[0]);
    // With false as the answer, the run still ends Done and the container opens with New.
    EXPECT_EQ(Opened(folder / "Brief.txt.nachtwache", New), TestData("Brief.txt"));
}

// --- Failures: the old container stays byte for byte, and nothing else appears ----------

struct ConversionFailure {
    const char *name;
    Algorithm source;
    std::size_t length;
    // Queues the row's answers and cancel point on the scripted desktop before the run.
    std::function<void(ScriptedDesktop &)> script;
    ExitStatus status;
    // How many message boxes the failed run shows: none for a plain cancel, one when a refusal
    // came first.
    std::size_t messages;
};

class DesktopConversionFailureTest : public testing::TestWithParam<ConversionFailure> {};

TEST_P(DesktopConversionFailureTest, LeavesTheOldContainerAsItWas) {
    const ConversionFailure &row = GetParam();
    TempFolder folder;
    const std::string container = MakeContainer(folder, Pattern(row.length), row.source);
    // Taken once the container exists, so it holds exactly that container. Equality afterwards
    // means its bytes are unchanged and no temporary or partial file remains.
    const auto before = folder.snapshot();
    ScriptedDesktop ui;
    row.script(ui);

    EXPECT_EQ(ConvertFile(ui, container), row.status);
    EXPECT_EQ(ui.messages.size(), row.messages);
    EXPECT_EQ(folder.snapshot(), before);
    // Announcements are made only for written files, so a failed run must have none.
    EXPECT_TRUE(ui.announcements.empty()) << "nothing was written";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DesktopConversionFailureTest,
    testing::Values(ConversionFailure{"CancelledAtTheCurrentPassword", Algorithm::Argon2id, 100,
                                      [](ScriptedDesktop &ui) { ui.passwords = {std::nullopt}; },
                                      ExitStatus::Cancelled, 0},
                    ConversionFailure{"CancelledAtTheNewPassword", Algorithm::Md5, 100,
                                      [](ScriptedDesktop &ui) {
                                          // Old opens the container; nullopt cancels the
                                          // new-password dialog.
                                          ui.passwords = {Old, std::nullopt};
                                      },
                                      ExitStatus::Cancelled, 0},
                    ConversionFailure{"CancelledWhileTheNewKeyIsDerived", Algorithm::Md5, 100,
                                      [](ScriptedDesktop &ui) {
                                          ui.passwords = {Old, New};
                                          // 0 bytes is the earliest cancel point; the row's name
                                          // places it during the new key's derivation.
                                          ui.cancelAtBytes = 0;
                                      },
                                      ExitStatus::Cancelled, 0},
                    ConversionFailure{"CancelledMidway", Algorithm::Sha1, 12 << 20,
                                      [](ScriptedDesktop &ui) {
                                          ui.passwords = {Old, New};
                                          // The cancel comes 5 MiB into a 12 MiB source, so part
                                          // of the new container exists when it comes, and the
                                          // folder must still equal the snapshot.
                                          ui.cancelAtBytes = 5 << 20;
                                      },
                                      ExitStatus::Cancelled, 0},
                    ConversionFailure{"GivenAwayPasswordThenCancelled", Algorithm::Md2, 100,
                                      [](ScriptedDesktop &ui) {
                                          // Old offered again as the new password is refused with
                                          // one message, then the retry is cancelled.
                                          ui.passwords = {Old, Old, std::nullopt};
                                      },
                                      ExitStatus::Cancelled, 1},
                    ConversionFailure{"WrongPasswordThenCancelled", Algorithm::Argon2id, 100,
                                      [](ScriptedDesktop &ui) {
                                          // "falsch" brings one error message, then the repeated
                                          // open dialog is cancelled.
                                          ui.passwords = {QStringLiteral("falsch"), std::nullopt};
                                      },
                                      ExitStatus::Cancelled, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DesktopConversion, APlainFileGetsTheIncompatibleMessageBeforeAnyPassword) {
    TempFolder folder;
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    const auto before = folder.snapshot();
    ScriptedDesktop ui;
    // Queued but never used: the run must stop before the first password dialog.
    ui.passwords = {Old, New};

    EXPECT_EQ(ConvertFile(ui, folder / "Brief.txt"), ExitStatus::Failed);
    // The file is recognised as no container before any password dialog opens, so no purposes are
    // recorded.
    EXPECT_TRUE(ui.passwordPurposes.empty());
    ASSERT_EQ(ui.messages.size(), 1U);
    // This refusal carries an empty path, unlike the other refusals in this file.
    EXPECT_EQ(ui.messages[0].text, Sentence(Refusal{Reason::Incompatible, {}, 0, 0}));
    EXPECT_EQ(folder.snapshot(), before);
}

// --- Testing ---------------------------------------------------------------------------

struct DesktopTest {
    const char *name;
    Algorithm algorithm;
    std::size_t length;
    // Changes the container's bytes before the test run; Untouched leaves them as made.
    std::function<void(Bytes &)> damage;
    ExitStatus status;
    MessageIcon icon;
    // Builds the expected message from the container's full path; Verdict ignores the path,
    // Damaged uses it.
    std::function<QString(const std::string &container)> sentence;
};

class DesktopTestTest : public testing::TestWithParam<DesktopTest> {};

TEST_P(DesktopTestTest, ShowsWhatTheContainerProvesAndWritesNothing) {
    const DesktopTest &row = GetParam();
    TempFolder folder;
    const std::string container = MakeContainer(folder, Pattern(row.length), row.algorithm);
    // The damage is written back before the snapshot, so the damaged bytes are the "before" state
    // that testing must keep.
    Bytes bytes = ReadBytes(container);
    row.damage(bytes);
    WriteBytes(container, bytes);
    const auto before = folder.snapshot();
    ScriptedDesktop ui;
    // One answer only: testing asks for the current password once and never for a new one.
    ui.passwords = {Old};

    EXPECT_EQ(TestFile(ui, container), row.status);
    EXPECT_EQ(ui.passwordPurposes, std::vector{PasswordPurpose::OpenContainer});
    EXPECT_TRUE(ui.announcements.empty()) << "a test writes nothing to announce";
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].icon, row.icon);
    // Only an Ok button: a verdict informs and offers no choice.
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
    // Compared as std::string so that a mismatch prints both texts.
    EXPECT_EQ(ui.messages[0].text.toStdString(), row.sentence(container).toStdString());
    EXPECT_EQ(folder.snapshot(), before);
}

const auto Untouched = [](Bytes &) {};

// A verdict names the container as its dialogs do; a refusal as every refusal does.
std::function<QString(const std::string &)> Verdict(const char *sentence) {
    // The pointer is captured; every row passes a string literal, which lives for the whole
    // program.
    return [sentence](const std::string &) {
        // %1 takes the bare container name that MakeContainer always produces.
        return QString::fromUtf8(sentence).arg(QStringLiteral("Akte 'A'.pdf.nachtwache"));
    };
}

QString Damaged(const std::string &container) {
    return Sentence(Refusal{Reason::Damaged, container, 0, 0});
}

// The Original row expects Done with Information but a more cautious sentence, since a format 0100
// container cannot prove it is whole. StrongChangedMidway flips the lowest bit of byte size / 2,
// and StrongCut drops the last 20 bytes; both must be refused as damaged.
INSTANTIATE_TEST_SUITE_P(
    Rows, DesktopTestTest,
    testing::Values(DesktopTest{"Strong", Algorithm::Argon2id, 70000, Untouched, ExitStatus::Done,
                                MessageIcon::Information,
                                Verdict("Der Container\n%1\nist in Ordnung.")},
                    DesktopTest{"StrongLarge", Algorithm::Argon2id, 5 << 20, Untouched,
                                ExitStatus::Done, MessageIcon::Information,
                                Verdict("Der Container\n%1\nist in Ordnung.")},
                    DesktopTest{"Original", Algorithm::Md5, 70000, Untouched, ExitStatus::Done,
                                MessageIcon::Information,
                                Verdict("Der Container\n%1\nsieht richtig aus (Format 0100 kann es "
                                        "nicht beweisen).")},
                    DesktopTest{"StrongChangedMidway", Algorithm::Argon2id, 70000,
                                [](Bytes &bytes) { bytes[bytes.size() / 2] ^= 1; },
                                ExitStatus::Failed, MessageIcon::Error, Damaged},
                    DesktopTest{"StrongCut", Algorithm::Argon2id, 70000,
                                [](Bytes &bytes) { bytes.resize(bytes.size() - 20); },
                                ExitStatus::Failed, MessageIcon::Error, Damaged}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DesktopContainerTest, AWrongStrongPasswordIsSaidAndAskedAgain) {
    TempFolder folder;
    const std::string container = MakeContainer(folder, Pattern(100), Algorithm::Argon2id);
    ScriptedDesktop ui;
    // The wrong answer brings an error message; the second answer, Old, brings the verdict.
    ui.passwords = {QStringLiteral("falsch"), Old};

    EXPECT_EQ(TestFile(ui, container), ExitStatus::Done);
    ASSERT_EQ(ui.messages.size(), 2U);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    // Two messages in order: the refusal first, then the verdict of the test.
    EXPECT_EQ(ui.messages[1].icon, MessageIcon::Information);
}

}  // namespace
}  // namespace nachtwache
