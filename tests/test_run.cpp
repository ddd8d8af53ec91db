/*
 * Runs whole file jobs through ProcessFile and RunFile against a ScriptedDesktop that plays the
 * user. It takes passwords, doubt answers and choices from queues, and records messages, password
 * requests, announcements and settings writes. Each test writes files into a TempFolder, runs,
 * compares the written bytes with reference containers from the test data, and compares folder
 * snapshots from before and after to show that nothing else was created or changed. FileRunTest
 * holds the shared folder, the desktop and a ProgramState that starts loaded with SHA-1 selected.
 * The parameterised fixtures add original containers, broken headers, and faults run in a child
 * process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include <QLocale>

#include "crypt/CryptMod.h"
#include "formats/Format0100.h"
#include "judge/StartJudge.h"
#include "routines/FileRoutines.h"
#include "routines/SystemReasons.h"
#include "run/AlgorithmChoice.h"
#include "run/Module1.h"
#include "support/ScriptedDesktop.h"
#include "support/SharedCases.h"
#include "support/TempFolder.h"
#include "ui/FileRun.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::BytesOf;
using test::ReadBytes;
using test::ScriptedDesktop;
using test::TempFolder;
using test::TestData;
using test::WriteBytes;

// The exact texts of the two fatal messages; the second takes the short version string from the
// test support in place of %1.
const QString OneFileOnlyText = QString::fromUtf8(
    "Bitte immer nur jeweils eine Datei bearbeiten lassen, nicht mehrere auf einmal.");
const QString IncompatibleText =
    QString::fromUtf8(
        "Die ausgewählte Datei wurde nicht mit Nachtwache%1 verschlüsselt oder\nist "
        "mit Ihrer Programmversion nicht kompatibel.\n\nDas Programm wird daher "
        "beendet.")
        .arg(test::ShortVersion());

// Setting LoadFinished marks startup as done, which SelectAlgorithm checks before it stores a
// choice in the settings.
ProgramState LoadedState(Algorithm algorithm) {
    ProgramState state;
    state.CryptAlgId = algorithm;
    state.LoadFinished = true;
    return state;
}

// run takes any path exactly as given; runOn joins a bare name onto the temporary folder.
class FileRunTest : public testing::Test {
protected:
    ExitStatus run(const std::string &path) { return ProcessFile(state, ui, path); }
    ExitStatus runOn(const std::string &name) { return run(folder / name); }

    // ASSERT on the count returns early, so the element checks never index an empty list.
    void expectOnlyMessage(const QString &text) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, text);
        EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
    }

    TempFolder folder;
    ScriptedDesktop ui;
    ProgramState state = LoadedState(Algorithm::Sha1);
};

class CompatibleRunTest : public FileRunTest,
                          public testing::WithParamInterface<test::OriginalContainer> {};

// Each row pairs a hash with a reference file, and the new container must match it byte for byte,
// so the output is fully determined by the password and the hash; the plain file must stay
// untouched.
TEST_P(CompatibleRunTest, EncryptsToTheOriginalProgramsContainer) {
    state.CryptAlgId = GetParam().algorithm;
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    ui.passwords = {QStringLiteral("geheim")};
    EXPECT_EQ(runOn("Brief.txt"), ExitStatus::Done);
    EXPECT_EQ(ui.passwordPurposes, std::vector{PasswordPurpose::NewContainer});
    // passwordKinds records the algorithm the dialog was told about; an encryption names the kind
    // being made.
    EXPECT_EQ(ui.passwordKinds, std::vector{std::optional(GetParam().algorithm)})
        << "the dialog names the kind made";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ReadBytes(folder / "Brief.txt.nachtwache"), TestData(GetParam().file));
    EXPECT_EQ(ReadBytes(folder / "Brief.txt"), TestData("Brief.txt"));
}

// The strong container's password is asked for with its own purpose and its kind named.
TEST_F(FileRunTest, AStrongContainerIsNamedToTheDialog) {
    state.CryptAlgId = Algorithm::Argon2id;
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    ui.passwords = {QStringLiteral("correct horse battery staple")};
    EXPECT_EQ(runOn("Brief.txt"), ExitStatus::Done);
    EXPECT_EQ(ui.passwordPurposes, std::vector{PasswordPurpose::NewStrongContainer});
    EXPECT_EQ(ui.passwordKinds, std::vector{std::optional(Algorithm::Argon2id)});
}

TEST_P(CompatibleRunTest, DecryptsWithTheHeadersHashWhateverIsChosen) {
    // Md2 rows get Sha1 and every other row gets Md2, so the state never matches the container and
    // the hash must come from the header.
    state.CryptAlgId = GetParam().algorithm == Algorithm::Md2 ? Algorithm::Sha1 : Algorithm::Md2;
    WriteBytes(folder / "Brief.txt.nachtwache", TestData(GetParam().file));
    ui.passwords = {QStringLiteral("geheim")};
    EXPECT_EQ(runOn("Brief.txt.nachtwache"), ExitStatus::Done);
    EXPECT_EQ(ui.passwordPurposes, std::vector{PasswordPurpose::OpenContainer});
    EXPECT_EQ(ui.passwordKinds, std::vector<std::optional<Algorithm>>{std::nullopt})
        << "nothing is made";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.doubts.empty());
    EXPECT_EQ(ReadBytes(folder / "Brief.txt"), TestData("Brief.txt"));
    EXPECT_EQ(ReadBytes(folder / "Brief.txt.nachtwache"), TestData(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Windows, CompatibleRunTest, testing::ValuesIn(test::OriginalContainers));

// A taken name is numbered as "(1)": when encrypting, after the whole name and before
// ".nachtwache"; when decrypting, before the last extension. A suffix in upper case is still
// recognised.
TEST_F(FileRunTest, TakenNamesAreNumbered) {
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    WriteBytes(folder / "Brief.txt.nachtwache", BytesOf("schon da"));
    ui.passwords = {QStringLiteral("geheim")};
    EXPECT_EQ(runOn("Brief.txt"), ExitStatus::Done);
    // The numbered container holds the same bytes as the SHA-1 reference, so the numbering changes
    // only where it goes, not what it holds.
    EXPECT_EQ(ReadBytes(folder / "Brief.txt(1).nachtwache"), TestData("Brief-sha1.txt.nachtwache"));
    EXPECT_EQ(ReadBytes(folder / "Brief.txt.nachtwache"), BytesOf("schon da"));

    ui.passwords = {QStringLiteral("geheim")};
    EXPECT_EQ(runOn("Brief.txt(1).nachtwache"), ExitStatus::Done);
    EXPECT_EQ(ReadBytes(folder / "Brief.txt(1)"), TestData("Brief.txt"));

    WriteBytes(folder / "Kopie.txt.NACHTWACHE", TestData("Brief-md5.txt.nachtwache"));
    WriteBytes(folder / "Kopie.txt", BytesOf("schon da"));
    ui.passwords = {QStringLiteral("geheim")};
    EXPECT_EQ(runOn("Kopie.txt.NACHTWACHE"), ExitStatus::Done);
    EXPECT_EQ(ReadBytes(folder / "Kopie(1).txt"), TestData("Brief.txt"));
    EXPECT_EQ(ReadBytes(folder / "Kopie.txt"), BytesOf("schon da"));
}

TEST_F(FileRunTest, RoundTripsBinaryEmptyAndOddPasswords) {
    // The bytes cover zero, high and control values; the other rows add an empty file and an empty
    // password.
    const Bytes binary{0, 1, 0xFF, 0x80, 0, '\n', '\r', 0x7F};
    const std::pair<Bytes, QString> rows[] = {
        {binary, QString::fromUtf8("Schlüssel")}, {{}, QStringLiteral("x")}, {binary, QString()}};
    int row = 0;
    for (const auto &[content, password] : rows) {
        const std::string name = "Datei" + std::to_string(row++) + ".bin";
        WriteBytes(folder / name, content);
        // One copy of the password is taken by the encryption and the other by the decryption that
        // follows.
        ui.passwords = {password, password};
        ASSERT_EQ(runOn(name), ExitStatus::Done) << name;
        const Bytes container = ReadBytes(folder / (name + ".nachtwache"));
        // 24 bytes of header, and the payload is exactly as long as the content, with no padding
        // or tag.
        EXPECT_EQ(container.size(), content.size() + 24) << name;
        // Moving the original aside lets the decryption write back to the plain name instead of a
        // numbered one.
        fs::rename(folder / name, folder / (name + ".vorher"));
        ASSERT_EQ(runOn(name + ".nachtwache"), ExitStatus::Done) << name;
        EXPECT_EQ(ReadBytes(folder / name), content) << name;
    }
}

// Every byte of a name is literal: a name that differs from an existing file by a blank,
// a quote or one byte is another name, and the file beside it stays untouched.
TEST_F(FileRunTest, ProcessesExactlyTheNamedFile) {
    // The names hold a quote, bytes that are not UTF-8, and leading and trailing blanks; decoy
    // files sit at the names that trimming or stripping quotes would reach.
    const std::string oddName = "Zitat\"1\".txt";
    const std::string invalidUtf8 =
        "Gr\xfc\xdf"
        "e.txt";
    for (const std::string &name : {oddName, invalidUtf8, std::string(" Brief.txt ")}) {
        WriteBytes(folder / name, TestData("Brief.txt"));
    }
    WriteBytes(folder / "Brief.txt", BytesOf("Lockvogel"));
    WriteBytes(folder / "Zitat1.txt", BytesOf("Lockvogel"));
    for (const std::string &name : {oddName, invalidUtf8, std::string(" Brief.txt ")}) {
        // test::OriginalPassword under MD5 gives the reference container, so each odd name must
        // yield exactly those bytes.
        ui.passwords = {QString::fromLatin1(test::OriginalPassword)};
        state.CryptAlgId = Algorithm::Md5;
        EXPECT_EQ(runOn(name), ExitStatus::Done) << name;
        EXPECT_EQ(ReadBytes(folder / (name + ".nachtwache")), TestData("Brief-md5.txt.nachtwache"))
            << name;
    }
    // No container appears beside the decoys, so none of them was read in place of the named file.
    EXPECT_FALSE(fs::exists(folder / "Brief.txt.nachtwache"));
    EXPECT_FALSE(fs::exists(folder / "Zitat1.txt.nachtwache"));
    EXPECT_TRUE(ui.messages.empty());
}

// A name that leads nowhere is named and said so; anything there that is not one regular
// file gets the one-file message.
TEST_F(FileRunTest, AnythingButOneRegularFileIsRefusedBeforeThePassword) {
    WriteBytes(folder / "a.txt", BytesOf("a"));
    WriteBytes(folder / "b.txt", BytesOf("b"));
    fs::create_directory(folder / "Ordner.nachtwache");
    ::mkfifo((folder / "Rohr").c_str(), 0600);
    WriteBytes(folder / "Brief.txt", BytesOf("Brief"));
    WriteBytes(folder / "Brief.txt.nachtwache", TestData("Brief-md2.txt.nachtwache"));
    // The missing-file message quotes the path exactly as passed, blanks and quotes included.
    const auto missing = [](const std::string &path) {
        return QStringLiteral("Die Datei\n%1\ngibt es nicht.").arg(QString::fromStdString(path));
    };
    // An empty path, a folder and a FIFO get the one-file message. Every other row names something
    // that does not exist as given: a blank name, quotes around a path, two paths in one, padded
    // names, a glob, and a path through a regular file.
    const std::pair<std::string, QString> rows[] = {
        {"", OneFileOnlyText},
        {folder / "Ordner.nachtwache", OneFileOnlyText},
        {folder / "Rohr", OneFileOnlyText},
        {"   ", missing("   ")},
        {"\"\"", missing("\"\"")},
        {"\"" + (folder / "a.txt") + "\"", missing("\"" + (folder / "a.txt") + "\"")},
        {(folder / "a.txt") + " " + (folder / "b.txt"),
         missing((folder / "a.txt") + " " + (folder / "b.txt"))},
        {folder / " Brief.txt", missing(folder / " Brief.txt")},
        {folder / "Brief.txt ", missing(folder / "Brief.txt ")},
        {folder / " Brief.txt.nachtwache", missing(folder / " Brief.txt.nachtwache")},
        {folder / "fehlt.txt", missing(folder / "fehlt.txt")},
        {folder / "*.txt", missing(folder / "*.txt")},
        {folder / "a.txt/x", missing(folder / "a.txt/x")},
    };
    // The snapshot shows that no row created or changed anything, and the empty purpose list shows
    // that no row reached the password dialog.
    const auto before = folder.snapshot();
    for (const auto &[path, message] : rows) {
        ui.messages.clear();
        EXPECT_EQ(run(path), ExitStatus::Failed) << path;
        expectOnlyMessage(message);
    }
    EXPECT_TRUE(ui.passwordPurposes.empty());
    EXPECT_EQ(folder.snapshot(), before);
}

struct BadContainerCase {
    const char *name;
    std::string content;
};

class BadContainerTest : public FileRunTest,
                         public testing::WithParamInterface<BadContainerCase> {};

// Every row is refused on the header alone: too short, the magic in another case, another version,
// or an algorithm field not accepted all give the incompatibility message.
TEST_P(BadContainerTest, IsRefusedBeforeThePasswordAndLeavesNothing) {
    WriteBytes(folder / "Brief.txt.nachtwache", BytesOf(GetParam().content));
    const auto before = folder.snapshot();
    EXPECT_EQ(runOn("Brief.txt.nachtwache"), ExitStatus::Failed);
    expectOnlyMessage(IncompatibleText);
    EXPECT_TRUE(ui.passwordPurposes.empty());
    EXPECT_EQ(folder.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadContainerTest,
    testing::Values(BadContainerCase{"Empty", ""},
                    BadContainerCase{"TwentyThreeBytes", "NACHTWACHE_by_QX0100000"},
                    BadContainerCase{"PlainText", "Sehr geehrte Damen und Herren, anbei"},
                    BadContainerCase{"MagicInLowerCase", "nachtwache_by_qx01000001abc"},
                    BadContainerCase{"Version0101", "NACHTWACHE_by_QX01010001abc"},
                    BadContainerCase{"Algorithm0000", "NACHTWACHE_by_QX01000000abc"},
                    BadContainerCase{"Algorithm0004", "NACHTWACHE_by_QX01000004abc"},
                    BadContainerCase{"AlgorithmFFFF", "NACHTWACHE_by_QX0100FFFFabc"}),
    [](const testing::TestParamInfo<BadContainerCase> &info) { return info.param.name; });

TEST_F(FileRunTest, HeaderOnlyContainerDecryptsToAnEmptyFile) {
    // A full 24-byte header with no payload decrypts under any password to an empty file, named
    // without the suffix.
    WriteBytes(folder / "leer.nachtwache", BytesOf("NACHTWACHE_by_QX01002zzz"));
    ui.passwords = {QStringLiteral("egal")};
    EXPECT_EQ(runOn("leer.nachtwache"), ExitStatus::Done);
    EXPECT_TRUE(fs::exists(folder / "leer"));
    EXPECT_EQ(fs::file_size(folder / "leer"), 0u);
}

// A nullopt in the password queue stands for a cancelled dialog; neither direction may leave a
// file or a message.
TEST_F(FileRunTest, CancellingWritesNothing) {
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    WriteBytes(folder / "Alt.txt.nachtwache", TestData("Brief-md2.txt.nachtwache"));
    const auto before = folder.snapshot();
    for (const char *name : {"Brief.txt", "Alt.txt.nachtwache"}) {
        ui.passwords = {std::nullopt};
        EXPECT_EQ(runOn(name), ExitStatus::Cancelled) << name;
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(folder.snapshot(), before);
}

// The desktop is told of each file written, by the name actually written, and of nothing
// else: not of a cancel, not of a refusal.
TEST_F(FileRunTest, AnnouncesTheNameWrittenAndOnlyAfterSuccess) {
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    WriteBytes(folder / "Brief.txt.nachtwache", BytesOf("schon da"));
    WriteBytes(folder / "Kopie.txt.NACHTWACHE", TestData("Brief-md5.txt.nachtwache"));
    WriteBytes(folder / "Kopie.txt", BytesOf("schon da"));
    // One byte above LargestQuickFile sends the run through the progress window, and the
    // announcement must still arrive from there.
    WriteBytes(folder / "Gross.bin", Bytes(LargestQuickFile + 1, 'x'));
    // One byte short of a header, so the run fails, nothing is written and nothing is announced.
    WriteBytes(folder / "Kaputt.nachtwache", BytesOf("NACHTWACHE_by_QX0100000"));
    struct Row {
        const char *name;
        std::optional<QString> password;
        ExitStatus status;
        std::vector<test::Announcement> announced;
    };
    // Both the plain name and the container name are taken beforehand, so the expected
    // announcements carry the numbered names.
    const Row rows[] = {
        {"Brief.txt",
         QStringLiteral("geheim"),
         ExitStatus::Done,
         {{folder / "Brief.txt(1).nachtwache", RunDirection::Encrypt}}},
        {"Kopie.txt.NACHTWACHE",
         QStringLiteral("geheim"),
         ExitStatus::Done,
         {{folder / "Kopie(1).txt", RunDirection::Decrypt}}},
        // Through the progress window, on the worker thread.
        {"Gross.bin",
         QStringLiteral("geheim"),
         ExitStatus::Done,
         {{folder / "Gross.bin.nachtwache", RunDirection::Encrypt}}},
        {"Brief.txt", std::nullopt, ExitStatus::Cancelled, {}},
        {"Kaputt.nachtwache", QStringLiteral("geheim"), ExitStatus::Failed, {}},
    };
    for (const Row &row : rows) {
        ui.announcements.clear();
        ui.passwords = {row.password};
        EXPECT_EQ(runOn(row.name), row.status) << row.name;
        EXPECT_EQ(ui.announcements, row.announced) << row.name;
    }
}

// A renamed container: "Ja" decrypts it to a numbered name beside it, "Nein" encrypts it
// again, Escape or closing the question cancels before any password.
TEST_F(FileRunTest, RenamedContainerGoesTheWayChosen) {
    // Each row: the answer to the renamed-container question, the status expected, the file it
    // should create, and how many passwords should be asked.
    const std::tuple<RenamedContainerChoice, ExitStatus, const char *, int> rows[] = {
        {RenamedContainerChoice::Decrypt, ExitStatus::Done, "Brief(1).bin", 1},
        {RenamedContainerChoice::EncryptAgain, ExitStatus::Done, "Brief.bin.nachtwache", 1},
        {RenamedContainerChoice::Cancel, ExitStatus::Cancelled, nullptr, 0}};
    for (const auto &[choice, status, made, passwordsAsked] : rows) {
        // A fresh folder and a fresh desktop for each row, so one choice's output cannot take a
        // name the next row would use.
        TempFolder here;
        WriteBytes(here / "Brief.bin", TestData("Brief-md5.txt.nachtwache"));
        auto expected = here.snapshot();
        ScriptedDesktop user;
        user.renamedChoices = {choice};
        user.passwords = {QStringLiteral("geheim")};
        EXPECT_EQ(ProcessFile(state, user, here / "Brief.bin"), status) << made;
        // The question itself is recorded among the messages, and no other message may follow it.
        ASSERT_EQ(user.messages.size(), 1u) << "the question alone";
        EXPECT_TRUE(user.messages[0].text.endsWith(QStringLiteral(" Jetzt entschlüsseln?")));
        EXPECT_EQ(user.passwordPurposes.size(), static_cast<std::size_t>(passwordsAsked));
        if (made != nullptr) {
            // The expected snapshot is the starting one plus the one file made, its bytes read
            // from disk; only the decrypting row checks those bytes against the plain reference.
            expected[made] = test::FileEntry(ReadBytes(here / made));
        }
        if (choice == RenamedContainerChoice::Decrypt) {
            EXPECT_EQ(ReadBytes(here / made), TestData("Brief.txt"));
        }
        EXPECT_EQ(here.snapshot(), expected);
    }
}

// The strong container's key cancelled in the progress window: nothing is written, however
// soon after the cancel the key came, and the password is not asked again.
TEST_F(FileRunTest, CancelWhileTheStrongKeyIsDerivedWritesNothing) {
    for (const char *name : {"three-pieces-plus-five", "piece"}) {
        const std::string container = std::string(name) + ".bin.nachtwache";
        WriteBytes(folder / container, TestData(std::string("0200/") + name + ".nachtwache"));
        const auto before = folder.snapshot();
        // Two entries are queued; one left over afterwards shows the password was asked once and
        // not again after the cancel.
        ui.passwords = {QString::fromUtf8("пароль🔑"), QString::fromUtf8("пароль🔑")};
        // cancelAtBytes 0 cancels at the first progress report, while the key is still being
        // derived.
        ui.cancelAtBytes = 0;
        EXPECT_EQ(runOn(container), ExitStatus::Cancelled) << name;
        EXPECT_EQ(ui.passwords.size(), 1u) << "asked once";
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(folder.snapshot(), before);
    }
}

// --- A wrong password, caught by the decrypted start ------------------------------------

// Larger than the judged start, so that the check and the streamed run must each begin at
// the payload's first byte with a key of their own.
Bytes PdfContent() {
    // A real PDF start followed by filler from a fixed formula, up to three judged starts plus
    // five bytes, so the content is the same on every run.
    Bytes content = BytesOf("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
    for (std::size_t index = content.size(); index < 3 * JudgedStartLength + 5; ++index) {
        content.push_back(static_cast<std::uint8_t>(index * 31 + (index >> 9)));
    }
    return content;
}

class WrongPasswordTest : public FileRunTest {
protected:
    void SetUp() override {
        // A German locale makes the doubt name the type in German; TearDown restores the previous
        // default.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        WriteBytes(folder / "Vertrag.pdf.nachtwache", Container);
        // before is taken after the container is written, so expectOnlyAdded allows only the
        // decrypted file beyond it.
        before = folder.snapshot();
    }
    void TearDown() override { QLocale::setDefault(previousLocale); }

    ExitStatus decrypt() { return runOn("Vertrag.pdf.nachtwache"); }

    // Each doubt must name the type judged from ".pdf" in the name; a doubt is asked in place of a
    // message, so the messages must stay empty.
    void expectDoubts(std::size_t count) {
        ASSERT_EQ(ui.doubts.size(), count);
        for (const QString &doubt : ui.doubts) {
            EXPECT_TRUE(doubt.contains(QStringLiteral("vom Typ PDF-Dokument.")))
                << qPrintable(doubt);
        }
        EXPECT_TRUE(ui.messages.empty());
    }

    void expectOnlyAdded(const Bytes &content) {
        auto expected = before;
        expected["Vertrag.pdf"] = test::FileEntry(content);
        EXPECT_EQ(folder.snapshot(), expected);
    }

    const Bytes Content = PdfContent();
    // Encrypted with SHA-1 under "richtig"; the wrong passwords give a start that does not look
    // like a PDF.
    const Bytes Container = test::ContainerOf(Content, Algorithm::Sha1, u"richtig");
    std::map<std::string, std::string> before;
    // A default-constructed QLocale copies the default locale when the fixture is built, before
    // SetUp changes it.
    QLocale previousLocale;
};

TEST_F(WrongPasswordTest, IsAskedAgainAndTheRightOneWritesTheFileAlone) {
    ui.passwords = {QStringLiteral("falsch"), QStringLiteral("auch falsch"),
                    QStringLiteral("richtig")};
    // Each false answer declines to go on and leads to another password request: two doubts, three
    // passwords.
    ui.doubtAnswers = {false, false};
    EXPECT_EQ(decrypt(), ExitStatus::Done);
    expectDoubts(2);
    EXPECT_EQ(ui.passwordPurposes, std::vector(3, PasswordPurpose::OpenContainer));
    EXPECT_EQ(ui.progressCaptions.size(), 0u) << "a small file needs no progress window";
    expectOnlyAdded(Content);
}

TEST_F(WrongPasswordTest, GoingOnWritesWhatThatPasswordGives) {
    ui.passwords = {QStringLiteral("falsch")};
    ui.doubtAnswers = {true};
    EXPECT_EQ(decrypt(), ExitStatus::Done);
    expectDoubts(1);
    // The expected output is computed as the run would compute it, by decrypting the payload after
    // the header with the wrong password.
    const Bytes payload(Container.begin() + ContainerHeaderLength, Container.end());
    expectOnlyAdded(DecryptText(Algorithm::Sha1, crypto::CALG_RC4, payload, u"falsch"));
}

TEST_F(WrongPasswordTest, CancellingTheNextPasswordWritesNothing) {
    ui.passwords = {QStringLiteral("falsch"), std::nullopt};
    // After declining, the next dialog is cancelled: the status is Cancelled and the snapshot is
    // unchanged, so nothing from the wrong try is left behind.
    ui.doubtAnswers = {false};
    EXPECT_EQ(decrypt(), ExitStatus::Cancelled);
    expectDoubts(1);
    EXPECT_EQ(folder.snapshot(), before);
}

TEST_F(WrongPasswordTest, RightPasswordRaisesNoDoubt) {
    ui.passwords = {QStringLiteral("richtig")};
    EXPECT_EQ(decrypt(), ExitStatus::Done);
    expectDoubts(0);
    expectOnlyAdded(Content);
}

// Without a type to judge by, the content alone tells: a wrong password gives noise.
TEST_F(WrongPasswordTest, NameWithoutJudgeableTypeIsJudgedByContent) {
    // The same container under an extension with no judged type; the content alone shows the wrong
    // password, and the doubt names no type.
    WriteBytes(folder / "Vertrag.xyz.nachtwache", Container);
    ui.passwords = {QStringLiteral("falsch"), QStringLiteral("richtig")};
    ui.doubtAnswers = {false};
    EXPECT_EQ(runOn("Vertrag.xyz.nachtwache"), ExitStatus::Done);
    ASSERT_EQ(ui.doubts.size(), 1u);
    EXPECT_FALSE(ui.doubts[0].contains(QStringLiteral("vom Typ"))) << "no type to name";
    EXPECT_EQ(ReadBytes(folder / "Vertrag.xyz"), Content);
}

TEST_F(FileRunTest, ContainerWithoutNameIsRefusedBeforeThePassword) {
    // With nothing before the suffix there is no name to decrypt to; the run is refused with the
    // full path named, before any password is asked.
    WriteBytes(folder / ".nachtwache", TestData("Brief-md2.txt.nachtwache"));
    const auto before = folder.snapshot();
    EXPECT_EQ(runOn(".nachtwache"), ExitStatus::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(QString::fromStdString(folder / ".nachtwache")));
    EXPECT_TRUE(ui.passwordPurposes.empty());
    EXPECT_EQ(folder.snapshot(), before);
}

// A failure midway is reported with the file and the system's reason, and the folder is
// left as it was. As root, permissions would not stop the run, so those rows drop to an
// unprivileged user.
struct FaultCase {
    const char *name;
    // input is the name that is run; reportedFile is the one the message must name, which is the
    // output file for write failures.
    const char *input;
    const char *reportedFile;
    // The errno whose German system text must appear in the message.
    int errorNumber;
    std::function<void(const TempFolder &)> prepare;
    // Runs the child as an unprivileged user, since root ignores the permission bits the first
    // three rows rely on.
    bool unprivileged = false;
    // Sets RLIMIT_FSIZE in the child, so writes past it fail with EFBIG.
    std::optional<rlim_t> fileSizeLimit = std::nullopt;
    // The run must fail before the dialog is shown; only the unwritable-folder row sets this.
    bool refusedBeforePassword = false;
};

// Fits a folder entry; with ".nachtwache" appended it does not.
const std::string LongName = std::string(250, 'n') + ".txt";
// 250 letters plus ".txt" make 254 bytes, within the usual 255-byte entry limit; the 11 bytes of
// ".nachtwache" bring it to 265, so creating the container fails with ENAMETOOLONG.
const std::string LongContainerName = LongName + ".nachtwache";

class FaultTest : public FileRunTest, public testing::WithParamInterface<FaultCase> {
protected:
    // Runs in the child, so it answers with an exit code instead of assertions.
    int runWithFault() {
        const FaultCase &row = GetParam();
        if (row.fileSizeLimit) {
            // Ignoring SIGXFSZ makes a write past the limit return EFBIG instead of killing the
            // child.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are equal, so the run cannot raise them.
            const rlimit limit{*row.fileSizeLimit, *row.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ui.passwords = {QStringLiteral("pw")};
        const bool failed = runOn(row.input) == ExitStatus::Failed;
        const bool reported =
            ui.messages.size() == 1 &&
            ui.messages[0].text.contains(QString::fromStdString(folder / row.reportedFile)) &&
            ui.messages[0].text.contains(GermanSystemReason(row.errorNumber));
        const bool asked = !ui.passwordPurposes.empty();
        // One exit code carries every check: the run failed, exactly one message named the file
        // and the reason, and no password was asked where the refusal had to come first.
        return failed && reported && !(asked && row.refusedBeforePassword) ? 0 : 1;
    }
};

TEST_P(FaultTest, IsReportedAndLeavesTheFolderAsItWas) {
    GetParam().prepare(folder);
    test::GiveToUnprivileged(folder.path());
    const auto before = folder.snapshot();
    // Running in a child keeps setrlimit, the signal disposition and a dropped user out of the
    // test process.
    EXPECT_EQ(test::RunInChild([this] { return runWithFault(); }, GetParam().unprivileged), 0);
    // The snapshot is compared in the parent, so an output the failed run left behind would show
    // up here.
    EXPECT_EQ(folder.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaultTest,
    testing::Values(
        FaultCase{"UnreadableInput", "geheim.txt", "geheim.txt", EACCES,
                  [](const TempFolder &folder) {
                      // Mode 0200 leaves the owner write but no read permission.
                      WriteBytes(folder / "geheim.txt", BytesOf("Inhalt"));
                      ::chmod((folder / "geheim.txt").c_str(), 0200);
                  },
                  true},
        FaultCase{"UnreadableContainer", "geheim.nachtwache", "geheim.nachtwache", EACCES,
                  [](const TempFolder &folder) {
                      WriteBytes(folder / "geheim.nachtwache",
                                 TestData("Brief-md2.txt.nachtwache"));
                      ::chmod((folder / "geheim.nachtwache").c_str(), 0200);
                  },
                  true},
        FaultCase{"UnwritableFolder", "Brief.txt", "Brief.txt.nachtwache", EACCES,
                  [](const TempFolder &folder) {
                      // 0555 removes write permission on the folder, so no output can be created,
                      // and the password must not be asked.
                      WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
                      ::chmod(folder.path().c_str(), 0555);
                  },
                  true, std::nullopt, true},
        FaultCase{"NameTooLong", LongName.c_str(), LongContainerName.c_str(), ENAMETOOLONG,
                  [](const TempFolder &folder) { WriteBytes(folder / LongName, BytesOf("x")); }},
        FaultCase{
            "DiskFullWhileEncrypting", "gross.bin", "gross.bin.nachtwache", EFBIG,
            [](const TempFolder &folder) { WriteBytes(folder / "gross.bin", Bytes(200000, 'x')); },
            false, 65536},
        FaultCase{"DiskFullWhileDecrypting", "gross.bin.nachtwache", "gross.bin", EFBIG,
                  [](const TempFolder &folder) {
                      // A valid MD5 header padded with 'x' to 200000 bytes; decrypting writes
                      // nearly as many bytes and passes the 65536-byte limit.
                      const std::string header = ContainerHeader(Algorithm::Md5);
                      Bytes container(header.begin(), header.end());
                      container.resize(200000, 'x');
                      WriteBytes(folder / "gross.bin.nachtwache", container);
                  },
                  false, 65536}),
    [](const testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

// Keeps the permission, setuid, setgid and sticky bits; a failed stat leaves status zeroed and
// gives 0.
mode_t ModeOf(const std::string &path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// The new file never grants more than its source: a secret container decrypts to a secret
// file, and nothing becomes executable.
TEST_F(FileRunTest, NewFileGrantsNoMoreThanItsSource) {
    // Pairs of source mode and expected mode: execute and setuid bits are dropped, while read and
    // write for group and others follow the source.
    const std::pair<mode_t, mode_t> rows[] = {{0600, 0600}, {0640, 0640}, {0644, 0644},
                                              {0755, 0644}, {0700, 0600}, {04755, 0644}};
    // Under umask 022 the umask removes nothing from the expected modes, so these rows test the
    // source rule alone.
    const mode_t previousMask = ::umask(022);
    int row = 0;
    for (const auto &[sourceMode, expected] : rows) {
        const std::string plain = "Datei" + std::to_string(row++) + ".txt";
        WriteBytes(folder / plain, TestData("Brief.txt"));
        ::chmod((folder / plain).c_str(), sourceMode);
        ui.passwords = {QStringLiteral("pw"), QStringLiteral("pw")};
        const std::string container = plain + ".nachtwache";
        ASSERT_EQ(runOn(plain), ExitStatus::Done);
        EXPECT_EQ(ModeOf(folder / container), expected)
            << "encrypted from " << std::oct << sourceMode;
        ::chmod((folder / container).c_str(), sourceMode);
        ASSERT_EQ(runOn(container), ExitStatus::Done);
        // The decryption goes to the numbered name because the plain file still exists.
        EXPECT_EQ(ModeOf(folder / NumberedName(plain, 1)), expected)
            << "decrypted from " << std::oct << sourceMode;
    }
    ::umask(077);
    // Under umask 077 a 0644 source yields 0600: the result is the source rule further limited by
    // the umask.
    WriteBytes(folder / "offen.txt", TestData("Brief.txt"));
    ::chmod((folder / "offen.txt").c_str(), 0644);
    ui.passwords = {QStringLiteral("pw")};
    ASSERT_EQ(runOn("offen.txt"), ExitStatus::Done);
    EXPECT_EQ(ModeOf(folder / "offen.txt.nachtwache"), 0600u) << "and the umask limits it further";
    ::umask(previousMask);
}

// test::StoredChoices pairs each stored setting value, or its absence, with the algorithm
// expected; anything but the values one to three falls back to MD2.
TEST(StoredAlgorithmChoice, AnythingButOneToThreeMeansMd2) {
    for (const auto &[stored, expected] : test::StoredChoices()) {
        ScriptedDesktop ui;
        if (stored) {
            ui.settings["6242-7724"] = *stored;
        }
        EXPECT_EQ(StoredAlgorithmChoice(ui), expected) << stored.value_or("(absent)").toStdString();
    }
}

TEST(RunFile, UsesTheStoredChoiceAndStoresNothing) {
    TempFolder folder;
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    ScriptedDesktop ui;
    // The stored "2" selects MD5, as the comparison with the MD5 reference at the end confirms.
    ui.settings["6242-7724"] = "2";
    // A running instance is reported, yet the file run goes ahead.
    ui.instanceRunning = true;
    ui.passwords = {QString::fromLatin1(test::OriginalPassword)};
    EXPECT_EQ(RunFile(ui, ui, folder / "Brief.txt"), ExitStatus::Done);
    EXPECT_EQ(ui.beeps, 0) << "file runs are never refused as a second instance";
    EXPECT_EQ(ui.settingWrites, 0);
    EXPECT_EQ(ReadBytes(folder / "Brief.txt.nachtwache"), TestData("Brief-md5.txt.nachtwache"));
}

TEST(SelectAlgorithm, StoresOnlyAfterTheLoad) {
    ScriptedDesktop ui;
    ProgramState state;
    // Before the load the choice changes only the state, and nothing is written to the settings.
    EXPECT_TRUE(SelectAlgorithm(state, ui, Algorithm::Sha1));
    EXPECT_EQ(state.CryptAlgId, Algorithm::Sha1);
    EXPECT_TRUE(ui.settings.empty());

    state.LoadFinished = true;
    EXPECT_TRUE(SelectAlgorithm(state, ui, Algorithm::Md5));
    EXPECT_EQ(state.CryptAlgId, Algorithm::Md5);
    // After the load, MD5 is stored as "2".
    EXPECT_EQ(ui.settings["6242-7724"], "2");
}

TEST(SelectAlgorithm, ChoiceHoldsWhenTheStoreCannotBeWritten) {
    ScriptedDesktop ui;
    ui.settingsWritable = false;
    ProgramState state = LoadedState(Algorithm::Md2);
    // false reports the failed write, while the state still takes the new choice.
    EXPECT_FALSE(SelectAlgorithm(state, ui, Algorithm::Md5));
    EXPECT_EQ(state.CryptAlgId, Algorithm::Md5);
}

}  // namespace
}  // namespace nachtwache
