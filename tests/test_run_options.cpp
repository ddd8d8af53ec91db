// The file run with options beyond the name: a forced direction, an exact output name, a
// descriptor to read and one to write, as the terminal program uses them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <future>

#include "crypt/CryptMod.h"
#include "run/Module1.h"
#include "support/ScriptedRun.h"
#include "support/SharedCases.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::BytesOf;
using test::ReadBytes;
using test::ScriptedResult;
using test::ScriptedRun;
using test::TempFolder;
using test::TestData;
using test::WriteBytes;

// The Latin-1 conversion turns each byte of the shared password into one character. Each run that
// asks takes it from ui.passwords, so a test that runs twice queues it again first.
const QString Password = QString::fromLatin1(test::OriginalPassword);

// Both ends of a pipe, closed when the object goes.
struct Pipe {
    // O_CLOEXEC keeps both ends out of any program started meanwhile. A failed pipe2 throws, so no
    // test goes on with ends still at -1.
    Pipe() {
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    // Closing both ends here is harmless after closeReading or closeWriting has already run,
    // because CloseEnd leaves -1 behind.
    ~Pipe() {
        closeReading();
        closeWriting();
    }
    void closeReading() { CloseEnd(ends[0]); }
    void closeWriting() { CloseEnd(ends[1]); }
    // The end is taken by reference so it can be set to -1 after closing. A second call on the
    // same end then does nothing instead of closing a descriptor number that may have been reused.
    static void CloseEnd(int &end) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
    int ends[2] = {-1, -1};
};

// Everything that comes out of the pipe until its writing end is closed.
std::future<Bytes> Drain(Pipe &pipe) {
    // The read end is copied by value and read on a thread of its own. The loop ends when read
    // returns 0, which happens only once every write end is closed, or on an error, which shows up
    // as fewer bytes. This is why the tests close their own write end after the run.
    return std::async(std::launch::async, [fd = pipe.ends[0]] {
        Bytes all;
        std::uint8_t buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0) {
            all.insert(all.end(), buffer, buffer + count);
        }
        return all;
    });
}

// Feeds the bytes into the pipe and closes its writing end.
std::future<void> Feed(Pipe &pipe, Bytes bytes) {
    // The pipe is captured by reference, so it must outlive the future. A blocking write larger
    // than the pipe's buffer waits until the run reads, so feeding and running happen at the same
    // time. Closing the write end afterwards gives the run its end of file.
    return std::async(std::launch::async, [&pipe, bytes = std::move(bytes)] {
        if (::write(pipe.ends[1], bytes.data(), bytes.size()) !=
            static_cast<ssize_t>(bytes.size())) {
            ADD_FAILURE() << "feeding the pipe failed";
        }
        pipe.closeWriting();
    });
}

JobRequest Options(RunDirection direction, std::string outputName = {}) {
    JobRequest options;
    options.direction = direction;
    options.outputName = std::move(outputName);
    return options;
}

// The closed-stream test passes -1 as the source with a real path, and its run reads Brief.txt. So
// -1 there means no descriptor to read from.
JobRequest Descriptors(RunDirection direction, int source, int output) {
    JobRequest options = Options(direction);
    options.sourceDescriptor = source;
    options.outputDescriptor = output;
    return options;
}

// options is taken by value and path and algorithm are set last, so they replace whatever the
// request held and the caller's request stays unchanged.
ScriptedResult RunWith(ScriptedRun &ui, const std::string &path, JobRequest options,
                       Algorithm algorithm) {
    options.path = path;
    options.algorithm = algorithm;
    return ui.run(std::move(options));
}

// Each instance takes one stored container and expects encryption with the same password and
// algorithm to give back that file byte for byte.
class RunOptionsTest : public testing::TestWithParam<test::OriginalContainer> {
protected:
    RunOptionsTest() {
        state.CryptAlgId = GetParam().algorithm;
        state.LoadFinished = true;
        ui.passwords = {Password};
    }
    // name is joined to the temporary folder, and the fixture's algorithm is passed along.
    ScriptedResult run(const std::string &name, const JobRequest &options) {
        return RunWith(ui, folder / name, options, state.CryptAlgId);
    }

    TempFolder folder;
    ScriptedRun ui;
    ProgramState state;
};

// A forced Encrypt appends the extension even to a name that already ends in it, and it asks for
// the password exactly once.
TEST_P(RunOptionsTest, ForcedDirectionsIgnoreTheName) {
    WriteBytes(folder / "Brief.nachtwache", TestData("Brief.txt"));
    const ScriptedResult encrypted = run("Brief.nachtwache", Options(RunDirection::Encrypt));
    EXPECT_EQ(encrypted.status, ExitStatus::Done);
    EXPECT_EQ(encrypted.written, folder / "Brief.nachtwache.nachtwache");
    EXPECT_EQ(ReadBytes(encrypted.written), TestData(GetParam().file));
    EXPECT_EQ(ui.passwordsAsked, 1);

    // Decrypt is forced on a .bin name that no extension marks as a container, and the exact
    // output name is used.
    WriteBytes(folder / "Ablage.bin", TestData(GetParam().file));
    ui.passwords = {Password};
    const ScriptedResult decrypted =
        run("Ablage.bin", Options(RunDirection::Decrypt, folder / "Brief.txt"));
    EXPECT_EQ(decrypted.status, ExitStatus::Done);
    EXPECT_EQ(decrypted.written, folder / "Brief.txt");
    EXPECT_EQ(ReadBytes(folder / "Brief.txt"), TestData("Brief.txt"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_P(RunOptionsTest, ExactOutputNameIsWrittenAsGiven) {
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    const ScriptedResult result =
        run("Brief.txt", Options(RunDirection::ByName, folder / "Ablage.bin"));
    EXPECT_EQ(result.status, ExitStatus::Done);
    EXPECT_EQ(result.written, folder / "Ablage.bin");
    EXPECT_EQ(ReadBytes(folder / "Ablage.bin"), TestData(GetParam().file));
    EXPECT_FALSE(fs::exists(folder / "Brief.txt.nachtwache"));
}

// With path "-" and both descriptors set, the data goes from pipe to pipe. written stays empty,
// and the folder stays empty of any temporary file.
TEST_P(RunOptionsTest, StandardStreamsCarryTheOriginalBytes) {
    Pipe source;
    Pipe output;
    auto fed = Feed(source, TestData(GetParam().file));
    auto drained = Drain(output);
    const ScriptedResult decrypted =
        run("-", Descriptors(RunDirection::Decrypt, source.ends[0], output.ends[1]));
    // This drops the test's own write end, so Drain sees end of file once the run has closed or
    // stopped using its copy. Without this line, drained.get() would wait forever.
    output.closeWriting();
    fed.get();
    EXPECT_EQ(decrypted.status, ExitStatus::Done);
    EXPECT_TRUE(decrypted.written.empty());
    EXPECT_EQ(drained.get(), TestData("Brief.txt"));

    Pipe plain;
    Pipe container;
    fed = Feed(plain, TestData("Brief.txt"));
    drained = Drain(container);
    ui.passwords = {Password};
    const ScriptedResult encrypted =
        run("-", Descriptors(RunDirection::Encrypt, plain.ends[0], container.ends[1]));
    container.closeWriting();
    fed.get();
    EXPECT_EQ(encrypted.status, ExitStatus::Done);
    EXPECT_EQ(drained.get(), TestData(GetParam().file));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(folder.snapshot().empty());
}

// One suite instance runs for each entry of the shared original containers.
INSTANTIATE_TEST_SUITE_P(Windows, RunOptionsTest, testing::ValuesIn(test::OriginalContainers));

class RunWithOptionsTest : public testing::Test {
protected:
    // Md2 matches the stored Brief-md2 container that these tests compare against.
    RunWithOptionsTest() {
        state.CryptAlgId = Algorithm::Md2;
        ui.passwords = {Password};
    }
    // The run must fail with exactly one message starting with messageStart, ask for no password
    // and leave the folder as it was. The messages are cleared at the end so the helper can be
    // called in a loop.
    void expectRefusedBeforePassword(const std::string &path, const JobRequest &options,
                                     const QString &messageStart) {
        const auto before = folder.snapshot();
        EXPECT_EQ(RunWith(ui, path, options, state.CryptAlgId).status, ExitStatus::Failed) << path;
        ASSERT_EQ(ui.messages.size(), 1u) << path;
        EXPECT_TRUE(ui.messages[0].startsWith(messageStart)) << qPrintable(ui.messages[0]);
        EXPECT_EQ(ui.passwordsAsked, 0) << path;
        EXPECT_EQ(folder.snapshot(), before) << path;
        ui.messages.clear();
    }

    TempFolder folder;
    ScriptedRun ui;
    ProgramState state;
};

// An exact name is never numbered: whatever has it, the run stops before the password.
TEST_F(RunWithOptionsTest, TakenExactNameIsRefusedBeforeThePassword) {
    // The names set up as taken are a file, a directory, a dangling link and the source itself.
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    WriteBytes(folder / "Brief.txt.nachtwache", TestData("Brief-md2.txt.nachtwache"));
    WriteBytes(folder / "vorhanden", BytesOf("bleibt"));
    fs::create_directory(folder / "Ordner");
    // The link points at fehlt, which does not exist. It still counts as taken, because the name
    // itself exists.
    fs::create_symlink(folder / "fehlt", folder / "Verweis");
    // This makes 4 × 2 = 8 runs, covering both an encrypting and a decrypting source for every
    // taken name.
    for (const char *taken : {"vorhanden", "Ordner", "Verweis", "Brief.txt"}) {
        for (const char *source : {"Brief.txt", "Brief.txt.nachtwache"}) {
            expectRefusedBeforePassword(
                folder / source, Options(RunDirection::ByName, folder / taken),
                QStringLiteral("Den Namen\n") + QString::fromStdString(folder / taken));
        }
    }
}

// The folder of a chosen name is checked as that of a name beside the source is.
TEST_F(RunWithOptionsTest, ChosenNameInAMissingFolderIsRefusedBeforeThePassword) {
    // The file's name is free, but its folder fehlt does not exist. That is refused with a message
    // different from the one for a taken name.
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    expectRefusedBeforePassword(
        folder / "Brief.txt", Options(RunDirection::ByName, folder / "fehlt/Brief.bin"),
        QStringLiteral("Die Datei\n") + QString::fromStdString(folder / "fehlt/Brief.bin"));
}

// A container renamed without its extension: its own name, numbered, since it is taken.
TEST_F(RunWithOptionsTest, ForcedDecryptionOfAPlainNameWritesBesideIt) {
    // Ablage.bin itself holds the name, so the decrypted output gets the number (1) before the
    // extension.
    WriteBytes(folder / "Ablage.bin", TestData("Brief-md2.txt.nachtwache"));
    const ScriptedResult result =
        RunWith(ui, folder / "Ablage.bin", Options(RunDirection::Decrypt), state.CryptAlgId);
    EXPECT_EQ(result.status, ExitStatus::Done);
    EXPECT_EQ(result.written, folder / "Ablage(1).bin");
    EXPECT_EQ(ReadBytes(folder / "Ablage(1).bin"), TestData("Brief.txt"));
}

// A stream cannot take back what it was given: its failure says so, not "nothing written".
TEST_F(RunWithOptionsTest, ClosedOutputStreamIsReportedIncomplete) {
    WriteBytes(folder / "Brief.txt", TestData("Brief.txt"));
    // SIGPIPE is ignored so that writing into a pipe with no reader returns an error instead of
    // ending the test process. The old handler is put back right after the run.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    Pipe output;
    // With the reading end closed before the run, the very first write fails.
    output.closeReading();
    const ScriptedResult result =
        RunWith(ui, folder / "Brief.txt", Descriptors(RunDirection::ByName, -1, output.ends[1]),
                state.CryptAlgId);
    std::signal(SIGPIPE, previous);
    EXPECT_EQ(result.status, ExitStatus::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].endsWith(QString::fromUtf8("Sie ist unvollständig.")))
        << qPrintable(ui.messages[0]);
    // Only Brief.txt remains, so no partial file is left beside it.
    EXPECT_EQ(folder.snapshot().size(), 1u);
}

// A file handed over as a descriptor is read from where it stands.
TEST_F(RunWithOptionsTest, SourceDescriptorIsReadFromWhereItStands) {
    // The prefix "Kopf:" is 5 bytes. Seeking to 5 puts the descriptor at the letter's first byte,
    // and the output matches the stored container only if the run reads from there rather than
    // from offset 0.
    Bytes content = BytesOf("Kopf:");
    const Bytes letter = TestData("Brief.txt");
    content.insert(content.end(), letter.begin(), letter.end());
    WriteBytes(folder / "mit-kopf.txt", content);
    const int fd = ::open((folder / "mit-kopf.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
    JobRequest options = Options(RunDirection::Encrypt, folder / "Brief.txt.nachtwache");
    options.sourceDescriptor = fd;
    const ScriptedResult result = RunWith(ui, "-", options, state.CryptAlgId);
    ::close(fd);
    EXPECT_EQ(result.status, ExitStatus::Done);
    EXPECT_EQ(ReadBytes(folder / "Brief.txt.nachtwache"), TestData("Brief-md2.txt.nachtwache"));
}

// The start of a container handed over mid-file is judged where the container begins: the
// right password raises no doubt, a wrong one does, though no name tells a type.
TEST_F(RunWithOptionsTest, StartIsJudgedWhereTheDescriptorStands) {
    // The prefix "geheim\n" is 7 bytes, so the seek below leaves the descriptor exactly at the
    // container's start.
    Bytes content = BytesOf("geheim\n");
    const Bytes container = TestData("Brief-md5.txt.nachtwache");
    content.insert(content.end(), container.begin(), container.end());
    WriteBytes(folder / "mit-passwort.bin", content);
    // The right password is tried first, then the wrong one. The doubt list is cleared and Stop is
    // queued before each try, so the wrong password's doubt ends that run.
    for (const char *password : {"geheim", "falsch"}) {
        const int fd = ::open((folder / "mit-passwort.bin").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::lseek(fd, 7, SEEK_SET), 7);
        ui.passwords = {QString::fromLatin1(password)};
        ui.doubts.clear();
        ui.doubtReplies = {test::DoubtReply::Stop};
        const std::string output = folder / (std::string(password) + ".txt");
        JobRequest options = Options(RunDirection::Decrypt, output);
        options.sourceDescriptor = fd;
        const ScriptedResult result = RunWith(ui, "-", options, state.CryptAlgId);
        ::close(fd);
        if (std::string(password) == "geheim") {
            EXPECT_EQ(result.status, ExitStatus::Done);
            EXPECT_TRUE(ui.doubts.empty());
            EXPECT_EQ(ReadBytes(output), TestData("Brief.txt"));
        } else {
            EXPECT_EQ(result.status, ExitStatus::Failed);
            ASSERT_EQ(ui.doubts.size(), 1u);
            // The path is "-", so no file name can suggest a type, and the doubt carries an empty
            // typeDescription.
            EXPECT_TRUE(ui.doubts[0].typeDescription.isEmpty()) << "judged by content alone";
            EXPECT_FALSE(fs::exists(output));
        }
    }
}

}  // namespace
}  // namespace nachtwache
