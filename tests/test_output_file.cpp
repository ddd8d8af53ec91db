#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "io/OutputFile.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::BytesOf;
using test::ReadBytes;
using test::TempFolder;

std::optional<std::string> NoOtherName(std::int32_t) {
    return std::nullopt;
}

class OutputFileTest : public testing::TestWithParam<TemporaryKind> {
protected:
    OutputFile create(const std::string &name) {
        int errorNumber = 0;
        OutputFile output = OutputFile::CreateFor(folder / name, errorNumber, GetParam());
        EXPECT_TRUE(output.isOpen()) << std::strerror(errorNumber);
        return output;
    }
    TempFolder folder;
};

TEST_P(OutputFileTest, NothingAppearsUntilPublished) {
    OutputFile output = create("Brief.txt");
    EXPECT_EQ(output.write(BytesOf("Inhalt")), 0);
    for (const auto &[name, kind] : folder.snapshot()) {
        EXPECT_FALSE(name == "Brief.txt") << "visible before it is complete";
        EXPECT_TRUE(name.starts_with(TemporaryPrefix)) << name;
    }
    const WriteOutcome outcome = output.publish(NoOtherName);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(folder.snapshot(),
              (std::map<std::string, std::string>{{"Brief.txt", "file:Inhalt"}}));
}

TEST_P(OutputFileTest, AbandonedFileLeavesNothing) {
    {
        OutputFile output = create("Brief.txt");
        EXPECT_EQ(output.write(BytesOf("halb")), 0);
    }
    EXPECT_TRUE(folder.snapshot().empty());
}

TEST_P(OutputFileTest, TakenNamesAreSkippedInTheGivenOrder) {
    test::WriteBytes(folder / "Brief.txt", BytesOf("alt"));
    fs::create_symlink(folder / "nirgends", folder / "Brief(1).txt");
    OutputFile output = create("Brief.txt");
    ASSERT_EQ(output.write(BytesOf("neu")), 0);
    const auto numbered = [this](std::int32_t taken) -> std::optional<std::string> {
        return folder / ("Brief(" + std::to_string(taken) + ").txt");
    };
    EXPECT_EQ(output.publish(numbered).name, folder / "Brief(2).txt");
    EXPECT_EQ(ReadBytes(folder / "Brief.txt"), BytesOf("alt"));
    EXPECT_FALSE(fs::exists(folder / "nirgends"));
    EXPECT_EQ(ReadBytes(folder / "Brief(2).txt"), BytesOf("neu"));
}

TEST_P(OutputFileTest, ModeFollowsTheUmask) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        const mode_t previous = ::umask(mask);
        OutputFile output = create("Datei" + std::to_string(mask));
        const WriteOutcome outcome = output.publish(NoOtherName);
        ::umask(previous);
        struct stat status {};
        ASSERT_EQ(::stat(outcome.name.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputFileTest,
                         testing::Values(TemporaryKind::Unnamed, TemporaryKind::Named),
                         [](const testing::TestParamInfo<TemporaryKind> &info) {
                             return info.param == TemporaryKind::Unnamed ? "Unnamed" : "Named";
                         });

TEST(OutputFile, UnnamedIsUsedWhereTheFileSystemHasIt) {
    TempFolder folder;
    int errorNumber = 0;
    const OutputFile output = OutputFile::CreateFor(folder / "x", errorNumber);
    EXPECT_EQ(output.kind(), TemporaryKind::Unnamed);
}

TEST(OutputFile, StaleTemporariesOfDeadProcessesAreRemoved) {
    TempFolder folder;
    const pid_t dead = ::fork();
    if (dead == 0) {
        std::_Exit(0);
    }
    ::waitpid(dead, nullptr, 0);
    const std::string stale = std::string(TemporaryPrefix) + std::to_string(dead) + "-42.part";
    const std::string living =
        std::string(TemporaryPrefix) + std::to_string(::getpid()) + "-42.part";
    test::WriteBytes(folder / stale, BytesOf("alt"));
    test::WriteBytes(folder / living, BytesOf("läuft"));
    test::WriteBytes(folder / ".nachtwache-fremd", BytesOf("fremd"));
    int errorNumber = 0;
    OutputFile output = OutputFile::CreateFor(folder / "neu", errorNumber, TemporaryKind::Named);
    ASSERT_TRUE(output.isOpen());
    EXPECT_FALSE(fs::exists(folder / stale));
    EXPECT_TRUE(fs::exists(folder / living));
    EXPECT_TRUE(fs::exists(folder / ".nachtwache-fremd"));
}

TEST(OutputFile, MissingFolderIsReported) {
    TempFolder folder;
    int errorNumber = 0;
    const OutputFile output = OutputFile::CreateFor(folder / "fehlt/x", errorNumber);
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(errorNumber, ENOENT);
}

}  // namespace
}  // namespace nachtwache
