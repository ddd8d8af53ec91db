// Which language the programs speak, from the locale variables' text alone.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "routines/UiLanguage.h"

namespace nachtwache {
namespace {

using Variables = std::map<std::string, std::string>;

// Hands LanguageOfEnvironment a lookup over the map instead of the real environment. An absent
// name yields nullptr, while a name mapped to "" yields an empty string, so the rows can tell an
// unset variable from an empty one.
UiLanguage LanguageOf(const Variables &variables) {
    return LanguageOfEnvironment([&](const char *name) -> const char * {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    });
}

// Short names keep each table row readable.
constexpr UiLanguage German = UiLanguage::German;
constexpr UiLanguage English = UiLanguage::English;

TEST(UiLanguage, FollowsTheLocaleVariablesInTheirOrder) {
    // Each row pairs an environment with the language expected. Where LANGUAGE counts, its first
    // non-empty colon-separated entry decides: with LANG=en_US.UTF-8 and LANGUAGE=:de_AT:, the
    // empty first entry is passed over and de_AT gives German, while de:en gives German and en:de
    // gives English.
    const std::pair<Variables, UiLanguage> rows[] = {
        {{}, German},
        {{{"LANG", "de_DE.UTF-8"}}, German},
        {{{"LANG", "de_AT.UTF-8"}}, German},
        {{{"LANG", "de_CH"}}, German},
        {{{"LANG", "de"}}, German},
        {{{"LANG", "de_DE@euro"}}, German},
        {{{"LANG", "C"}}, German},
        {{{"LANG", "C.UTF-8"}}, German},
        {{{"LANG", "C.utf8"}}, German},
        {{{"LANG", "POSIX"}}, German},
        {{{"LANG", ""}}, German},
        {{{"LANG", "en_US.UTF-8"}}, English},
        {{{"LANG", "en_GB.UTF-8"}}, English},
        {{{"LANG", "fr_FR.UTF-8"}}, English},
        {{{"LANG", "pl_PL.UTF-8"}}, English},
        {{{"LANG", "dsb_DE.UTF-8"}}, English},  // Lower Sorbian, spoken in Germany
        // Installed or not does not matter: the text decides.
        {{{"LANG", "xx_YY.UTF-8"}}, English},
        {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "fr"}}, English},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:en"}}, German},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en:de"}}, English},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ":de_AT:"}}, German},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ""}}, English},
        // LANGUAGE counts only where the locale is not the plain one.
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "fr"}}, German},
        {{{"LANGUAGE", "en"}}, German},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}, {"LANGUAGE", "en"}}, German},
        // LC_ALL before LC_MESSAGES before LANG.
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}},
         German},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, English},
        {{{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, English},
        {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, German},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "en_US.UTF-8"}}, English},
        // Other categories never choose the language of messages.
        {{{"LC_CTYPE", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, German},
    };
    // EXPECT rather than ASSERT keeps checking the remaining rows after a mismatch. The streamed
    // name=value text identifies the failing row, listing variables in the map's alphabetical
    // order, not in the order they are consulted.
    for (const auto &[variables, expected] : rows) {
        std::string shown;
        for (const auto &[name, value] : variables) {
            shown += name + "=" + value + " ";
        }
        EXPECT_EQ(LanguageOf(variables), expected) << shown;
    }
}

// The folder is passed with its trailing slash, and translations/nachtwache_en.qm is expected to
// follow it directly.
TEST(UiLanguage, TheEnglishTranslationLiesBesideTheProgram) {
    EXPECT_EQ(TranslationFile("/usr/lib/nachtwache/", UiLanguage::English),
              "/usr/lib/nachtwache/translations/nachtwache_en.qm");
}

TEST(UiLanguage, AMissingTranslationIsToldAndGermanFollows) {
    // With no English translation to load, complete() reports false and text() returns the German
    // source text unchanged. German counts as complete even with the folder missing.
    ProgramTranslations missing(UiLanguage::English, "/nonexistent/");
    EXPECT_FALSE(missing.complete());
    EXPECT_EQ(missing.text("Refusal", "Das Passwort ist falsch."), "Das Passwort ist falsch.");
    EXPECT_TRUE(ProgramTranslations(UiLanguage::German, "/nonexistent/").complete());
}

}  // namespace
}  // namespace nachtwache
