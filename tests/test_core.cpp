// The run's calls made directly, with no user interface at all: prepare, unlock, judge,
// run, over a table of ways in and out; after each row nothing partial is left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "formats/Format0100.h"
#include "run/Module1.h"
#include "run/PasswordRule.h"
#include "support/SharedCases.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::BytesOf;
using test::ReadBytes;
using test::TempFolder;
using test::TestData;
using test::WriteBytes;

// Converts through QString so the UTF-8 text goes in as UTF-16, as typed input would.
SecretBytes PasswordOf(const char *text) {
    return Utf8Password(QString::fromUtf8(text).toStdU16String());
}

// How far the calls got, and what the last one said.
struct Reached {
    // The step moves forward only after a call succeeds, so a refusal from Unlock leaves it at
    // Prepared, and Written is reached only when Run succeeded.
    enum Step { Prepared, Unlocked, Judged, Written } step = Prepared;
    // The reason of whichever call refused, or nothing if none did.
    std::optional<Reason> refused;
    // Set when Judge says the key does not fit. The step then stays at Unlocked and nothing is
    // written.
    bool doubted = false;
    // The name Run returned, which stays empty for a descriptor.
    std::string written;
};

Reached Through(JobRequest request, const char *password) {
    Reached reached;
    Outcome<Job> job = Prepare(std::move(request));
    if (!job.ok()) {
        reached.refused = job.refusal().reason;
        return reached;
    }
    // Unlocks without a progress, unlike the runs in the conversion tests.
    Outcome<Key> key = Unlock(job.value(), PasswordOf(password));
    if (!key.ok()) {
        reached.refused = key.refusal().reason;
        return reached;
    }
    reached.step = Reached::Unlocked;
    // A doubt stops here, as a program that is told "Nein" would.
    if (!Judge(job.value(), key.value()).fits) {
        reached.doubted = true;
        return reached;
    }
    reached.step = Reached::Judged;
    TransferProgress progress;
    Outcome<std::string> written = Run(std::move(job.value()), std::move(key.value()), progress);
    if (!written.ok()) {
        reached.refused = written.refusal().reason;
        return reached;
    }
    reached.step = Reached::Written;
    reached.written = written.value();
    return reached;
}

struct CoreCase {
    const char *name;
    // Built from the folder, because each test's temporary path is known only once the test runs.
    std::function<JobRequest(const TempFolder &)> request;
    const char *password;
    Reached::Step step;
    std::optional<Reason> refused;
    const char *output;        // the file expected, or nullptr
    const char *outputEquals;  // test data it must equal, or nullptr
    bool doubted = false;
};

// Always asks for Md5. An empty output leaves outputName unset, so the run chooses the name
// itself.
JobRequest Named(const TempFolder &folder, const char *name, RunDirection direction = {},
                 const char *output = "") {
    JobRequest request;
    request.path = folder / name;
    request.direction = direction;
    request.algorithm = Algorithm::Md5;
    if (*output != '\0') {
        request.outputName = folder / output;
    }
    return request;
}

class CoreTable : public testing::TestWithParam<CoreCase> {};

TEST_P(CoreTable, GoesAsFarAsItShouldAndLeavesNothingPartial) {
    TempFolder folder;
    // Fixture: a plain text, its container, the container under another name, a 20-byte head, a
    // head of an unknown version, three names whose plain name would be nothing, and a folder.
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    WriteBytes(folder / "Brief.txt.nachtwache", TestData("Brief-md5.txt.nachtwache"));
    WriteBytes(folder / "Ablage.bin", TestData("Brief-md5.txt.nachtwache"));
    WriteBytes(folder / "kaputt.nachtwache", BytesOf("NACHTWACHE_by_QX0100"));
    WriteBytes(folder / "neu.nachtwache", BytesOf("NACHTWACHE_by_QX03000001 und mehr"));
    for (const char *name : {".nachtwache", "..nachtwache", "...nachtwache"}) {
        WriteBytes(folder / name, TestData("Brief-md5.txt.nachtwache"));
    }
    fs::create_directory(folder / "Ordner");
    const auto before = folder.snapshot();
    const CoreCase &row = GetParam();
    const Reached reached = Through(row.request(folder), row.password);
    EXPECT_EQ(reached.step, row.step);
    EXPECT_EQ(reached.refused, row.refused);
    EXPECT_EQ(reached.doubted, row.doubted);
    // The expected folder is the one before the call plus, at most, the row's output file, so any
    // other file added or removed fails the row.
    auto expected = before;
    if (row.output != nullptr) {
        EXPECT_EQ(reached.written, folder / row.output);
        ASSERT_TRUE(fs::exists(folder / row.output));
        if (row.outputEquals != nullptr) {
            EXPECT_EQ(ReadBytes(folder / row.output), TestData(row.outputEquals));
        }
        expected[row.output] = test::FileEntry(ReadBytes(folder / row.output));
    }
    EXPECT_EQ(folder.snapshot(), expected) << "only the finished file is added";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CoreTable,
    testing::Values(
        CoreCase{"Encrypts", [](const TempFolder &f) { return Named(f, "Brief.txt"); }, "geheim",
                 Reached::Written, std::nullopt, "Brief.txt(1).nachtwache",
                 "Brief-md5.txt.nachtwache"},
        CoreCase{"Decrypts", [](const TempFolder &f) { return Named(f, "Brief.txt.nachtwache"); },
                 "geheim", Reached::Written, std::nullopt, "Brief(1).txt", "Brief.txt"},
        CoreCase{"DecryptsToAChosenName",
                 [](const TempFolder &f) {
                     return Named(f, "Ablage.bin", RunDirection::Decrypt, "Kopie.dat");
                 },
                 "geheim", Reached::Written, std::nullopt, "Kopie.dat", "Brief.txt"},
        CoreCase{"WrongPasswordIsDoubtedUnderAChosenName",
                 [](const TempFolder &f) {
                     // A wrong password is caught by Judge, not refused by Unlock.
                     return Named(f, "Brief.txt.nachtwache", RunDirection::ByName, "x.bin");
                 },
                 "falsch", Reached::Unlocked, std::nullopt, nullptr, nullptr, true},
        CoreCase{
            "WrongPasswordIsDoubtedWithoutAName",
            [](const TempFolder &f) { return Named(f, "Ablage.bin", RunDirection::Decrypt, "y"); },
            "falsch", Reached::Unlocked, std::nullopt, nullptr, nullptr, true},
        CoreCase{"TooShortIsNoContainer",
                 [](const TempFolder &f) { return Named(f, "kaputt.nachtwache"); }, "geheim",
                 Reached::Prepared, Reason::NotContainer, nullptr, nullptr},
        CoreCase{"AFolderIsNoFile", [](const TempFolder &f) { return Named(f, "Ordner"); },
                 "geheim", Reached::Prepared, Reason::IsFolder, nullptr, nullptr},
        CoreCase{"APlainFileToDecryptIsNoContainer",
                 [](const TempFolder &f) { return Named(f, "Brief.txt", RunDirection::Decrypt); },
                 "geheim", Reached::Prepared, Reason::NotContainer, nullptr, nullptr},
        CoreCase{"AnUnknownVersionIsSaid",
                 [](const TempFolder &f) { return Named(f, "neu.nachtwache"); }, "geheim",
                 Reached::Prepared, Reason::UnknownContainer, nullptr, nullptr},
        // Names whose plain name would be nothing, this folder or the one above.
        CoreCase{"TheExtensionAloneNamesNothing",
                 [](const TempFolder &f) { return Named(f, ".nachtwache"); }, "geheim",
                 Reached::Prepared, Reason::NoPlainName, nullptr, nullptr},
        CoreCase{"ADotBeforeTheExtensionNamesThisFolder",
                 [](const TempFolder &f) { return Named(f, "..nachtwache"); }, "geheim",
                 Reached::Prepared, Reason::NoPlainName, nullptr, nullptr},
        CoreCase{"TwoDotsBeforeTheExtensionNameTheFolderAbove",
                 [](const TempFolder &f) { return Named(f, "...nachtwache"); }, "geheim",
                 Reached::Prepared, Reason::NoPlainName, nullptr, nullptr},
        CoreCase{"MissingIsSaid", [](const TempFolder &f) { return Named(f, "fehlt.txt"); },
                 "geheim", Reached::Prepared, Reason::NoSuchFile, nullptr, nullptr},
        CoreCase{"TakenChosenName",
                 [](const TempFolder &f) {
                     // A chosen name that already exists is refused at Prepare, before any
                     // password is used.
                     return Named(f, "Brief.txt", RunDirection::Encrypt, "Ablage.bin");
                 },
                 "geheim", Reached::Prepared, Reason::OutputTaken, nullptr, nullptr},
        // A container renamed without its extension decrypts beside itself, numbered.
        CoreCase{"DecryptsARenamedContainerBesideIt",
                 [](const TempFolder &f) { return Named(f, "Ablage.bin", RunDirection::Decrypt); },
                 "geheim", Reached::Written, std::nullopt, "Ablage(1).bin", "Brief.txt"}),
    [](const auto &info) { return std::string(info.param.name); });

// Encrypting a renamed container is possible, but the job says what it is.
TEST(Core, ARenamedContainerIsRecognisedByItsContent) {
    // Prepare must succeed for both files, because value() is taken without a check.
    TempFolder folder;
    WriteBytes(folder / "Ablage.bin", TestData("Brief-md5.txt.nachtwache"));
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    EXPECT_TRUE(Prepare(Named(folder, "Ablage.bin")).value().alreadyEncrypted());
    EXPECT_FALSE(Prepare(Named(folder, "Brief.txt")).value().alreadyEncrypted());
    EXPECT_FALSE(Prepare(Named(folder, "Ablage.bin")).value().decrypts()) << "the name decides";
}

// Standard input to standard output, both directions, the same bytes as by name.
TEST(Core, StreamsFromAndToDescriptors) {
    // Each direction runs in its own folder, so the output file "aus" starts empty even though it
    // is opened without O_TRUNC.
    for (const RunDirection direction : {RunDirection::Encrypt, RunDirection::Decrypt}) {
        TempFolder folder;
        const bool decrypting = direction == RunDirection::Decrypt;
        WriteBytes(folder / "ein", TestData(decrypting ? "Brief-md5.txt.nachtwache" : "Brief.txt"));
        const int in = ::open((folder / "ein").c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open((folder / "aus").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        JobRequest request;
        request.path = "-";
        request.direction = direction;
        request.algorithm = Algorithm::Md5;
        request.sourceDescriptor = in;
        request.outputDescriptor = out;
        // The descriptors are closed by the test after Through, not by the run.
        const Reached reached = Through(std::move(request), "geheim");
        ::close(in);
        ::close(out);
        EXPECT_EQ(reached.step, Reached::Written);
        EXPECT_TRUE(reached.written.empty()) << "no name for a descriptor";
        EXPECT_EQ(ReadBytes(folder / "aus"),
                  TestData(decrypting ? "Brief.txt" : "Brief-md5.txt.nachtwache"));
    }
}

// Copies every buffer wiped while the observer is set, taken at the moment it is noted.
std::vector<Bytes> wiped;
void NoteWiped(std::span<const std::uint8_t> bytes) {
    wiped.emplace_back(bytes.begin(), bytes.end());
}

// The password is gone once the key is made: whatever Unlock answers, the buffer it was
// given has been wiped before it returns, and so has every copy it made.
TEST(Core, UnlockWipesThePasswordBeforeItReturns) {
    TempFolder folder;
    WriteBytes(folder / "Brief.txt.nachtwache", TestData("Brief-md5.txt.nachtwache"));
    // The second password starts with 0xff, which is no valid UTF-8, so Unlock refuses it, yet it
    // must still wipe the buffer.
    for (const char *password : {"geheim-Kennwort", "\xff kein UTF-8"}) {
        Outcome<Job> job = Prepare(Named(folder, "Brief.txt.nachtwache"));
        ASSERT_TRUE(job.ok());
        // Filled by hand instead of through PasswordOf, so even bytes that are not UTF-8 reach
        // Unlock.
        SecretBytes given(std::strlen(password));
        std::memcpy(given.bytes().data(), password, given.size());
        wiped.clear();
        // The observer is set only around Unlock, so wipes made by Prepare are not counted.
        SecretBytes::setWipeObserver(NoteWiped);
        const bool unlocked = Unlock(job.value(), std::move(given)).ok();
        SecretBytes::setWipeObserver(nullptr);
        EXPECT_TRUE(given.empty()) << "taken, not copied";
        EXPECT_EQ(unlocked, password[0] != '\xff');
        // Wiping leaves zeros, so a zero buffer of the password's length stands for the given
        // buffer.
        EXPECT_NE(std::ranges::find(wiped, Bytes(std::strlen(password), 0)), wiped.end())
            << "the password's own buffer was wiped inside Unlock";
        // Every wiped buffer must already be all zero when it is noted, including each copy Unlock
        // made.
        for (const Bytes &buffer : wiped) {
            EXPECT_TRUE(std::ranges::all_of(buffer, [](std::uint8_t byte) { return byte == 0; }));
        }
    }
}

}  // namespace
}  // namespace nachtwache
