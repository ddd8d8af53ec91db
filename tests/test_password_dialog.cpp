/*
 * Tests the PassWortFRM password dialog through real widget events. The fixture opens it for a
 * purpose, an optional file name and an algorithm, types into its SecretLineEdit boxes with
 * text-carrying key events and clicks its buttons. A ScriptedDesktop stands in for message boxes:
 * it records each message and replies from ui.answers, so tests queue answers before an OK that
 * asks and check ui.messages afterwards. takePassword yields the accepted bytes, or nothing after
 * a cancel or refusal, and Held reads what a box still holds. Covered: the mismatch, empty,
 * unencodable and weak checks and their order, the file and strength lines, layout, tab order and
 * accessibility.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <functional>
#include <optional>

#include "crypt/Bytes.h"
#include "forms/PassWortFRM.h"
#include "forms/SecretLineEdit.h"
#include "run/StrengthWords.h"
#include "support/ScriptedDesktop.h"

namespace nachtwache {
namespace {

using test::ScriptedDesktop;

// The exact mismatch warning; tests compare it whole, so it must change together with the dialog's
// wording.
const QString MismatchText = QString::fromUtf8(
    "WARNUNG:\n\nDie beiden Passwort-Eingaben sind nicht identisch!\n\nBitte wiederholen Sie die "
    "Eingabe.");

// What a box holds, and that it shows only "*"s for it.
QString Held(SecretLineEdit *box) {
    // The secret is read as UTF-8, and the echo must be one asterisk per code point: "Schlüssel"
    // shows nine, not its ten bytes, and toUcs4 counts a character outside the BMP once, though it
    // takes two UTF-16 units.
    const SecretBytes secret = box->secret();
    const QString held = QString::fromUtf8(reinterpret_cast<const char *>(secret.bytes().data()),
                                           static_cast<qsizetype>(secret.size()));
    EXPECT_EQ(box->text(), QString(held.toUcs4().size(), u'*'));
    return held;
}

// The purpose the file run gives a new container of this algorithm.
PasswordPurpose PurposeFor(Algorithm made) {
    // Argon2id gets the strong purpose; every other algorithm gets the plain new-container one.
    return made == Algorithm::Argon2id ? PasswordPurpose::NewStrongContainer
                                       : PasswordPurpose::NewContainer;
}

class PasswordDialogTest : public testing::Test {
protected:
    void open(PasswordPurpose purpose, const QString &fileName = {},
              std::optional<Algorithm> made = std::nullopt) {
        // Assigning dialog destroys any previous one, so loops can reopen it per row; activating
        // it and waiting make focus and key events reach the new dialog.
        dialog = std::make_unique<PassWortFRM>(purpose, ui, nullptr, fileName, made);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    template <typename Widget>
    Widget *child(const char *name) {
        // Searches all descendants by object name; a missing widget is a non-fatal failure
        // labelled with that name.
        auto *widget = dialog->findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // QTest::keyClicks knows only ASCII; umlauts arrive as text-carrying key events.
    void type(const char *box, const QString &text) {
        for (const QChar character : text) {
            // Key_unknown carrying the character as text makes QLineEdit insert it as typed input,
            // one event per QChar.
            QTest::sendKeyEvent(QTest::Click, child<QLineEdit>(box), Qt::Key_unknown, character,
                                Qt::NoModifier);
        }
    }
    // Both boxes, as a user types a new password.
    void typeTwice(const QString &password) {
        type("txtPassword", password);
        type("txtPasswordWdh", password);
    }
    QString strengthLine() { return child<QLabel>("lblStrength")->text(); }
    void clickOK() { QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton); }
    bool stillOpen() { return dialog->isVisible(); }
    // The accepted password's bytes; empty when there is none.
    std::optional<Bytes> taken() {
        // Converting to plain Bytes lets gtest compare and print the result.
        const std::optional<SecretBytes> password = dialog->takePassword();
        if (!password) {
            return std::nullopt;
        }
        return Bytes(password->bytes().begin(), password->bytes().end());
    }

    ScriptedDesktop ui;
    std::unique_ptr<PassWortFRM> dialog;
};

// A new container asks twice: the repeat box and its label are visible, and focus starts in the
// first box.
TEST_F(PasswordDialogTest, EncryptModeAsksTwice) {
    open(PasswordPurpose::NewContainer);
    EXPECT_EQ(dialog->windowTitle(), "Nachtwache");
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), QString::fromUtf8("Verschlüsselung"));
    EXPECT_EQ(child<QLabel>("Label1")->text(),
              QString::fromUtf8("Bitte geben Sie das Passwort zum Verschlüsseln der Datei ein:"));
    EXPECT_TRUE(child<QLineEdit>("txtPasswordWdh")->isVisible());
    EXPECT_TRUE(child<QLabel>("lblLabels0")->isVisible());
    EXPECT_EQ(child<QLabel>("lblLabels0")->text(), "Wiederholung:");
    EXPECT_EQ(child<QLabel>("lblLabels1")->text(), "Passwort:");
    EXPECT_TRUE(child<QLineEdit>("txtPassword")->hasFocus());
}

// The name on a line of its own, shortened in its middle when it is long; the title has it
// whole.
TEST_F(PasswordDialogTest, NamesItsFile) {
    // The names are a short one, one with a tag and an entity, and one made long by 60 extra x.
    // Only the last must be shortened, with an ellipsis and with its start and ending kept.
    const QString longName = QStringLiteral("Jahresabschluss-") + QString(60, u'x') +
                             QStringLiteral("-endgültig.pdf.nachtwache");
    const std::pair<QString, bool> rows[] = {{QStringLiteral("Brief.txt"), false},
                                             {QStringLiteral("Ä <b>&amp;.txt"), false},
                                             {longName, true}};
    for (const auto &[name, shortened] : rows) {
        open(PasswordPurpose::OpenContainer, name);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Nachtwache – ") + name);
        auto *label = child<QLabel>("lblFileName");
        EXPECT_TRUE(label->isVisible());
        // Plain-text format keeps "<b>&amp;" as characters; the tooltip always holds the whole
        // name.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->toolTip(), name);
        if (shortened) {
            EXPECT_NE(label->text(), name);
            EXPECT_TRUE(label->text().startsWith(QStringLiteral("Jahres")));
            EXPECT_TRUE(label->text().endsWith(QStringLiteral(".nachtwache")));
            EXPECT_TRUE(label->text().contains(QChar(0x2026)));
        } else {
            EXPECT_EQ(label->text(), name);
        }
        // The shown text must fit the label's width, and the label must lie between the prompt's
        // wrapped text, measured with heightForWidth, and the password box.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        const QRect box = child<QLineEdit>("txtPassword")->geometry();
        EXPECT_LE(label->geometry().bottom(), box.top()) << "above the box";
        EXPECT_GE(label->geometry().top(),
                  child<QLabel>("Label1")->geometry().top() +
                      child<QLabel>("Label1")->heightForWidth(child<QLabel>("Label1")->width()))
            << "below the prompt";
    }
    // Opened without a name, the file line is hidden.
    open(PasswordPurpose::OpenContainer);
    EXPECT_FALSE(child<QLabel>("lblFileName")->isVisible()) << "no file, no line";
}

// When decrypting, a single box is shown and OK with it empty closes with no message; the result
// is empty bytes, which differs from the nothing a cancel gives.
TEST_F(PasswordDialogTest, DecryptModeAsksOnceAndAcceptsAnything) {
    open(PasswordPurpose::OpenContainer);
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), QString::fromUtf8("Entschlüsselung"));
    EXPECT_EQ(child<QLabel>("Label1")->text(),
              QString::fromUtf8("Bitte geben Sie das Passwort zum Entschlüsseln der Datei ein:"));
    EXPECT_FALSE(child<QLineEdit>("txtPasswordWdh")->isVisible());
    EXPECT_FALSE(child<QLabel>("lblLabels0")->isVisible());
    clickOK();
    EXPECT_FALSE(stillOpen());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(taken(), Bytes()) << "empty, not cancelled";
}

// Tab reaches the repeat box and Return there accepts; the bytes are the typed text in UTF-8, with
// ü becoming 0xC3 0xBC.
TEST_F(PasswordDialogTest, MatchingEntriesAreAcceptedWithEnter) {
    open(PasswordPurpose::NewContainer);
    type("txtPassword", QString::fromUtf8("Schlüssel"));
    QTest::keyClick(child<QLineEdit>("txtPassword"), Qt::Key_Tab);
    EXPECT_TRUE(child<QLineEdit>("txtPasswordWdh")->hasFocus());
    type("txtPasswordWdh", QString::fromUtf8("Schlüssel"));
    QTest::keyClick(child<QLineEdit>("txtPasswordWdh"), Qt::Key_Return);
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(taken(), (Bytes{'S', 'c', 'h', 'l', 0xC3, 0xBC, 's', 's', 'e', 'l'}))
        << "as typed, in UTF-8: the run makes the key from it";
}

TEST_F(PasswordDialogTest, MismatchWarnsAndKeepsTheEntries) {
    // The rows differ by case, by a trailing space and by an empty first entry, so the comparison
    // is exact; the empty first entry still gets only the mismatch warning, with no empty-password
    // question.
    const std::pair<const char *, const char *> rows[] = {
        {"geheim", "Geheim"}, {"geheim", "geheim "}, {"", "geheim"}};
    for (const auto &[first, second] : rows) {
        open(PasswordPurpose::NewContainer);
        type("txtPassword", first);
        type("txtPasswordWdh", second);
        // Focus is put on OK first, so the later check shows that the warning moves it back to the
        // first box.
        child<QPushButton>("cmdOK")->setFocus();
        clickOK();
        ASSERT_EQ(ui.messages.size(), 1u) << first << "|" << second;
        EXPECT_EQ(ui.messages[0].text, MismatchText);
        EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
        EXPECT_TRUE(stillOpen());
        EXPECT_EQ(taken(), std::nullopt);
        EXPECT_TRUE(child<QLineEdit>("txtPassword")->hasFocus());
        EXPECT_EQ(Held(child<SecretLineEdit>("txtPassword")), first);
        EXPECT_EQ(Held(child<SecretLineEdit>("txtPasswordWdh")), second);
        // The whole kept first entry is selected, so the next typing replaces it.
        EXPECT_EQ(child<QLineEdit>("txtPassword")->selectedText(),
                  child<QLineEdit>("txtPassword")->text())
            << "the kept entry selected";
        ui.messages.clear();
    }
}

// What is typed after the warning replaces the first entry instead of adding to it, and the
// second, reached with Tab, is replaced the same way: typed anew, both match.
TEST_F(PasswordDialogTest, TypingAfterAMismatchReplacesTheEntries) {
    open(PasswordPurpose::NewContainer);
    type("txtPassword", QStringLiteral("Sonne"));
    QTest::keyClick(child<QLineEdit>("txtPassword"), Qt::Key_Tab);
    type("txtPasswordWdh", QStringLiteral("Sonnr"));
    QTest::keyClick(child<QLineEdit>("txtPasswordWdh"), Qt::Key_Return);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, MismatchText);
    // Typing replaces the selected "Sonne"; after Tab the kept "Sonnr" must be replaced as well,
    // or "Mönd" would be appended to it and mismatch again.
    type("txtPassword", QString::fromUtf8("Mönd"));
    EXPECT_EQ(Held(child<SecretLineEdit>("txtPassword")), QString::fromUtf8("Mönd"));
    QTest::keyClick(child<QLineEdit>("txtPassword"), Qt::Key_Tab);
    type("txtPasswordWdh", QString::fromUtf8("Mönd"));
    QTest::keyClick(child<QLineEdit>("txtPasswordWdh"), Qt::Key_Return);
    EXPECT_EQ(ui.messages.size(), 1u) << "no second warning";
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(taken(), (Bytes{'M', 0xC3, 0xB6, 'n', 'd'}));
}

// With both boxes empty, OK asks a yes/no question that defaults to No. The scripted No keeps the
// dialog open with no password, and a second OK answered Yes accepts the empty password.
TEST_F(PasswordDialogTest, EmptyPasswordMustBeConfirmed) {
    open(PasswordPurpose::NewContainer);
    ui.answers = {MessageAnswer::No};
    clickOK();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(
        QString::fromUtf8("WARNUNG:\n\nSie haben KEINE Eingabe gemacht!")));
    EXPECT_TRUE(ui.messages[0].text.endsWith(
        QString::fromUtf8("\n\nSind Sie sicher, dass Sie fortfahren wollen?")));
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(taken(), std::nullopt);

    ui.answers = {MessageAnswer::Yes};
    clickOK();
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(taken(), Bytes()) << "empty, not cancelled";
}

TEST_F(PasswordDialogTest, EscapeCancelButtonAndCloseGiveNoPassword) {
    // Escape, the Abbrechen button and closing the window must each close the dialog without a
    // password, even though both entries match.
    const std::function<void(PassWortFRM &)> ways[] = {
        [](PassWortFRM &form) { QTest::keyClick(&form, Qt::Key_Escape); },
        [this](PassWortFRM &) {
            QTest::mouseClick(child<QPushButton>("cmdCancel"), Qt::LeftButton);
        },
        [](PassWortFRM &form) { form.close(); },
    };
    for (const auto &cancel : ways) {
        open(PasswordPurpose::NewContainer);
        type("txtPassword", "geheim");
        type("txtPasswordWdh", "geheim");
        cancel(*dialog);
        EXPECT_FALSE(stillOpen());
        EXPECT_EQ(taken(), std::nullopt);
    }
}

// After either OK or Abbrechen both boxes must hold nothing, as read through their secret, not
// just their echoed text.
TEST_F(PasswordDialogTest, BoxesAreEmptiedWhenItCloses) {
    const std::function<void()> closings[] = {
        [this] { clickOK(); },
        [this] { QTest::mouseClick(child<QPushButton>("cmdCancel"), Qt::LeftButton); },
    };
    for (const auto &close : closings) {
        open(PasswordPurpose::NewContainer);
        type("txtPassword", "geheim");
        type("txtPasswordWdh", "geheim");
        close();
        EXPECT_FALSE(stillOpen());
        EXPECT_EQ(Held(child<SecretLineEdit>("txtPassword")), QString());
        EXPECT_EQ(Held(child<SecretLineEdit>("txtPasswordWdh")), QString());
    }
}

// Each letter of пароль is refused for a new password. The warning counts them, 6, names their
// script and quotes none of them, and the dialog keeps both entries with focus in the first box.
TEST_F(PasswordDialogTest, NewPasswordRefusesCharactersWithoutAByte) {
    const QString russian = QString::fromUtf8("пароль");
    open(PasswordPurpose::NewContainer);
    type("txtPassword", russian);
    type("txtPasswordWdh", russian);
    clickOK();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("WARNUNG:\n\n")));
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("6 Zeichen (kyrillische Buchstaben)")))
        << qPrintable(ui.messages[0].text);
    for (const QChar character : russian) {
        EXPECT_FALSE(ui.messages[0].text.contains(character)) << "names none of them";
    }
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(taken(), std::nullopt);
    EXPECT_TRUE(child<QLineEdit>("txtPassword")->hasFocus());
    EXPECT_EQ(Held(child<SecretLineEdit>("txtPassword")), russian) << "the boxes are kept";
}

// Which bytes the key is made from is the run's business: the dialog gives what was typed.
TEST_F(PasswordDialogTest, ExistingPasswordIsTakenAsTyped) {
    // An existing container's password is not checked: Cyrillic letters, refused for a new one,
    // come back as the UTF-8 bytes of what was typed.
    open(PasswordPurpose::OpenContainer);
    type("txtPassword", QString::fromUtf8("€пароль"));
    clickOK();
    EXPECT_TRUE(ui.messages.empty());
    const QByteArray utf8 = QString::fromUtf8("€пароль").toUtf8();
    EXPECT_EQ(taken(), Bytes(utf8.begin(), utf8.end()));
}

// All geometry below is in dialog coordinates, and both buttons must lie wholly inside the
// dialog's rectangle.
TEST_F(PasswordDialogTest, LooksAsTheUserKnowsIt) {
    open(PasswordPurpose::NewContainer);
    EXPECT_TRUE(child<QGroupBox>("Frame1")->font().bold());
    EXPECT_TRUE(child<QPushButton>("cmdOK")->font().bold());
    EXPECT_FALSE(child<QLabel>("Label1")->font().bold());
    const QRect frame = child<QGroupBox>("Frame1")->geometry();
    const QRect ok = child<QPushButton>("cmdOK")->geometry();
    const QRect cancel = child<QPushButton>("cmdCancel")->geometry();
    EXPECT_GT(ok.top(), frame.bottom()) << "the buttons stand below the frame";
    EXPECT_EQ(ok.top(), cancel.top());
    EXPECT_GT(ok.left(), cancel.right()) << "OK right of Abbrechen";
    EXPECT_TRUE(dialog->rect().contains(ok) && dialog->rect().contains(cancel));
    EXPECT_EQ(child<QPushButton>("cmdCancel")->text(), "Abbrechen");
    EXPECT_TRUE(child<QPushButton>("cmdOK")->isDefault());
    auto *box = child<QLineEdit>("txtPassword");
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), '*');
    EXPECT_FALSE(dialog->windowIcon().isNull());
}

TEST_F(PasswordDialogTest, TabOrderSkipsTheHiddenRepeatBox) {
    // Tab must walk through the visible focus widgets and wrap back to txtPassword; when opening a
    // container the hidden repeat box is skipped.
    const std::pair<PasswordPurpose, std::vector<const char *>> rows[] = {
        {PasswordPurpose::NewContainer,
         {"txtPassword", "txtPasswordWdh", "cmdOK", "cmdCancel", "txtPassword"}},
        {PasswordPurpose::OpenContainer, {"txtPassword", "cmdOK", "cmdCancel", "txtPassword"}}};
    for (const auto &[purpose, order] : rows) {
        open(purpose);
        for (const char *name : order) {
            // The focused widget is checked before each Tab, so every entry names where focus must
            // be after the previous Tab.
            EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
}

// A new container's kind stands after the file's name; an existing one's dialog names only
// the file.
TEST_F(PasswordDialogTest, FileLineNamesTheKindMade) {
    // For a new container the kind follows a middle dot after the name; the label's accessible
    // name and the end of the dialog's accessible description repeat the line exactly.
    const std::tuple<PasswordPurpose, std::optional<Algorithm>, const char *> rows[] = {
        {PasswordPurpose::NewContainer, Algorithm::Md2, "Brief.txt · MD2 – Format 0100"},
        {PasswordPurpose::NewContainer, Algorithm::Md5, "Brief.txt · MD5 – Format 0100"},
        {PasswordPurpose::NewContainer, Algorithm::Sha1, "Brief.txt · SHA – Format 0100"},
        {PasswordPurpose::NewStrongContainer, Algorithm::Argon2id,
         "Brief.txt · Argon2id (256 Bit)"},
        {PasswordPurpose::OpenContainer, std::nullopt, "Brief.txt"},
        {PasswordPurpose::OpenContainer, Algorithm::Argon2id, "Brief.txt"},
    };
    for (const auto &[purpose, made, line] : rows) {
        open(purpose, QStringLiteral("Brief.txt"), made);
        auto *label = child<QLabel>("lblFileName");
        EXPECT_EQ(label->text(), QString::fromUtf8(line));
        EXPECT_EQ(label->accessibleName(), QString::fromUtf8(line));
        EXPECT_TRUE(dialog->accessibleDescription().endsWith(QString::fromUtf8(line)));
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Nachtwache – Brief.txt"))
            << "the title names the file alone";
    }
}

// A long name gives up its middle; the kind stays whole at the line's end.
TEST_F(PasswordDialogTest, ALongNameKeepsTheKindVisible) {
    // Shortening takes characters from the name only: the text keeps its start, gains an ellipsis,
    // ends with the whole kind and still fits the label, while the tooltip and accessible name
    // hold the unshortened line.
    const QString longName =
        QStringLiteral("Jahresabschluss-") + QString(60, u'x') + QStringLiteral("-endgültig.pdf");
    for (const Algorithm made : {Algorithm::Argon2id, Algorithm::Md2}) {
        open(PurposeFor(made), longName, made);
        auto *label = child<QLabel>("lblFileName");
        const QString kind = QStringLiteral(" · ") + ContainerKindName(made);
        EXPECT_TRUE(label->text().endsWith(kind)) << qPrintable(label->text());
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("Jahres")));
        EXPECT_TRUE(label->text().contains(QChar(0x2026)));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_EQ(label->toolTip(), longName + kind) << "the whole line on hovering";
        EXPECT_EQ(label->accessibleName(), longName + kind);
    }
}

// Rated while it is typed, from the first box alone; format 0100's 40-bit key caps what a
// strong password gives.
TEST_F(PasswordDialogTest, StrengthLineFollowsTheFirstBox) {
    struct Row {
        Algorithm made;
        const char *password;
        const char *line;
    };
    // Weak and good passwords read the same under Md2 and Argon2id; only the strong one differs
    // between the two kinds.
    const Row rows[] = {
        {Algorithm::Argon2id, "", "Stärke: keine – jeder kann sie öffnen"},
        {Algorithm::Argon2id, "Sonne123", "Stärke: schwach – in Sekunden erraten"},
        {Algorithm::Argon2id, "Zebra!42", "Stärke: gut – in Stunden erraten"},
        {Algorithm::Argon2id, "correct horse battery staple",
         "Stärke: stark – in Jahrhunderten erraten"},
        {Algorithm::Md2, "Sonne123", "Stärke: schwach – in Sekunden erraten"},
        {Algorithm::Md2, "Zebra!42", "Stärke: gut – in Stunden erraten"},
        {Algorithm::Md2, "correct horse battery staple", "Stärke: begrenzt – Schlüssel nur 40 Bit"},
    };
    for (const Row &row : rows) {
        open(PurposeFor(row.made), QStringLiteral("Brief.txt"), row.made);
        type("txtPassword", QString::fromUtf8(row.password));
        EXPECT_TRUE(child<QLabel>("lblStrength")->isVisible());
        EXPECT_EQ(strengthLine(), QString::fromUtf8(row.line)) << row.password;
        // Typing into the repeat box must leave the line as the first box set it.
        type("txtPasswordWdh", QStringLiteral("x"));
        EXPECT_EQ(strengthLine(), QString::fromUtf8(row.line)) << "the repeat box rates nothing";
    }
}

TEST_F(PasswordDialogTest, StrengthLineChangesWithEveryEdit) {
    // Checks that each kind of edit updates the line: Backspace, typing over a full selection, and
    // Backspace down to empty.
    open(PasswordPurpose::NewStrongContainer, QStringLiteral("Brief.txt"), Algorithm::Argon2id);
    const QString empty = strengthLine();
    type("txtPassword", QStringLiteral("correct horse battery staple"));
    const QString strong = strengthLine();
    // "correct horse battery staple" has 28 characters, so 20 Backspaces leave the 8 characters of
    // "correct ".
    for (int removed = 0; removed < 20; ++removed) {
        QTest::keyClick(child<QLineEdit>("txtPassword"), Qt::Key_Backspace);
    }
    // The expected line comes from the same rating helpers, called as an Argon2id container needs,
    // so only the dialog's wiring is tested here.
    EXPECT_EQ(strengthLine(), StrengthLine(EstimatePasswordStrength(Utf8Password(u"correct ")),
                                           false, Format0200Traits))
        << "\"correct \" after Backspace";
    // Ctrl+A selects everything, so Z replaces it; one Backspace then empties the box, and the
    // line must equal the one shown at opening.
    QTest::keyClick(child<QLineEdit>("txtPassword"), Qt::Key_A, Qt::ControlModifier);
    type("txtPassword", QStringLiteral("Z"));
    EXPECT_NE(strengthLine(), empty) << "typed over the selection";
    QTest::keyClick(child<QLineEdit>("txtPassword"), Qt::Key_Backspace);
    EXPECT_EQ(strengthLine(), empty);
    EXPECT_NE(strong, empty);
}

TEST_F(PasswordDialogTest, DecryptingRatesNothing) {
    open(PasswordPurpose::OpenContainer, QStringLiteral("Brief.txt"));
    type("txtPassword", QStringLiteral("Sonne123"));
    EXPECT_FALSE(child<QLabel>("lblStrength")->isVisible());
    EXPECT_EQ(strengthLine(), QString());
    // Without the strength line the dialog stays 252 by 184; StrengthLineSitsUnderTheBoxes expects
    // 18 pixels more in height when the line is shown.
    EXPECT_EQ(dialog->size(), QSize(252, 184)) << "the original's size";
}

// The original's controls keep their places; the frame and the dialog grow by the line,
// and the buttons move below it.
TEST_F(PasswordDialogTest, StrengthLineSitsUnderTheBoxes) {
    // The line lies inside the frame's contents below the repeat box, while the frame and both
    // boxes keep fixed positions.
    open(PasswordPurpose::NewStrongContainer, QStringLiteral("Brief.txt"), Algorithm::Argon2id);
    const QRect line = child<QLabel>("lblStrength")->geometry();
    EXPECT_GE(line.top(), child<QLineEdit>("txtPasswordWdh")->geometry().bottom());
    EXPECT_TRUE(child<QGroupBox>("Frame1")->contentsRect().contains(line));
    EXPECT_EQ(child<QGroupBox>("Frame1")->geometry().topLeft(), QPoint(4, 4));
    EXPECT_EQ(child<QLineEdit>("txtPassword")->geometry().top(), 76);
    EXPECT_EQ(child<QLineEdit>("txtPasswordWdh")->geometry().top(), 104);
    EXPECT_GT(child<QPushButton>("cmdOK")->geometry().top(),
              child<QGroupBox>("Frame1")->geometry().bottom());
    EXPECT_EQ(dialog->size(), QSize(252, 184 + 18));
}

// A screen reader hears the line's words: every text the label gives to assistive
// technology is the line, the first box is described by it, and none holds a character of
// the password.
TEST_F(PasswordDialogTest, StrengthLineSpeaksWordsOnly) {
    // Characters that no strength line in either language contains.
    for (const QString &password :
         {QString::fromUtf8("жжж"), QString::fromUtf8("Ωж¤§×÷¿ЯΨ"), QStringLiteral("##**")}) {
        // Every character of these passwords is absent from the strength lines, so finding one in
        // any heard text can only mean it came from the password.
        open(PasswordPurpose::NewStrongContainer, QStringLiteral("Brief.txt"), Algorithm::Argon2id);
        type("txtPassword", password);
        auto *label = child<QLabel>("lblStrength");
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(reader, nullptr);
        QAccessibleInterface *box =
            QAccessible::queryAccessibleInterface(child<QLineEdit>("txtPassword"));
        // Gathers the label's name, description and value as assistive technology reads them, the
        // widget's own texts, and the first box's description; the first and last must equal the
        // label's text.
        const QString heard[] = {
            reader->text(QAccessible::Name),    reader->text(QAccessible::Description),
            reader->text(QAccessible::Value),   label->accessibleName(),
            label->accessibleDescription(),     label->text(),
            box->text(QAccessible::Description)};
        EXPECT_EQ(heard[0], label->text());
        EXPECT_EQ(heard[6], label->text()) << "the box describes its strength";
        EXPECT_TRUE(heard[0].startsWith(QString::fromUtf8("Stärke: "))) << qPrintable(heard[0]);
        for (const QString &text : heard) {
            for (const QChar character : password) {
                EXPECT_FALSE(text.contains(character)) << qPrintable(text);
            }
        }
    }
}

// OK with a weak password for a container that keeps a secret asks first; "Nein" keeps
// the dialog and both entries, "Ja" takes the password.
TEST_F(PasswordDialogTest, WeakPasswordMustBeMeant) {
    // Sonne123 rates weak. The question must be exactly WeakPasswordQuestion's text for its
    // estimate, with a warning icon and No as the default.
    open(PasswordPurpose::NewStrongContainer, QStringLiteral("Brief.txt"), Algorithm::Argon2id);
    typeTwice(QStringLiteral("Sonne123"));
    ui.answers = {MessageAnswer::No};
    clickOK();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              WeakPasswordQuestion(EstimatePasswordStrength(Utf8Password(u"Sonne123"))));
    EXPECT_TRUE(ui.messages[0].text.startsWith(QString::fromUtf8(
        "Dieses Passwort ist schwach: Wer die Datei bekommt, kann es in Sekunden erraten.")));
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(taken(), std::nullopt);
    EXPECT_TRUE(child<QLineEdit>("txtPassword")->hasFocus());
    EXPECT_EQ(Held(child<SecretLineEdit>("txtPassword")), QStringLiteral("Sonne123"));
    EXPECT_EQ(Held(child<SecretLineEdit>("txtPasswordWdh")), QStringLiteral("Sonne123"));
    EXPECT_EQ(child<QLineEdit>("txtPassword")->selectedText(),
              child<QLineEdit>("txtPassword")->text());

    // The second OK asks once more, giving two messages in all, and the Yes then accepts the
    // bytes.
    ui.answers = {MessageAnswer::Yes};
    clickOK();
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(taken(), (Bytes{'S', 'o', 'n', 'n', 'e', '1', '2', '3'}));
}

// Asked only about a weak password for a container that could keep it secret, and only
// once the others are settled.
TEST_F(PasswordDialogTest, WeakQuestionOnlyWhereItHelps) {
    struct Row {
        PasswordPurpose purpose;
        Algorithm made;
        const char *first;
        const char *second;
        std::vector<QString> asked;  // how each message starts
    };
    const QString weak = QString::fromUtf8("Dieses Passwort ist");
    const QString warning = QStringLiteral("WARNUNG:");
    // No weak question comes for a good password, for a weaker kind (even a one-letter password
    // under Sha1), or while a mismatch or the empty question is raised. Only the single x under
    // Argon2id is asked about, and the empty entries, though answered Yes, get just their own
    // warning.
    const Row rows[] = {
        {PasswordPurpose::NewStrongContainer, Algorithm::Argon2id, "Zebra!42", "Zebra!42", {}},
        {PasswordPurpose::NewContainer, Algorithm::Md2, "Sonne123", "Sonne123", {}},
        {PasswordPurpose::NewContainer, Algorithm::Sha1, "x", "x", {}},
        {PasswordPurpose::NewStrongContainer,
         Algorithm::Argon2id,
         "Sonne123",
         "Sonne124",
         {warning}},
        {PasswordPurpose::NewStrongContainer, Algorithm::Argon2id, "", "", {warning}},
        {PasswordPurpose::NewStrongContainer, Algorithm::Argon2id, "x", "x", {weak}},
    };
    for (const Row &row : rows) {
        ui.messages.clear();
        // Yes answers every question, so the dialog goes through each question it raises and all
        // of them are recorded in order.
        ui.answers = {MessageAnswer::Yes};
        open(row.purpose, QStringLiteral("Brief.txt"), row.made);
        type("txtPassword", QString::fromUtf8(row.first));
        type("txtPasswordWdh", QString::fromUtf8(row.second));
        clickOK();
        ASSERT_EQ(ui.messages.size(), row.asked.size()) << row.first << "|" << row.second;
        for (std::size_t index = 0; index < row.asked.size(); ++index) {
            EXPECT_TRUE(ui.messages[index].text.startsWith(row.asked[index]))
                << qPrintable(ui.messages[index].text);
        }
    }
}

}  // namespace
}  // namespace nachtwache
