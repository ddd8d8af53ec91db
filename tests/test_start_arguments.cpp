/*
 * Checks how command-line arguments become a start request and how the working folder is asked
 * whether a name exists. ClassifyStart gets the arguments and a callback that answers whether a
 * name is taken. The table shows that --help and --version act as options only as exact words, and
 * only while no file has that name. It also shows that --convert and --test need the argument
 * after them and take it unchanged, and that more than one file name gives TooManyFiles. NameTaken
 * is then run against a real temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "ui/StartArguments.h"

namespace nachtwache {
namespace {

// takenNames lists the names the callback answers as existing; every other name is not there.
struct StartCase {
    const char *what;
    std::vector<std::string> arguments;
    std::set<std::string> takenNames;
    StartRequest expected;
};

// Only an argument's own word is looked up. So --version stays an option though a file named
// --help exists, and a taken --convert after --convert is simply the file to convert.
const StartCase StartCases[] = {
    {"no argument", {}, {}, {StartKind::MainWindow, {}}},
    {"an empty argument", {""}, {}, {StartKind::MainWindow, {}}},
    {"one file", {"Brief.txt"}, {"Brief.txt"}, {StartKind::FileRun, "Brief.txt"}},
    {"a file that is not there stays a file", {"fehlt.txt"}, {}, {StartKind::FileRun, "fehlt.txt"}},
    {"--help", {"--help"}, {}, {StartKind::Help, {}}},
    {"--version", {"--version"}, {}, {StartKind::Version, {}}},
    {"a file named --help", {"--help"}, {"--help"}, {StartKind::FileRun, "--help"}},
    {"a file named --version", {"--version"}, {"--version"}, {StartKind::FileRun, "--version"}},
    {"a file named --help beside --version", {"--version"}, {"--help"}, {StartKind::Version, {}}},
    {"no abbreviation", {"--hel"}, {}, {StartKind::FileRun, "--hel"}},
    {"no short option", {"-h"}, {}, {StartKind::FileRun, "-h"}},
    {"no trailing space", {"--help "}, {}, {StartKind::FileRun, "--help "}},
    {"--convert alone is a name", {"--convert"}, {}, {StartKind::FileRun, "--convert"}},
    {"--test alone is a name", {"--test"}, {}, {StartKind::FileRun, "--test"}},
    {"--convert FILE", {"--convert", "a b.nachtwache"}, {}, {StartKind::Convert, "a b.nachtwache"}},
    {"--test FILE",
     {"--test", "Brief.txt.nachtwache"},
     {},
     {StartKind::Test, "Brief.txt.nachtwache"}},
    {"the file after --convert byte for byte",
     {"--convert", " 'x\"\n\xff.nachtwache "},
     {},
     {StartKind::Convert, " 'x\"\n\xff.nachtwache "}},
    {"a file named --help after --test", {"--test", "--help"}, {}, {StartKind::Test, "--help"}},
    {"a file named --convert after --convert",
     {"--convert", "--convert"},
     {"--convert"},
     {StartKind::Convert, "--convert"}},
    {"two files", {"a", "b"}, {"a", "b"}, {StartKind::TooManyFiles, {}}},
    {"a file, then --convert", {"a", "--convert"}, {}, {StartKind::TooManyFiles, {}}},
    {"--help beside a file", {"--help", "a"}, {}, {StartKind::TooManyFiles, {}}},
    {"--convert with two files", {"--convert", "a", "b"}, {}, {StartKind::TooManyFiles, {}}},
    {"--test with an empty name", {"--test", ""}, {}, {StartKind::Test, ""}},
};

TEST(ClassifyStart, ReadsOnlyExactWordsAsMoreThanAName) {
    for (const StartCase &row : StartCases) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> looked;
        // Besides answering from takenNames, records every name ClassifyStart asks about.
        const auto taken = [&](const std::string &name) {
            looked.push_back(name);
            return row.takenNames.contains(name);
        };
        EXPECT_EQ(ClassifyStart(row.arguments, taken), row.expected);
        // Only an option's word is looked up, and only as itself.
        for (const std::string &name : looked) {
            EXPECT_TRUE(name == "--help" || name == "--version") << name;
        }
    }
}

TEST(NameTaken, SeesFilesFoldersAndDanglingLinksInTheWorkingFolder) {
    // Works in a temporary folder made the working folder, and restores the old working folder at
    // the end.
    test::TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_FALSE(NameTaken("--help"));
    // Writes a regular file named --help in that folder.
    std::ofstream("--help") << "x";
    EXPECT_TRUE(NameTaken("--help"));
    std::filesystem::create_directory("--version");
    EXPECT_TRUE(NameTaken("--version"));
    std::filesystem::remove("--version");
    // A link whose target is never created still makes the name taken.
    std::filesystem::create_symlink("nirgends", "--version");
    EXPECT_TRUE(NameTaken("--version"));
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace nachtwache
