/*
 * Tests how the help page is chosen and opened. Each case builds a throwaway program folder
 * holding pages and folders, then calls FindHelpFile or ShowHelp with that folder's path plus a
 * trailing slash. ScriptedDesktop records each shell request and each message box in place of a
 * real desktop. The program language is global state, so the test that sets it restores the old
 * value at the end. The translation case needs a live QCoreApplication before a translator can be
 * installed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "routines/HelpAndLinks.h"
#include "routines/VersionRoutines.h"
#include "support/ScriptedDesktop.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDesktop;
using test::TempFolder;

// One lookup case: files are written and folders are created under the program folder before
// FindHelpFile runs, and name also becomes the test's name.
struct HelpCase {
    const char *name;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    const char *expected;  // relative to the program folder; empty for none
};

class FindHelpFileTest : public testing::TestWithParam<HelpCase> {};

// Taken together, the cases fix the search order. In the program folder, index.htm comes before
// index.html, which comes before hilfe.htm. The program folder comes before the hilfe subfolder,
// and hilfe/hilfe.html is the last candidate.
TEST_P(FindHelpFileTest, FirstCandidateFoundWins) {
    TempFolder program;
    // The hilfe subfolder always exists, even when empty, so NoPage checks a folder that has
    // subfolders but no usable page.
    fs::create_directory(program / "hilfe");
    for (const auto &folder : GetParam().folders) {
        // Directories whose names match candidate pages must be skipped, so only regular files
        // count as found.
        fs::create_directories(program / folder);
    }
    for (const auto &file : GetParam().files) {
        test::WriteBytes(program / file, test::BytesOf("<html></html>"));
    }
    // An empty expected string means no page; its first character being zero selects "", which is
    // what FindHelpFile must return when nothing matches.
    const std::string expected = *GetParam().expected ? program / GetParam().expected : "";
    EXPECT_EQ(FindHelpFile(program.path() + "/"), expected);
}

// The lambda turns each case's name into the test name, so every name must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindHelpFileTest,
    testing::Values(
        HelpCase{"ProgramFolderBeforeSubfolder", {"hilfe/index.htm", "index.htm"}, {}, "index.htm"},
        HelpCase{"HtmBeforeHtml", {"index.html", "index.htm"}, {}, "index.htm"},
        HelpCase{"IndexBeforeHilfe", {"hilfe.htm", "index.html"}, {}, "index.html"},
        HelpCase{"OnlyTheLastCandidate", {"hilfe/hilfe.html"}, {}, "hilfe/hilfe.html"},
        HelpCase{
            "SubfolderIndexHtml", {"hilfe/index.html", "hilfe/hilfe.htm"}, {}, "hilfe/index.html"},
        HelpCase{"FolderNamedLikeAPageIsPassedOver",
                 {"hilfe.html"},
                 {"index.htm", "index.html"},
                 "hilfe.html"},
        HelpCase{"DotFilesAreNormalFiles",
                 {"hilfe/.versteckt", "hilfe/hilfe.htm"},
                 {},
                 "hilfe/hilfe.htm"},
        HelpCase{"NoPage", {"liesmich.txt"}, {}, ""}),
    [](const testing::TestParamInfo<HelpCase> &info) { return info.param.name; });

// Which page each language gets, from the pages that lie beside the program.
struct LanguageCase {
    const char *name;
    UiLanguage language;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    const char *expected;  // relative to the program folder; empty for none
};

class HelpPageOfLanguageTest : public testing::TestWithParam<LanguageCase> {};

// In English, help/ is searched first, then hilfe/, then the program folder. German never looks in
// help/.
TEST_P(HelpPageOfLanguageTest, OwnLanguageFirstThenGerman) {
    TempFolder program;
    for (const auto &folder : GetParam().folders) {
        fs::create_directories(program / folder);
    }
    for (const auto &file : GetParam().files) {
        // Pages here sit in help/ or hilfe/, which are not created in advance, so each file's
        // parent folder is made first.
        fs::create_directories(fs::path(program / file).parent_path());
        test::WriteBytes(program / file, test::BytesOf("<html></html>"));
    }
    const std::string expected = *GetParam().expected ? program / GetParam().expected : "";
    EXPECT_EQ(FindHelpFile(program.path() + "/", GetParam().language), expected);
}

// Both a German and an English index page, for the cases where the language alone decides.
const std::vector<std::string> BothInstalled = {"hilfe/index.html", "help/index.html"};

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpPageOfLanguageTest,
    testing::Values(
        LanguageCase{"GermanOfBoth", UiLanguage::German, BothInstalled, {}, "hilfe/index.html"},
        LanguageCase{"EnglishOfBoth", UiLanguage::English, BothInstalled, {}, "help/index.html"},
        LanguageCase{"EnglishFallsBackToGerman",
                     UiLanguage::English,
                     {"hilfe/index.html"},
                     {},
                     "hilfe/index.html"},
        LanguageCase{"EnglishFallsBackToTheProgramFolder",
                     UiLanguage::English,
                     {"index.htm"},
                     {"help"},
                     "index.htm"},
        LanguageCase{
            "GermanNeverOpensTheEnglishPage", UiLanguage::German, {"help/index.html"}, {}, ""},
        LanguageCase{"EnglishFolderBeforeTheProgramFolder",
                     UiLanguage::English,
                     {"index.htm", "help/help.html"},
                     {},
                     "help/help.html"},
        LanguageCase{"EnglishHtmBeforeHtml",
                     UiLanguage::English,
                     {"help/index.html", "help/index.htm"},
                     {},
                     "help/index.htm"},
        LanguageCase{"EnglishIndexBeforeHelp",
                     UiLanguage::English,
                     {"help/help.htm", "help/index.html"},
                     {},
                     "help/index.html"},
        LanguageCase{"EnglishFolderNamedLikeAPageIsPassedOver",
                     UiLanguage::English,
                     {"hilfe/index.html"},
                     {"help/index.htm", "help/index.html"},
                     "hilfe/index.html"},
        LanguageCase{"EnglishWithoutAnyPage", UiLanguage::English, {"help/liesmich.txt"}, {}, ""}),
    [](const testing::TestParamInfo<LanguageCase> &info) { return info.param.name; });

// The main window asks without a language: the program's own decides.
TEST(ShowHelp, OpensThePageOfTheProgramLanguage) {
    TempFolder program;
    for (const auto &file : BothInstalled) {
        fs::create_directories(fs::path(program / file).parent_path());
        test::WriteBytes(program / file, test::BytesOf("<html></html>"));
    }
    // SetProgramLanguage changes state that later tests read, so the language in force is saved
    // here and put back after the loop.
    const UiLanguage before = ProgramLanguage();
    for (const auto &[language, page] : {std::pair{UiLanguage::English, "help/index.html"},
                                         std::pair{UiLanguage::German, "hilfe/index.html"}}) {
        SCOPED_TRACE(LanguageCode(language));
        SetProgramLanguage(language);
        // A fresh desktop on each pass means shellRequests holds only that pass's single request.
        ScriptedDesktop ui;
        ShowHelp(ui, program.path() + "/");
        // Called without a language, FindHelpFile must follow the language just set, and agree
        // with what ShowHelp opened.
        EXPECT_EQ(FindHelpFile(program.path() + "/"), program / page);
        EXPECT_EQ(ui.shellRequests,
                  (std::vector<test::ShellRequest>{
                      {QString::fromStdString(program / page), ShowWish::Normal}}));
    }
    SetProgramLanguage(before);
}

// A desktop's environment and the language it gets, from the table that the Nautilus
// item's test reads too.
struct EnvironmentRow {
    std::string line;
    std::map<std::string, std::string> variables;
    std::string language;
};

// Reads lines of the form "NAME=value NAME=value|code". For example, "LANG=de_DE.UTF-8|de" gives
// variables {LANG: de_DE.UTF-8} and language "de". Lines starting with '#' and lines without '|'
// are skipped. Words without '=' are ignored. A repeated name keeps its last value.
std::vector<EnvironmentRow> EnvironmentRows() {
    std::ifstream table(std::string(TEST_DATA_DIR) + "/ui-languages.txt");
    std::vector<EnvironmentRow> rows;
    for (std::string line; std::getline(table, line);) {
        const auto separator = line.find('|');
        if (line.starts_with('#') || separator == std::string::npos) {
            continue;
        }
        EnvironmentRow row{line, {}, line.substr(separator + 1)};
        std::istringstream assignments(line.substr(0, separator));
        for (std::string assignment; assignments >> assignment;) {
            if (const auto equals = assignment.find('='); equals != std::string::npos) {
                row.variables[assignment.substr(0, equals)] = assignment.substr(equals + 1);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(FindHelpFile, TakesThePageOfTheDesktopsLanguage) {
    TempFolder program;
    for (const auto &file : BothInstalled) {
        fs::create_directories(fs::path(program / file).parent_path());
        test::WriteBytes(program / file, test::BytesOf("<html></html>"));
    }
    const std::vector<EnvironmentRow> rows = EnvironmentRows();
    // A missing or unreadable table yields no rows and would pass silently, so a minimum row count
    // is required.
    ASSERT_GT(rows.size(), 10u);
    for (const EnvironmentRow &row : rows) {
        SCOPED_TRACE(row.line);
        // The lookup acts like getenv and returns nullptr for unset names. The returned pointer
        // stays valid because row outlives the call.
        const UiLanguage language = LanguageOfEnvironment([&row](const char *name) -> const char * {
            const auto found = row.variables.find(name);
            return found == row.variables.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(LanguageCode(language), row.language);
        EXPECT_EQ(FindHelpFile(program.path() + "/", language),
                  program / (row.language == "en" ? "help/index.html" : "hilfe/index.html"));
    }
}

TEST(ShowHelp, OpensTheFirstPageInANormalWindow) {
    TempFolder program;
    test::WriteBytes(program / "index.html", test::BytesOf("<html></html>"));
    ScriptedDesktop ui;
    ShowHelp(ui, program.path() + "/");
    // When a page is found, no message box may appear alongside the opened page.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.shellRequests,
              (std::vector<test::ShellRequest>{
                  {QString::fromStdString(program / "index.html"), ShowWish::Normal}}));
}

TEST(ShowHelp, SaysSoWhenThereIsNoPage) {
    TempFolder program;
    ScriptedDesktop ui;
    ShowHelp(ui, program.path() + "/");
    EXPECT_TRUE(ui.shellRequests.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    // With no translator installed, the message appears in its German source text.
    EXPECT_EQ(ui.messages[0].text, "Die Online-Hilfe konnte leider nicht gefunden werden ...");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
}

// Stands in for the English translation, whose text for this message another file keeps:
// shows that the message is looked up under its context with the German source text.
class EnglishHelpMessage : public QTranslator {
public:
    // Answers only the one message under the HelpAndLinks context. Returning an empty QString for
    // everything else leaves other texts untranslated.
    QString translate(const char *context, const char *source, const char *, int) const override {
        if (QLatin1String(context) == QLatin1String("HelpAndLinks") &&
            QString::fromUtf8(source) ==
                QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ...")) {
            return QStringLiteral("Sorry, the help could not be found ...");
        }
        return {};
    }
    // A QTranslator with nothing loaded reports itself empty, so this one claims content.
    bool isEmpty() const override { return false; }
};

TEST(ShowHelp, SaysSoInTheTranslationWhenThereIsNoPage) {
    // QCoreApplication keeps references to argc and argv, so both are locals that live until the
    // end of the test.
    int argc = 1;
    char name[] = "core_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    EnglishHelpMessage english;
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    TempFolder program;
    ScriptedDesktop ui;
    ShowHelp(ui, program.path() + "/", UiLanguage::English);
    // The translator is removed right after the call, before any assertion can end the test early.
    QCoreApplication::removeTranslator(&english);
    EXPECT_TRUE(ui.shellRequests.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Sorry, the help could not be found ...");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
}

// OpenWithShell asks for a normal window unless told otherwise, while OpenMakerSite opens the
// maker's site maximized. All requests are recorded in call order.
TEST(OpenWithShell, AsksForANormalWindowUnlessToldOtherwise) {
    ScriptedDesktop ui;
    OpenWithShell(ui, "/x.html");
    OpenWithShell(ui, "/y.html", ShowWish::Maximized);
    OpenMakerSite(ui);
    EXPECT_EQ(ui.shellRequests,
              (std::vector<test::ShellRequest>{{"/x.html", ShowWish::Normal},
                                               {"/y.html", ShowWish::Maximized},
                                               {"www.feldhaus.example", ShowWish::Maximized}}));
}

}  // namespace
}  // namespace nachtwache
