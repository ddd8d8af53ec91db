#pragma once

// The language the program speaks: German, its own, for German desktops and for the plain
// C locale; English for every other desktop. Both programs decide it the same way.

#include <QString>
#include <QTranslator>
#include <functional>
#include <string>

namespace nachtwache {

enum class UiLanguage { German, English };

using EnvironmentLookup = std::function<const char *(const char *)>;

// From the variables' text, whether or not that locale is installed: the first language
// named by LANGUAGE (unless the locale is C), else LC_ALL, LC_MESSAGES, LANG.
[[nodiscard]] UiLanguage LanguageOfEnvironment(const EnvironmentLookup &lookup);
[[nodiscard]] UiLanguage LanguageOfEnvironment();

// The language chosen at start; German until a front end chooses.
[[nodiscard]] UiLanguage ProgramLanguage();
void SetProgramLanguage(UiLanguage language);

// "en" or "de": for names of files that exist per language.
[[nodiscard]] const char *LanguageCode(UiLanguage language);

// The program's own translation and Qt's, loaded from programFolder's translations/ and
// Qt's folder. Usable before the application object exists (for the messages that come
// before it); install() hands them to the running application.
class ProgramTranslations {
public:
    ProgramTranslations(UiLanguage language, const std::string &programFolder);

    // False when the translation for a language other than German is missing.
    [[nodiscard]] bool complete() const { return complete_; }
    [[nodiscard]] QString text(const char *context, const char *source) const;
    void install();

private:
    QTranslator own_;
    QTranslator qt_;
    bool complete_ = true;
};

// Where the English translation lies below a program folder.
[[nodiscard]] std::string TranslationFile(const std::string &programFolder, UiLanguage language);

}  // namespace nachtwache
