// The windows as a desktop that is not German shows them: every text English, none left in
// German. Runs where the suite was started with the English translation.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "forms/PassWortFRM.h"
#include "routines/UiLanguage.h"
#include "run/Refusal.h"
#include "support/ScriptedDesktop.h"
#include "support/ShownForms.h"
#include "ui/QtDesktop.h"

namespace nachtwache {
namespace {

using test::ShownForms;

class EnglishForms : public testing::Test {
protected:
    void SetUp() override {
        // ProgramLanguage decides the language for the whole suite; under German every test here
        // is skipped, not failed.
        if (ProgramLanguage() != UiLanguage::English) {
            GTEST_SKIP() << "the suite runs in German";
        }
    }
};

// Words that only a German text has.
bool LooksGerman(const QString &text) {
    // Static, so it is compiled once and reused for every text. An umlaut or ß alone is enough.
    // The words need \b on both sides, so "die" inside "audience" does not match, and \w* lets one
    // entry cover every ending of a word.
    static const QRegularExpression german(
        QStringLiteral("[äöüÄÖÜß]|\\b(der|die|das|und|nicht|Datei|Passwort|Bitte|Hilfe|"
                       "Abbrechen|Fenster|schlüssel\\w*|Verschlüssel\\w*|Entschlüssel\\w*)\\b"));
    // An empty text matches nothing and passes, so widgets without a tooltip or name cost nothing.
    return german.match(text).hasMatch();
}

QStringList TextsOf(QWidget &form) {
    // The window's own title and description come first. Then every descendant widget follows,
    // however deep, because findChildren searches recursively by default.
    QStringList texts{form.windowTitle(), form.accessibleDescription()};
    for (QWidget *child : form.findChildren<QWidget *>()) {
        // These three are read from every widget, so a German tooltip or accessible name on a
        // plain container widget is caught too.
        texts << child->accessibleName() << child->accessibleDescription() << child->toolTip();
        // The else-if chain fits because each widget here is at most one of these three kinds.
        if (auto *label = qobject_cast<QLabel *>(child)) {
            texts << label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(child)) {
            texts << button->text();
        } else if (auto *frame = qobject_cast<QGroupBox *>(child)) {
            texts << frame->title();
        }
    }
    return texts;
}

TEST_F(EnglishForms, NoWindowKeepsAGermanText) {
    // Both purposes are shown, because the windows' texts differ between encrypting and
    // decrypting.
    for (const PasswordPurpose purpose :
         {PasswordPurpose::NewContainer, PasswordPurpose::OpenContainer}) {
        ShownForms forms(purpose);
        for (QWidget *form : forms.all()) {
            for (const QString &text : TextsOf(*form)) {
                EXPECT_FALSE(LooksGerman(text))
                    << form->objectName().toStdString() << ": " << text.toStdString();
            }
        }
    }
}

TEST_F(EnglishForms, ThePasswordDialogAsksInEnglish) {
    const std::pair<PasswordPurpose, const char *> rows[] = {
        {PasswordPurpose::NewContainer, "Please enter the password to encrypt the file:"},
        {PasswordPurpose::OpenContainer, "Please enter the password to decrypt the file:"},
    };
    for (const auto &[purpose, prompt] : rows) {
        ShownForms forms(purpose);
        // Each control is found by the form's object name and then the child's object name.
        EXPECT_EQ(forms.control<QLabel>("PassWortFRM", "Label1")->text(), prompt);
        EXPECT_EQ(forms.control<QLabel>("PassWortFRM", "lblLabels1")->text(), "Password:");
        EXPECT_EQ(forms.control<QAbstractButton>("PassWortFRM", "cmdCancel")->text(), "Cancel");
        // The frame's title follows the purpose: Encryption for a new container, Decryption for
        // opening one.
        EXPECT_EQ(forms.control<QGroupBox>("PassWortFRM", "Frame1")->title(),
                  purpose == PasswordPurpose::NewContainer ? "Encryption" : "Decryption");
    }
}

// The kind of container made and the strength's line, as an English desktop shows them.
TEST_F(EnglishForms, ThePasswordDialogNamesKindAndStrengthInEnglish) {
    // The MD2 row names the format and the Argon2id row the key length in the file line. Both
    // expect the same weak rating for the same typed password.
    const std::tuple<Algorithm, const char *, const char *> rows[] = {
        {Algorithm::Md2, "Brief.txt · MD2 – format 0100", "Strength: weak – guessed in seconds"},
        {Algorithm::Argon2id, "Brief.txt · Argon2id (256 Bit)",
         "Strength: weak – guessed in seconds"},
    };
    for (const auto &[made, fileLine, strengthLine] : rows) {
        test::ScriptedDesktop ui;
        // Only Argon2id gets the strong purpose; every other algorithm opens the dialog for a
        // plain new container.
        PassWortFRM dialog(made == Algorithm::Argon2id ? PasswordPurpose::NewStrongContainer
                                                       : PasswordPurpose::NewContainer,
                           ui, nullptr, QStringLiteral("Brief.txt"), made);
        dialog.show();
        // Waits until the window is exposed, so the typed keys reach a shown widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.findChild<QLabel *>("lblFileName")->text(), QString::fromUtf8(fileLine));
        auto *strength = dialog.findChild<QLabel *>("lblStrength");
        // Before any key is typed, the empty password is rated as none.
        EXPECT_EQ(strength->text(), "Strength: none – anyone can open it");
        QTest::keyClicks(dialog.findChild<QWidget *>("txtPassword"), "Sonne123");
        // Typing into txtPassword updates the strength line as keys arrive.
        EXPECT_EQ(strength->text(), strengthLine);
        // The accessible name carries the same line, so a screen reader reports the rating that is
        // shown.
        EXPECT_EQ(strength->accessibleName(), strengthLine);
    }
}

TEST_F(EnglishForms, TheMainWindowAndTheInfoWindowSpeakEnglish) {
    ShownForms forms(PasswordPurpose::NewContainer);
    EXPECT_EQ(forms.control<QGroupBox>("Form1", "Frame1")->title(), "Encryption methods");
    EXPECT_EQ(forms.control<QAbstractButton>("Form1", "Btn10")->text(), "&Help");
    // The same note appears as a label and as the option buttons' accessible description, so both
    // are checked against one string.
    const char *originalNote =
        "All three keep out the curious and open in the original Windows program, "
        "nothing more: a 40-bit key, no salt.";
    const char *strongNote = "Keeps a secret. Opens only in Nachtwache 2.1 and newer.";
    EXPECT_EQ(forms.control<QLabel>("Form1", "lblOriginalNote")->text(), originalNote);
    EXPECT_EQ(forms.control<QLabel>("Form1", "lblStrongNote")->text(), strongNote);
    EXPECT_EQ(forms.control<QAbstractButton>("Form1", "CryptAlgOPT1")->accessibleDescription(),
              originalNote);
    EXPECT_EQ(forms.control<QAbstractButton>("Form1", "CryptAlgOPT4")->accessibleDescription(),
              strongNote);
    EXPECT_EQ(forms.form("InfoFormFreeware").windowTitle(), "About Nachtwache");
    // The caption may be broken into lines to fit its button.
    EXPECT_EQ(
        forms.control<QAbstractButton>("InfoFormFreeware", "Btn3")->text().replace(u'\n', u' '),
        "&Close window");
}

// A refusal and a question as the desktop program shows them: the sentence, the system's
// reason and the buttons in English, the title the product's.
TEST_F(EnglishForms, MessagesAndTheirButtonsSpeakEnglish) {
    QtDesktop ui;
    QString shown;
    QStringList buttons;
    // showMessage blocks in a modal box, so the inspection is queued with a zero timer and runs
    // inside that box's event loop.
    QTimer::singleShot(0, [&] {
        QMessageBox *box = nullptr;
        // Polls until the active modal widget is a visible message box. An ASSERT inside the
        // lambda ends only the lambda, not the test.
        ASSERT_TRUE(QTest::qWaitFor([&box] {
            box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
        }));
        // "qt_msgbox_label" is the object name Qt gives a message box's text label.
        shown = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
        for (QAbstractButton *button : box->buttons()) {
            buttons << button->text();
        }
        // Escape closes the box, and the test expects that to count as No.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // EACCES makes the sentence carry the system's reason, here expected in English as "Permission
    // denied".
    const Refusal refusal{Reason::CannotRead, "/home/anna/Brief.txt", EACCES, 0};
    EXPECT_EQ(ui.showMessage(Sentence(refusal), MessageIcon::Error, MessageButtons::YesNoDefaultNo),
              MessageAnswer::No);
    EXPECT_EQ(shown,
              "The file\n/home/anna/Brief.txt\ncould not be read:\nPermission denied\n\nNothing "
              "was written.");
    // Sorted so the check does not depend on the order in which buttons() lists them.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"&No", "&Yes"}));
}

}  // namespace
}  // namespace nachtwache
