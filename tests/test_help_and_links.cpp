#include <gtest/gtest.h>

#include <filesystem>

#include "routines/HelpAndLinks.h"
#include "routines/VersionRoutines.h"
#include "support/ScriptedDesktop.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDesktop;
using test::TempFolder;

struct HelpCase {
    const char *name;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    const char *expected;  // relative to the program folder; empty for none
};

class FindHelpFileTest : public testing::TestWithParam<HelpCase> {};

TEST_P(FindHelpFileTest, FirstCandidateFoundWins) {
    TempFolder program;
    fs::create_directory(program / "hilfe");
    for (const auto &folder : GetParam().folders) {
        fs::create_directories(program / folder);
    }
    for (const auto &file : GetParam().files) {
        test::WriteBytes(program / file, test::BytesOf("<html></html>"));
    }
    const std::string expected = *GetParam().expected ? program / GetParam().expected : "";
    EXPECT_EQ(FindHelpFile(program.path() + "/"), expected);
}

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

TEST(ShowHelp, OpensTheFirstPageInANormalWindow) {
    TempFolder program;
    test::WriteBytes(program / "index.html", test::BytesOf("<html></html>"));
    ScriptedDesktop ui;
    ShowHelp(ui, program.path() + "/");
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
    EXPECT_EQ(ui.messages[0].text, "Die Online-Hilfe konnte leider nicht gefunden werden ...");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
}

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
