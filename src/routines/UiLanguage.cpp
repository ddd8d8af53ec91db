/*
 * Decides the program language from locale variables and keeps the chosen language for the whole
 * process. LanguageOfEnvironment reads through an injectable lookup, so callers can supply their
 * own variables. A front end stores the result with SetProgramLanguage, and ProgramLanguage reads
 * it back atomically from any thread. ProgramTranslations loads the matching translators, which
 * install() then hands to the running application.
 */
#include "routines/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <atomic>
#include <cstdlib>
#include <string_view>

namespace nachtwache {

namespace {

// Holds German until SetProgramLanguage runs. It is atomic, so a reader on another thread always
// sees a whole value.
std::atomic<UiLanguage> ChosenLanguage{UiLanguage::German};

std::string_view Value(const EnvironmentLookup &lookup, const char *name) {
    const char *value = lookup(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// "de_AT.UTF-8@euro" -> "de"
std::string_view LanguagePart(std::string_view locale) {
    // When no separator occurs, find_first_of returns npos, and substr(0, npos) keeps the whole
    // text, so "en" stays "en".
    return locale.substr(0, locale.find_first_of("_.@-"));
}

bool IsPlainLocale(std::string_view locale) {
    const std::string_view language = LanguagePart(locale);
    // An empty locale, "C", "C.UTF-8" (whose language part is "C") and "POSIX" all count as plain.
    return locale.empty() || language == "C" || locale == "POSIX";
}

UiLanguage LanguageOfLocale(std::string_view locale) {
    // Only the language part decides: "de_CH.UTF-8" gives German, while "fr_FR" or "pt-BR" give
    // English.
    if (IsPlainLocale(locale) || LanguagePart(locale) == "de") {
        return UiLanguage::German;
    }
    return UiLanguage::English;
}

// The locale that messages follow, as the C library picks it.
std::string_view MessagesLocale(const EnvironmentLookup &lookup) {
    // An empty variable is skipped like an unset one, so LC_ALL="" falls through to LC_MESSAGES.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const std::string_view value = Value(lookup, name); !value.empty()) {
            return value;
        }
    }
    return {};
}

std::string_view FirstListed(std::string_view languages) {
    // Empty entries are skipped, so "::en:de" yields "en". A list of nothing but colons yields
    // empty.
    while (!languages.empty()) {
        const std::size_t colon = languages.find(':');
        const std::string_view first = languages.substr(0, colon);
        if (!first.empty()) {
            return first;
        }
        languages =
            colon == std::string_view::npos ? std::string_view() : languages.substr(colon + 1);
    }
    return {};
}

}  // namespace

UiLanguage LanguageOfEnvironment(const EnvironmentLookup &lookup) {
    const std::string_view locale = MessagesLocale(lookup);
    // A plain or unset locale wins over LANGUAGE: LANG=C with LANGUAGE=en still gives German.
    if (IsPlainLocale(locale)) {
        return UiLanguage::German;
    }
    const std::string_view listed = FirstListed(Value(lookup, "LANGUAGE"));
    // With LANGUAGE unset or empty, the locale itself decides; for example, LANG=en_US.UTF-8 gives
    // English.
    return LanguageOfLocale(listed.empty() ? locale : listed);
}

UiLanguage LanguageOfEnvironment() {
    return LanguageOfEnvironment([](const char *name) { return std::getenv(name); });
}

UiLanguage ProgramLanguage() {
    return ChosenLanguage.load();
}

void SetProgramLanguage(UiLanguage language) {
    ChosenLanguage.store(language);
}

const char *LanguageCode(UiLanguage language) {
    return language == UiLanguage::German ? "de" : "en";
}

std::string TranslationFile(const std::string &programFolder, UiLanguage language) {
    return programFolder + "translations/nachtwache_" + LanguageCode(language) + ".qm";
}

ProgramTranslations::ProgramTranslations(UiLanguage language, const std::string &programFolder) {
    // The German texts are the program's own; Qt's buttons and parser messages need Qt's
    // German translation, and English needs ours.
    if (language == UiLanguage::German) {
        (void)qt_.load(QStringLiteral("qtbase_de"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        return;
    }
    // For German, complete_ stays true. For English, it is false when the .qm file does not load.
    // TranslationFile appends "translations/" directly, so programFolder must already end in "/",
    // as AppFolder's result does.
    complete_ = own_.load(QString::fromStdString(TranslationFile(programFolder, language)));
}

QString ProgramTranslations::text(const char *context, const char *source) const {
    const QString translated = own_.translate(context, source);
    // When no translation is found, the source is decoded from UTF-8, so the German text stands.
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}

void ProgramTranslations::install() {
    // A translator that loaded nothing is not installed. Both are installed by address, so this
    // object must outlive the application's use of them.
    if (!own_.isEmpty()) {
        QCoreApplication::installTranslator(&own_);
    }
    if (!qt_.isEmpty()) {
        QCoreApplication::installTranslator(&qt_);
    }
}

}  // namespace nachtwache
