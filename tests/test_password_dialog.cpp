#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "forms/PassWortFRM.h"
#include "support/ScriptedUserInterface.h"

namespace nachtwache {
namespace {

using test::ScriptedUserInterface;

const QString MismatchText = QString::fromUtf8(
    "WARNUNG:\r\rDie beiden Passwort-Eingaben sind nicht identisch!\r\rBitte wiederholen Sie die "
    "Eingabe.");

class PasswordDialogTest : public testing::Test {
protected:
    void open(std::int32_t mode) {
        state.PasswordMode = mode;
        state.CurrentPassword = QStringLiteral("vorher");
        dialog = std::make_unique<PassWortFRM>(state, ui);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    template <typename Widget>
    Widget *child(const char *name) {
        auto *widget = dialog->findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // QTest::keyClicks knows only ASCII; umlauts arrive as text-carrying key events.
    void type(const char *box, const QString &text) {
        for (const QChar character : text) {
            QTest::sendKeyEvent(QTest::Click, child<QLineEdit>(box), Qt::Key_unknown, character,
                                Qt::NoModifier);
        }
    }
    void clickOK() { QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton); }
    bool stillOpen() { return dialog->isVisible(); }

    ScriptedUserInterface ui;
    ProgramState state;
    std::unique_ptr<PassWortFRM> dialog;
};

TEST_F(PasswordDialogTest, EncryptModeAsksTwice) {
    open(EncryptMode);
    EXPECT_EQ(dialog->windowTitle(), "Nachtwache");
    EXPECT_EQ(state.CurrentPassword, CancelMarker) << "the marker is set at load";
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), QString::fromUtf8("Verschlüsselung"));
    EXPECT_EQ(child<QLabel>("Label1")->text(),
              QString::fromUtf8("Bitte geben Sie das Passwort zum Verschlüsseln der Datei ein:"));
    EXPECT_TRUE(child<QLineEdit>("txtPasswordWdh")->isVisible());
    EXPECT_TRUE(child<QLabel>("lblLabels0")->isVisible());
    EXPECT_EQ(child<QLabel>("lblLabels0")->text(), "Wiederholung:");
    EXPECT_EQ(child<QLabel>("lblLabels1")->text(), "Passwort:");
    EXPECT_TRUE(child<QLineEdit>("txtPassword")->hasFocus());
}

TEST_F(PasswordDialogTest, DecryptModeAsksOnceAndAcceptsAnything) {
    open(DecryptMode);
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), QString::fromUtf8("Entschlüsselung"));
    EXPECT_EQ(child<QLabel>("Label1")->text(),
              QString::fromUtf8("Bitte geben Sie das Passwort zum Entschlüsseln der Datei ein:"));
    EXPECT_FALSE(child<QLineEdit>("txtPasswordWdh")->isVisible());
    EXPECT_FALSE(child<QLabel>("lblLabels0")->isVisible());
    clickOK();
    EXPECT_FALSE(stillOpen());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(state.CurrentPassword, QString()) << "empty, not the cancel marker";
    EXPECT_NE(state.CurrentPassword, CancelMarker);
}

TEST_F(PasswordDialogTest, MatchingEntriesAreAcceptedWithEnter) {
    open(EncryptMode);
    type("txtPassword", QString::fromUtf8("Schlüssel"));
    QTest::keyClick(child<QLineEdit>("txtPassword"), Qt::Key_Tab);
    EXPECT_TRUE(child<QLineEdit>("txtPasswordWdh")->hasFocus());
    type("txtPasswordWdh", QString::fromUtf8("Schlüssel"));
    QTest::keyClick(child<QLineEdit>("txtPasswordWdh"), Qt::Key_Return);
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(state.CurrentPassword, QString::fromUtf8("Schlüssel"));
}

TEST_F(PasswordDialogTest, MismatchWarnsAndKeepsTheEntries) {
    const std::pair<const char *, const char *> rows[] = {
        {"geheim", "Geheim"}, {"geheim", "geheim "}, {"", "geheim"}};
    for (const auto &[first, second] : rows) {
        open(EncryptMode);
        type("txtPassword", first);
        type("txtPasswordWdh", second);
        child<QPushButton>("cmdOK")->setFocus();
        clickOK();
        ASSERT_EQ(ui.messages.size(), 1u) << first << "|" << second;
        EXPECT_EQ(ui.messages[0].text, MismatchText);
        EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
        EXPECT_TRUE(stillOpen());
        EXPECT_EQ(state.CurrentPassword, CancelMarker);
        EXPECT_TRUE(child<QLineEdit>("txtPassword")->hasFocus());
        EXPECT_EQ(child<QLineEdit>("txtPassword")->text(), first);
        EXPECT_EQ(child<QLineEdit>("txtPasswordWdh")->text(), second);
        ui.messages.clear();
    }
}

TEST_F(PasswordDialogTest, EmptyPasswordMustBeConfirmed) {
    open(EncryptMode);
    ui.answers = {MessageAnswer::No};
    clickOK();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(
        QString::fromUtf8("WARNUNG:\r\rSie haben KEINE Eingabe gemacht!")));
    EXPECT_TRUE(ui.messages[0].text.endsWith(
        QString::fromUtf8("\r\rSind Sie sicher, dass Sie fortfahren wollen?")));
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(state.CurrentPassword, CancelMarker);

    ui.answers = {MessageAnswer::Yes};
    clickOK();
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(state.CurrentPassword, QString());
    EXPECT_NE(state.CurrentPassword, CancelMarker);
}

TEST_F(PasswordDialogTest, EscapeCancelButtonAndCloseLeaveTheMarker) {
    const std::function<void(PassWortFRM &)> ways[] = {
        [](PassWortFRM &form) { QTest::keyClick(&form, Qt::Key_Escape); },
        [this](PassWortFRM &) {
            QTest::mouseClick(child<QPushButton>("cmdCancel"), Qt::LeftButton);
        },
        [](PassWortFRM &form) { form.close(); },
    };
    for (const auto &cancel : ways) {
        open(EncryptMode);
        type("txtPassword", "geheim");
        type("txtPasswordWdh", "geheim");
        cancel(*dialog);
        EXPECT_FALSE(stillOpen());
        EXPECT_EQ(state.CurrentPassword, CancelMarker);
    }
}

TEST_F(PasswordDialogTest, LooksAsTheUserKnowsIt) {
    open(EncryptMode);
    EXPECT_EQ(dialog->size(), QSize(252, 184));
    EXPECT_TRUE(child<QGroupBox>("Frame1")->font().bold());
    EXPECT_TRUE(child<QPushButton>("cmdOK")->font().bold());
    EXPECT_FALSE(child<QLabel>("Label1")->font().bold());
    EXPECT_EQ(child<QPushButton>("cmdOK")->geometry(), QRect(168, 152, 76, 26));
    EXPECT_EQ(child<QPushButton>("cmdCancel")->text(), "Abbrechen");
    EXPECT_TRUE(child<QPushButton>("cmdOK")->isDefault());
    auto *box = child<QLineEdit>("txtPassword");
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), '*');
    EXPECT_FALSE(dialog->windowIcon().isNull());
}

TEST_F(PasswordDialogTest, TabOrderSkipsTheHiddenRepeatBox) {
    const std::pair<std::int32_t, std::vector<const char *>> rows[] = {
        {EncryptMode, {"txtPassword", "txtPasswordWdh", "cmdOK", "cmdCancel", "txtPassword"}},
        {DecryptMode, {"txtPassword", "cmdOK", "cmdCancel", "txtPassword"}}};
    for (const auto &[mode, order] : rows) {
        open(mode);
        for (const char *name : order) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), name) << "mode " << mode;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
}

}  // namespace
}  // namespace nachtwache
