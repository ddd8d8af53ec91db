#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include "routines/UiLanguage.h"

// NACHTWACHE_TEST_LANGUAGE=en runs the windows with the English translation, as the program
// shows them on a desktop that is not German.
int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const bool english = qgetenv("NACHTWACHE_TEST_LANGUAGE") == "en";
    const nachtwache::UiLanguage language =
        english ? nachtwache::UiLanguage::English : nachtwache::UiLanguage::German;
    nachtwache::SetProgramLanguage(language);
    nachtwache::ProgramTranslations translations(language, PROGRAM_FOLDER);
    if (!translations.complete()) {
        return 1;
    }
    if (english) {
        translations.install();
    }
    return RUN_ALL_TESTS();
}
