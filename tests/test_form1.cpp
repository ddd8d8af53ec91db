/*
 * Tests the main window Form1 against ScriptedDesktop, which records settings, how many times
 * settings were written, beeps, shell requests, messages, end requests and whether another
 * instance runs. The fixture builds the form from a shared ProgramState and that desktop, and
 * load() must run before anything reads the form. ShownForm1Test also shows and activates the
 * window, and afterwards closes any info window a test opened. The last test runs the real event
 * loop to check that the program ends when its last window closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "forms/InfoFormFreeware.h"

#include "forms/Form1.h"
#include "support/OpenWindows.h"
#include "support/ScriptedDesktop.h"
#include "support/SharedCases.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

using test::OpenInfoForm;
using test::ScriptedDesktop;

class Form1Test : public testing::Test {
protected:
    // Each call builds a new Form1 that replaces the previous one, so a loop can reload against
    // freshly reset state. A value is returned only when loading ends the program.
    std::optional<ExitStatus> load() {
        form = std::make_unique<Form1>(state, ui);
        return form->load();
    }
    // Returns the algorithm for the first checked option among indexes 1 to 4, cast straight from
    // the index. A value-initialised Algorithm comes back if none is checked.
    Algorithm checkedOption() const {
        for (std::int16_t index = 1; index <= 4; ++index) {
            if (form->CryptAlgOPT(index)->isChecked()) {
                return static_cast<Algorithm>(index);
            }
        }
        return Algorithm{};
    }

    ScriptedDesktop ui;
    ProgramState state;
    std::unique_ptr<Form1> form;
};

TEST_F(Form1Test, LoadRestoresTheStoredChoiceWithoutWritingIt) {
    // Each pair is an optional stored setting and the algorithm expected after loading. Settings
    // and state are reset per row, so the rows do not affect each other.
    for (const auto &[stored, expected] : test::StoredChoices()) {
        ui.settings.clear();
        if (stored) {
            // The setting holds the choice as its index written as text, as the next test shows
            // with "2" and "3".
            ui.settings["6242-7724"] = *stored;
        }
        state = {};
        EXPECT_FALSE(load().has_value());
        EXPECT_EQ(checkedOption(), expected);
        EXPECT_EQ(state.CryptAlgId, expected);
        EXPECT_TRUE(state.LoadFinished);
        // Loading only reads the choice, so it must not write the setting back.
        EXPECT_EQ(ui.settingWrites, 0);
        EXPECT_EQ(form->windowTitle(), "Nachtwache");
    }
}

TEST_F(Form1Test, ChoosingAnOptionStoresItAtOnce) {
    load();
    form->show();
    // A click changes the state and the stored setting at once, without OK. Option 2 gives Md5 and
    // is stored as "2".
    form->CryptAlgOPT(2)->click();
    EXPECT_EQ(state.CryptAlgId, Algorithm::Md5);
    EXPECT_EQ(ui.settings["6242-7724"], "2");
    form->CryptAlgOPT(3)->click();
    EXPECT_EQ(ui.settings["6242-7724"], "3");
    // The options are exclusive, so checking option 3 unchecks option 2.
    EXPECT_FALSE(form->CryptAlgOPT(2)->isChecked());
}

TEST(HideImage2, HidesOnlyTheControlOfThatName) {
    // HideImage2 looks for a child named Image2 in the given widget and hides only that child.
    QWidget window;
    auto *image = new QWidget(&window);
    image->setObjectName("Image2");
    auto *other = new QWidget(&window);
    other->setObjectName("Image1");
    window.show();
    HideImage2(window);
    EXPECT_FALSE(image->isVisible());
    EXPECT_TRUE(other->isVisible());
    // A widget without an Image2 child must pass through without a crash.
    HideImage2(*other) /* a window without one is left alone */;
}

TEST_F(Form1Test, SecondInteractiveInstanceBeepsAndEnds) {
    // When another instance is running, load beeps once and returns Done instead of bringing up
    // the window.
    ui.instanceRunning = true;
    EXPECT_EQ(load(), ExitStatus::Done);
    EXPECT_EQ(ui.beeps, 1);
}

class ShownForm1Test : public Form1Test {
protected:
    // The wait for activation makes sure that the keyboard and mouse events in these tests reach
    // the form.
    void SetUp() override {
        load();
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Flushing deferred deletes lets a closed info window be destroyed now, so OpenInfoForm finds
    // none in the next test.
    void TearDown() override {
        if (OpenInfoForm() != nullptr) {
            OpenInfoForm()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Buttons are found by the object name "Btn" followed by their index.
    QPushButton *button(std::int16_t index) {
        return form->findChild<QPushButton *>(QStringLiteral("Btn%1").arg(index));
    }
};

// The note texts are also expected as the accessible descriptions of the options beneath each
// note.
const QString OriginalNote = QString::fromUtf8(
    "Alle drei halten Neugierige fern und öffnen sich im ursprünglichen Windows-Programm, "
    "mehr nicht: "
    "ein 40-Bit-Schlüssel, kein Salt.");
const QString StrongNote =
    QString::fromUtf8("Hält ein Geheimnis. Öffnet sich nur in Nachtwache 2.1 und neuer.");

TEST_F(ShownForm1Test, ControlsStandWhereTheyWereDesigned) {
    // Each geometry is relative to the control's parent, so the option rectangles are inside
    // Frame1.
    const std::pair<const char *, QRect> rows[] = {
        {"Picture1", {4, 10, 105, 119}},
        {"Frame1", {112, 4, 173, 291}},
        {"Btn9", {230, 302, 53, 29}},
        {"Btn10", {172, 302, 53, 29}},
        {"Btn25", {112, 302, 55, 29}},
        {"Image1", {4, 302, 105, 29}},
        // Inside the frame: the original's three options where they were, then the notes.
        {"CryptAlgOPT1", {16, 29, 100, 19}},
        {"CryptAlgOPT2", {16, 61, 148, 19}},
        {"CryptAlgOPT3", {16, 93, 148, 19}},
    };
    // The original's window, 166 pixels taller for the notes and the fourth choice.
    EXPECT_EQ(form->size(), QSize(289, 338));
    for (const auto &[name, geometry] : rows) {
        auto *control = form->findChild<QWidget *>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), geometry) << name;
    }
    EXPECT_EQ(form->findChild<QGroupBox *>("Frame1")->title(),
              QString::fromUtf8("Verschlüsselungsmethoden"));
    EXPECT_EQ(form->CryptAlgOPT(1)->text(), "MD2 (128 Bit)");
    EXPECT_EQ(form->CryptAlgOPT(2)->text(), "MD5 (128 Bit)");
    EXPECT_EQ(form->CryptAlgOPT(3)->text(), "SHA (160 Bit)");
    EXPECT_EQ(form->CryptAlgOPT(4)->text(), "Argon2id (256 Bit)");
    EXPECT_EQ(form->findChild<QLabel *>("lblOriginalNote")->text(), OriginalNote);
    EXPECT_EQ(form->findChild<QLabel *>("lblStrongNote")->text(), StrongNote);
    EXPECT_EQ(button(9)->text(), "&OK");
    EXPECT_EQ(button(10)->text(), "&Hilfe");
    EXPECT_EQ(button(25)->text(), "&Info");
    EXPECT_FALSE(form->windowIcon().isNull());
}

// Each kind's note stands under its options, between them and the next, and says the
// same as the options' descriptions; the fourth option follows the original's note.
TEST_F(ShownForm1Test, EachKindHasItsNoteUnderItsOptions) {
    // Expected vertical order: option 3, the first note, option 4, then the second note, all
    // inside the frame's contents.
    const QRect original = form->findChild<QLabel *>("lblOriginalNote")->geometry();
    const QRect strong = form->findChild<QLabel *>("lblStrongNote")->geometry();
    EXPECT_LT(form->CryptAlgOPT(3)->geometry().bottom(), original.top());
    EXPECT_LT(original.bottom(), form->CryptAlgOPT(4)->geometry().top());
    EXPECT_LT(form->CryptAlgOPT(4)->geometry().bottom(), strong.top());
    EXPECT_TRUE(form->findChild<QWidget *>("Frame1")->contentsRect().contains(strong));
    for (const std::int16_t index : {1, 2, 3}) {
        EXPECT_EQ(form->CryptAlgOPT(index)->accessibleDescription(), OriginalNote) << index;
    }
    EXPECT_EQ(form->CryptAlgOPT(4)->accessibleDescription(), StrongNote);
}

// The banner carries a tooltip and a bitmap cursor. One click gives exactly one shell request,
// opened maximised.
TEST_F(ShownForm1Test, BannerLinksToTheMakerWithItsOwnPointer) {
    auto *banner = form->findChild<QLabel *>("Image1");
    EXPECT_EQ(banner->toolTip(),
              "Klicken Sie hier, um noch mehr interessante Feldhaus-Programme "
              "kennenzulernen ...");
    EXPECT_EQ(banner->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_EQ(ui.shellRequests,
              (std::vector<test::ShellRequest>{{"www.feldhaus.example", ShowWish::Maximized}}));
}

// Button 25 opens the info window and button 10 gives either a message or a help page. Only button
// 9 ends the program, and index 7 matches no button and does nothing.
TEST_F(ShownForm1Test, ButtonsDispatchOnTheirIndex) {
    QTest::mouseClick(button(25), Qt::LeftButton);
    EXPECT_NE(OpenInfoForm(), nullptr);
    QTest::mouseClick(button(10), Qt::LeftButton);
    EXPECT_EQ(ui.messages.size() + ui.shellRequests.size(), 1u) << "help page or its absence";
    EXPECT_EQ(ui.endRequests, 0);
    QTest::mouseClick(button(9), Qt::LeftButton);
    EXPECT_EQ(ui.endRequests, 1);
    form->Btn_Click(7);
    EXPECT_EQ(ui.endRequests, 1);
}

// The form has no default or cancel button, checked both with focus on an option and with focus on
// the form itself.
TEST_F(ShownForm1Test, EnterAndEscapeTriggerNoButton) {
    for (QWidget *focus :
         {static_cast<QWidget *>(form->CryptAlgOPT(1)), static_cast<QWidget *>(form.get())}) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::keyClick(focus, Qt::Key_Enter);
        QTest::keyClick(focus, Qt::Key_Escape);
    }
    EXPECT_EQ(ui.endRequests, 0);
    EXPECT_TRUE(ui.shellRequests.empty());
    EXPECT_EQ(OpenInfoForm(), nullptr);
    EXPECT_TRUE(form->isVisible());
}

// Arrow keys move the check like a click does, and the setting is stored the same way.
TEST_F(ShownForm1Test, ArrowKeysChooseAndStore) {
    form->CryptAlgOPT(1)->setFocus();
    QTest::keyClick(form->CryptAlgOPT(1), Qt::Key_Down);
    EXPECT_EQ(state.CryptAlgId, Algorithm::Md5);
    EXPECT_EQ(ui.settings["6242-7724"], "2");
}

// The program ends when its last window closes, not with the main window.
TEST_F(ShownForm1Test, ClosingTheMainWindowLeavesTheInfoWindowRunning) {
    // ShowInfo opens the info window. The form closes at 50 ms, the info window is checked and
    // then closed at 150 ms, and that last close should end the loop.
    ShowInfo(ui);
    bool runningWithInfoOpen = false;
    QTimer::singleShot(50, [this] { form->close(); });
    QTimer::singleShot(150, [&runningWithInfoOpen] {
        runningWithInfoOpen = OpenInfoForm() != nullptr && OpenInfoForm()->isVisible();
        if (OpenInfoForm() != nullptr) {
            OpenInfoForm()->close();
        }
    });
    // Bound to the window, so that it cannot fire in a later test and end its event loops.
    QTimer::singleShot(3000, form.get(), [] { QCoreApplication::exit(99); });
    // Zero comes from quitting when the last window closed. The 3-second guard would return 99
    // instead.
    EXPECT_EQ(QApplication::exec(), 0) << "quit when the last window closed";
    EXPECT_TRUE(runningWithInfoOpen);
}

}  // namespace
}  // namespace nachtwache
