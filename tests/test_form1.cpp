#include <gtest/gtest.h>

#include <QRadioButton>

#include "forms/Form1.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

using test::ScriptedUserInterface;

class Form1Test : public testing::Test {
protected:
    std::optional<ExitStatus> load() {
        form = std::make_unique<Form1>(state, ui);
        return form->load();
    }
    std::int16_t checkedOption() const {
        for (std::int16_t index = 1; index <= 3; ++index) {
            if (form->CryptAlgOPT(index)->isChecked()) {
                return index;
            }
        }
        return 0;
    }

    ScriptedUserInterface ui;
    ProgramState state;
    std::unique_ptr<Form1> form;
};

TEST_F(Form1Test, LoadRestoresTheStoredChoiceWithoutWritingIt) {
    const std::pair<std::optional<QString>, std::int16_t> rows[] = {
        {std::nullopt, 1}, {"3", 3}, {"2", 2}, {"0", 1}, {"4", 1}, {"-1", 1}, {"abc", 1}};
    for (const auto &[stored, expected] : rows) {
        ui.settings.clear();
        if (stored) {
            ui.settings["6242-7724"] = *stored;
        }
        state = {};
        EXPECT_FALSE(load().has_value());
        EXPECT_EQ(checkedOption(), expected);
        EXPECT_EQ(state.CryptAlgId, expected);
        EXPECT_TRUE(state.LoadFinished);
        EXPECT_EQ(ui.settingWrites, 0);
        EXPECT_EQ(form->windowTitle(), "Nachtwache");
    }
}

TEST_F(Form1Test, ChoosingAnOptionStoresItAtOnce) {
    load();
    form->show();
    form->CryptAlgOPT(2)->click();
    EXPECT_EQ(state.CryptAlgId, 2);
    EXPECT_EQ(ui.settings["6242-7724"], "2");
    form->CryptAlgOPT(3)->click();
    EXPECT_EQ(ui.settings["6242-7724"], "3");
    EXPECT_FALSE(form->CryptAlgOPT(2)->isChecked());
}

TEST_F(Form1Test, Image2IsHiddenFromTheLoadOn) {
    load();
    form->show();
    auto *image = form->findChild<QWidget *>("Image2");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isVisible());
}

TEST_F(Form1Test, SecondInteractiveInstanceBeepsAndEnds) {
    ui.instanceRunning = true;
    EXPECT_EQ(load(), ExitStatus::Done);
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(Form1Test, FileRunUsesTheStoredChoiceAndNeverAsksAboutInstances) {
    test::TempFolder folder;
    test::WriteBytes(folder / "Brief.txt", test::TestData("Brief.txt"));
    ui.settings["6242-7724"] = "2";
    ui.instanceRunning = true;
    ui.commandLineText = folder / "Brief.txt";
    ui.passwords = {QStringLiteral("geheim")};
    EXPECT_EQ(load(), ExitStatus::Done);
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_EQ(ui.settingWrites, 0);
    EXPECT_EQ(test::ReadBytes(folder / "Brief.txt.nachtwache"),
              test::TestData("Brief-md5.txt.nachtwache"));
}

}  // namespace
}  // namespace nachtwache
