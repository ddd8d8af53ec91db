/*
 * Checks, through Qt's accessibility interfaces, what a screen reader is told about the shown
 * forms. For each password purpose, a table gives the expected role, name and description of every
 * control, and the test compares each row with the interface Qt returns for that widget. A second
 * test makes sure the table has a row for every child widget. Further tests check that captions
 * label their boxes, that the repeat box is invisible when a container is opened, and that the
 * banners can be activated as links. The PasswordBoxAccessibility fixture opens a PassWortFRM on
 * its own and checks that every text query on the password boxes answers with asterisks only, that
 * the boxes report password state, and that the dialog names its file in full.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QDate>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include "forms/InfoTexts.h"
#include "forms/PassWortFRM.h"
#include "routines/TextRoutines.h"
#include "support/ShownForms.h"

namespace nachtwache {
namespace {

using test::ShownForms;

// Each test that loops over this array runs once per purpose, because several expected texts and
// the visibility of the repeat box depend on it.
const PasswordPurpose BothPurposes[] = {PasswordPurpose::NewContainer,
                                        PasswordPurpose::OpenContainer};

// Gives the first string for a new container and the second otherwise, both read as UTF-8 so
// umlauts survive; for example, Encrypting(OpenContainer, "Verschlüsselung", "Entschlüsselung")
// gives "Entschlüsselung".
QString Encrypting(PasswordPurpose purpose, const char *encrypting, const char *decrypting) {
    return QString::fromUtf8(purpose == PasswordPurpose::NewContainer ? encrypting : decrypting);
}

// One expected row: form and control are object names looked up through ShownForms, and name and
// description are compared with the texts the accessible interface reports.
struct AccessibleControl {
    QString form;
    QString control;  // empty: the form itself
    QAccessible::Role role;
    QString name;
    QString description;
};

// What a screen reader is told about each control, in both modes of the password dialog.
std::vector<AccessibleControl> AccessibleControls(PasswordPurpose purpose) {
    // The prompt is both the label's name and the dialog's description, so one string serves both
    // rows.
    const QString prompt =
        Encrypting(purpose, "Bitte geben Sie das Passwort zum Verschlüsseln der Datei ein:",
                   "Bitte geben Sie das Passwort zum Entschlüsseln der Datei ein:");
    const QString banner = QString::fromUtf8("Website von Feldhaus öffnen");
    const QString bannerTarget = "Öffnet www.feldhaus.example im Browser";
    // This text is the description of the three radio buttons above lblOriginalNote and also the
    // name of that label, so a change in wording has to reach all four rows at once.
    const QString originalNote =
        "Alle drei halten Neugierige fern und öffnen sich im ursprünglichen Windows-Programm, "
        "mehr nicht: "
        "ein 40-Bit-Schlüssel, kein Salt.";
    const QString strongNote = "Hält ein Geheimnis. Öffnet sich nur in Nachtwache 2.1 und neuer.";
    using enum QAccessible::Role;
    // Row order does not matter: one test walks the rows and the other searches them, matching by
    // form and control name.
    return {
        {"Form1", "", Window, "Nachtwache", ""},
        {"Form1", "Picture1", Graphic, QString::fromUtf8("Binärziffern"), ""},
        {"Form1", "Image1", Link, banner, bannerTarget},
        {"Form1", "Frame1", Grouping, QString::fromUtf8("Verschlüsselungsmethoden"), ""},
        {"Form1", "CryptAlgOPT1", RadioButton, "MD2 (128 Bit)", originalNote},
        {"Form1", "CryptAlgOPT2", RadioButton, "MD5 (128 Bit)", originalNote},
        {"Form1", "CryptAlgOPT3", RadioButton, "SHA (160 Bit)", originalNote},
        {"Form1", "lblOriginalNote", StaticText, originalNote, ""},
        {"Form1", "CryptAlgOPT4", RadioButton, "Argon2id (256 Bit)", strongNote},
        {"Form1", "lblStrongNote", StaticText, strongNote, ""},
        {"Form1", "Btn9", Button, "OK", ""},
        {"Form1", "Btn10", Button, "Hilfe", ""},
        {"Form1", "Btn25", Button, "Info", ""},
        {"PassWortFRM", "", Dialog, "Nachtwache", prompt},
        {"PassWortFRM", "Frame1", Grouping,
         Encrypting(purpose, "Verschlüsselung", "Entschlüsselung"), ""},
        {"PassWortFRM", "Label1", StaticText, prompt, ""},
        {"PassWortFRM", "Image1", Graphic, QString::fromUtf8("Schlüssel"), ""},
        // Without a file the line is hidden and Qt names it after its frame; with one it is
        // named by the file (PasswordBoxAccessibility.TheDialogSaysWhichFile).
        {"PassWortFRM", "lblFileName", StaticText,
         Encrypting(purpose, "Verschlüsselung", "Entschlüsselung"), ""},
        {"PassWortFRM", "lblLabels1", StaticText, "Passwort:", ""},
        // Encrypting, the box describes the strength of what it holds.
        {"PassWortFRM", "txtPassword", EditableText, "Passwort",
         Encrypting(purpose, "Stärke: keine – jeder kann sie öffnen", "")},
        {"PassWortFRM", "lblLabels0", StaticText, "Wiederholung:", ""},
        {"PassWortFRM", "txtPasswordWdh", EditableText, "Passwort wiederholen",
         "Dasselbe Passwort noch einmal, zur Kontrolle"},
        // Hidden when opening a container, and then named after its frame.
        {"PassWortFRM", "lblStrength", StaticText,
         Encrypting(purpose, "Stärke: keine – jeder kann sie öffnen", "Entschlüsselung"), ""},
        {"PassWortFRM", "cmdCancel", Button, "Abbrechen", ""},
        {"PassWortFRM", "cmdOK", Button, "OK", ""},
        {"InfoFormFreeware", "", Dialog, QString::fromUtf8("Info über Nachtwache"), ""},
        {"InfoFormFreeware", "Image1", Link, banner, bannerTarget},
        {"InfoFormFreeware", "Label0", StaticText,
         WithLineFeeds(InfoText(QDate::currentDate().year())), ""},
        {"InfoFormFreeware", "Line1", Separator, "", ""},
        {"InfoFormFreeware", "Btn1", Button,
         "Auf Feldhaus nach neuer Version dieser Software suchen", ""},
        {"InfoFormFreeware", "Btn0", Button, "E-Mail an Feldhaus schreiben", ""},
        {"InfoFormFreeware", "Btn3", Button, "Fenster schliessen", ""},
    };
}

// Returns null for a missing widget without asking Qt, so a misspelled control name can be caught
// by an assertion in the caller.
QAccessibleInterface *Accessible(QWidget *widget) {
    return widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

// Line breaks read as blanks: the info dialog's buttons wrap their captions.
QString Unwrapped(QString name) {
    // For example, "Fenster\nschliessen" becomes "Fenster schliessen". This is applied to both
    // sides of the name comparison, so a row may be written either way.
    return name.replace(u'\n', u' ');
}

// Fresh forms are built for each purpose because texts and visibility depend on it. An empty
// control name means the form widget itself.
TEST(FormAccessibility, EveryControlHasItsNameRoleAndDescription) {
    for (const PasswordPurpose purpose : BothPurposes) {
        ShownForms forms(purpose);
        for (const AccessibleControl &row : AccessibleControls(purpose)) {
            // Labels each failure with form and control, for example "PassWortFRM.cmdOK", or
            // "Form1." for the form itself.
            const std::string where = (row.form + "." + row.control).toStdString();
            QWidget *widget = row.control.isEmpty() ? &forms.form(row.form)
                                                    : forms.control(row.form, row.control);
            QAccessibleInterface *accessible = Accessible(widget);
            // ASSERT ends the test at the first missing interface, because the checks below would
            // dereference it.
            ASSERT_NE(accessible, nullptr) << where;
            EXPECT_EQ(accessible->role(), row.role) << where;
            EXPECT_EQ(Unwrapped(accessible->text(QAccessible::Name)).toStdString(),
                      Unwrapped(row.name).toStdString())
                << where;
            // Descriptions are compared without unwrapping, so a line break in a description
            // counts.
            EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(),
                      row.description.toStdString())
                << where;
        }
    }
}

// A control added later without a row above would go unnoticed by this table.
TEST(FormAccessibility, TheTableCoversEveryControl) {
    // The new-container table is enough here: both purposes list the same form and control pairs,
    // and only their texts differ.
    ShownForms forms(PasswordPurpose::NewContainer);
    const std::vector<AccessibleControl> rows = AccessibleControls(PasswordPurpose::NewContainer);
    for (QWidget *form : forms.all()) {
        // findChildren searches recursively, so controls inside frames need rows of their own too.
        for (QWidget *child : form->findChildren<QWidget *>()) {
            const bool listed = std::any_of(rows.begin(), rows.end(), [&](const auto &row) {
                return row.form == form->objectName() && row.control == child->objectName();
            });
            // The message names the widget's class as well as its object name, so an unlisted
            // control can be found even when its name says little.
            EXPECT_TRUE(listed) << form->objectName().toStdString() << " has "
                                << child->metaObject()->className() << " \""
                                << child->objectName().toStdString() << "\"";
        }
    }
}

// Checks both links between caption and box: the QLabel buddy, and the Label relation reported for
// the box.
TEST(FormAccessibility, EachCaptionLabelsItsBox) {
    ShownForms forms(PasswordPurpose::NewContainer);
    const std::pair<const char *, const char *> rows[] = {{"lblLabels1", "txtPassword"},
                                                          {"lblLabels0", "txtPasswordWdh"}};
    for (const auto &[label, box] : rows) {
        EXPECT_EQ(forms.control<QLabel>("PassWortFRM", label)->buddy(),
                  forms.control("PassWortFRM", box));
        QAccessibleInterface *caption = Accessible(forms.control("PassWortFRM", label));
        bool labelled = false;
        for (const auto &[other, relation] :
             Accessible(forms.control("PassWortFRM", box))->relations(QAccessible::Label)) {
            // Interfaces are compared by pointer; Qt keeps one interface per object, so the same
            // label gives the same pointer.
            labelled = labelled || other == caption;
        }
        EXPECT_TRUE(labelled) << box << " is labelled by " << label;
    }
}

// The repeat box and its caption must be invisible exactly when a container is opened, while the
// first box stays visible in both purposes.
TEST(FormAccessibility, TheRepeatBoxIsAbsentWhenOpeningAContainer) {
    for (const PasswordPurpose purpose : BothPurposes) {
        ShownForms forms(purpose);
        for (const char *name : {"txtPasswordWdh", "lblLabels0"}) {
            EXPECT_EQ(Accessible(forms.control("PassWortFRM", name))->state().invisible,
                      purpose == PasswordPurpose::OpenContainer)
                << name;
        }
        EXPECT_FALSE(Accessible(forms.control("PassWortFRM", "txtPassword"))->state().invisible);
    }
}

// What a screen reader's "activate" does: the same as a click.
TEST(FormAccessibility, BannersAreLinksThatAssistiveTechnologyCanFollow) {
    ShownForms forms(PasswordPurpose::NewContainer);
    for (const char *form : {"Form1", "InfoFormFreeware"}) {
        // Cleared for each form, so each banner has to produce exactly one request of its own.
        forms.ui.shellRequests.clear();
        QAccessibleInterface *banner = Accessible(forms.control(form, "Image1"));
        EXPECT_TRUE(banner->state().focusable) << form;
        EXPECT_TRUE(banner->state().linked) << form;
        QAccessibleActionInterface *actions = banner->actionInterface();
        ASSERT_NE(actions, nullptr) << form;
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The press action has to reach the same handler as a click; the scripted desktop records
        // it as a request to show the site maximized.
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(forms.ui.shellRequests,
                  (std::vector<test::ShellRequest>{{"www.feldhaus.example", ShowWish::Maximized}}))
            << form;
    }
}

// Every text a screen reader can ask a box for: its value, and its text interface's text
// at, before and after each offset, whole and as selected.
QStringList AccessibleTexts(QWidget *box) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    // The Value text is collected first, so it is still checked when there is no text interface.
    QStringList texts{accessible->text(QAccessible::Value)};
    QAccessibleTextInterface *text = accessible->textInterface();
    if (text == nullptr) {
        ADD_FAILURE() << "no text interface";
        return texts;
    }
    const int length = text->characterCount();
    texts << text->text(0, length);
    // Offsets run up to length inclusive, the position after the last character. Four boundaries
    // with three questions each give 12 answers per offset, so a 3-character box yields 48
    // answers, plus the value, the whole text and any selections.
    for (int offset = 0; offset <= length; ++offset) {
        for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                    QAccessible::LineBoundary, QAccessible::NoBoundary}) {
            // start and end are only filled in by the calls and then discarded; only the returned
            // texts are checked.
            int start = 0;
            int end = 0;
            texts << text->textAtOffset(offset, boundary, &start, &end)
                  << text->textBeforeOffset(offset, boundary, &start, &end)
                  << text->textAfterOffset(offset, boundary, &start, &end);
        }
    }
    // Selected spans are read back as text too, since the selecting step leaves a selection in the
    // box.
    for (int selection = 0; selection < text->selectionCount(); ++selection) {
        int start = 0;
        int end = 0;
        text->selection(selection, &start, &end);
        texts << text->text(start, end);
    }
    return texts;
}

class PasswordBoxAccessibility : public testing::Test {
protected:
    // Shows the dialog and waits until it is the active window, so that key events sent afterwards
    // reach the focused box.
    void open(PasswordPurpose purpose, const QString &fileName = QStringLiteral("Brief.txt")) {
        // Replacing the pointer destroys any dialog opened earlier; TheDialogSaysWhichFile relies
        // on this when it opens once per file name.
        dialog = std::make_unique<PassWortFRM>(purpose, ui, nullptr, fileName);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    QLineEdit *box(const char *name) { return dialog->findChild<QLineEdit *>(name); }
    // Sends each QChar as a click with Key_unknown and the character as its text, so letters
    // without a key of their own, such as umlauts, still arrive as typed text.
    void type(QWidget *box, const QString &text) {
        for (const QChar character : text) {
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, character, Qt::NoModifier);
        }
    }

    // Handed to every dialog the fixture opens.
    test::ScriptedDesktop ui;
    std::unique_ptr<PassWortFRM> dialog;
};

// Qt puts a line edit's text into every text event it sends, whatever the echo mode, and
// answers a screen reader's questions from it; for the password boxes that text is "*"s
// after every kind of edit, and the box counts each character.
TEST_F(PasswordBoxAccessibility, NoTypedCharacterReachesAQuery) {
    // Set first, so both paste steps insert a known text of 14 characters.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Zwischenablage"));
    open(PasswordPurpose::NewContainer);
    QLineEdit *first = box("txtPassword");
    QLineEdit *second = box("txtPasswordWdh");
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"typing umlauts", [&] { type(first, QString::fromUtf8("Grüße")); }},
        {"moving left", [&] { QTest::keyClick(first, Qt::Key_Left); }},
        {"Backspace", [&] { QTest::keyClick(first, Qt::Key_Backspace); }},
        {"Delete", [&] { QTest::keyClick(first, Qt::Key_Delete); }},
        {"selecting", [&] { QTest::keyClick(first, Qt::Key_Home, Qt::ShiftModifier); }},
        {"typing over the selection", [&] { type(first, QString::fromUtf8("Ä")); }},
        {"Ctrl+V", [&] { QTest::keyClick(first, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [&] { QTest::keyClick(first, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"an input method",
         [&] {
             QInputMethodEvent composed;
             composed.setCommitString(QString::fromUtf8("ô"));
             QApplication::sendEvent(first, &composed);
         }},
        {"the repeat box", [&] { type(second, QString::fromUtf8("Öl")); }},
    };
    // After every step, both boxes are probed, so text that reaches the other box is caught as
    // well.
    for (const auto &[what, step] : steps) {
        step();
        for (QLineEdit *edited : {first, second}) {
            for (const QString &text : AccessibleTexts(edited)) {
                // Each answer must consist of as many "*" as it is long, which also holds for
                // empty answers; only the length is ever visible.
                EXPECT_EQ(text, QString(text.size(), u'*'))
                    << what << ": " << edited->objectName().toStdString();
            }
        }
    }
    // Trace: "Grüße" has 5 characters; Left moves the cursor before the "e", Backspace removes the
    // "ß", and Delete removes the "e", leaving "Grü". Shift+Home selects all three and "Ä"
    // replaces them. Each paste then adds 14 characters, and the input method adds "ô", for 30 in
    // all.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(first)->textInterface()->characterCount(),
              QString::fromUtf8("ÄZwischenablageZwischenablageô").size());
    // The repeat box received only the two characters of "Öl", so its value is two asterisks.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(second)->text(QAccessible::Value), "**");
}

// A screen reader reads out a box by its role and name; the role says "password text".
TEST_F(PasswordBoxAccessibility, BoxesArePasswordText) {
    open(PasswordPurpose::NewContainer);
    for (const auto &[name, accessibleName] :
         {std::pair{"txtPassword", "Passwort"},
          std::pair{"txtPasswordWdh", "Passwort wiederholen"}}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box(name));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::EditableText) << name;
        // passwordEdit is checked separately from the role, since the role alone is EditableText
        // for any line edit.
        EXPECT_TRUE(accessible->state().passwordEdit) << name;
        EXPECT_EQ(accessible->text(QAccessible::Name), accessibleName);
    }
}

// The file's name is read whole, even where the label shows it shortened.
TEST_F(PasswordBoxAccessibility, TheDialogSaysWhichFile) {
    // 120 "x" plus ".txt" make 124 characters, meant to be longer than the label can show, while
    // the accessible name must still be the whole name.
    const QString longName = QString(120, u'x') + QStringLiteral(".txt");
    for (const QString &name : {QStringLiteral("Brief.txt"), longName}) {
        open(PasswordPurpose::OpenContainer, name);
        QAccessibleInterface *label =
            QAccessible::queryAccessibleInterface(dialog->findChild<QLabel *>("lblFileName"));
        EXPECT_EQ(label->text(QAccessible::Name), name);
        // The description is the prompt, a blank and then the file name, so the file is named
        // together with the prompt.
        EXPECT_EQ(
            QAccessible::queryAccessibleInterface(dialog.get())->text(QAccessible::Description),
            QString::fromUtf8("Bitte geben Sie das Passwort zum Entschlüsseln der Datei ein: ") +
                name);
    }
}

}  // namespace
}  // namespace nachtwache
