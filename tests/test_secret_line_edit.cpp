// The password box: what the user types, deletes, selects and pastes ends up in its buffer,
// while its text stays "*"s.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "forms/SecretLineEdit.h"

namespace nachtwache {
namespace {

// QTest::keyClicks knows only ASCII: each character arrives as a key carrying its text, a
// pair of surrogates as one key, as the keyboard sends them.
void Type(SecretLineEdit &box, const QString &text) {
    // Walks the text by UTF-16 unit, so "a😀b" goes out as three keys, the middle one carrying two
    // units of text.
    for (qsizetype index = 0; index < text.size(); ++index) {
        const qsizetype length = text[index].isHighSurrogate() ? 2 : 1;
        // The key code is Key_unknown, so only the event's text tells the box what was typed.
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, text.mid(index, length),
                            Qt::NoModifier);
        // Together with the loop's own step, this moves past both units of a pair.
        index += length - 1;
    }
}

// Sends the same key with the same modifiers, times times; each keyClick is a press and a release.
void Press(SecretLineEdit &box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           int times = 1) {
    for (int time = 0; time < times; ++time) {
        QTest::keyClick(&box, key, modifiers);
    }
}

// Delivers text the way an input method commits it. The replaced units, counted from replaceFrom
// relative to the caret, give way to the text; with the defaults the text is only inserted at the
// caret.
void Commit(SecretLineEdit &box, const QString &text, int replaceFrom = 0, int replaced = 0) {
    QInputMethodEvent event;
    event.setCommitString(text, replaceFrom, replaced);
    QApplication::sendEvent(&box, &event);
}

// Decodes the box's secret bytes as UTF-8, so a case's expected characters can be compared with
// what the buffer holds.
QString Secret(const SecretLineEdit &box) {
    const SecretBytes secret = box.secret();
    return QString::fromUtf8(reinterpret_cast<const char *>(secret.bytes().data()),
                             static_cast<qsizetype>(secret.size()));
}

// typed is the buffer expected after the steps; caret is the expected cursor position in the
// starred text, so it counts characters, not UTF-16 units.
struct EditCase {
    const char *what;
    std::function<void(SecretLineEdit &)> steps;
    QString typed;
    int caret;
};

// Two lines: a paste keeps only "Straße", the part before the line break, as the paste cases
// expect.
const QString Clipboard = QString::fromUtf8("Straße\nzweite Zeile");

std::vector<EditCase> EditCases() {
    // Nine characters but ten UTF-8 bytes, since ü takes two.
    const QString umlauts = QString::fromUtf8("Schlüssel");
    return {
        {"umlauts", [=](SecretLineEdit &box) { Type(box, umlauts); }, umlauts, 9},
        {"Backspace mid-text",
         [=](SecretLineEdit &box) {
             Type(box, umlauts);
             // Three Left from the end at 9 put the caret at 6, after "Schlüs"; Backspace takes
             // the s at index 5, leaving the caret at 5.
             Press(box, Qt::Key_Left, Qt::NoModifier, 3);
             Press(box, Qt::Key_Backspace);
         },
         QString::fromUtf8("Schlüsel"), 5},
        {"Delete mid-text",
         [=](SecretLineEdit &box) {
             Type(box, umlauts);
             Press(box, Qt::Key_Home);
             // Caret at 4, just before ü, which Delete then takes.
             Press(box, Qt::Key_Right, Qt::NoModifier, 4);
             Press(box, Qt::Key_Delete);
         },
         "Schlssel", 4},
        {"Backspace at the start and Delete at the end do nothing",
         [=](SecretLineEdit &box) {
             Type(box, umlauts);
             // Delete at 9 has nothing after it, and Backspace at 0 has nothing before it.
             Press(box, Qt::Key_Delete);
             Press(box, Qt::Key_Home);
             Press(box, Qt::Key_Backspace);
         },
         umlauts, 0},
        {"typing over a selection",
         [=](SecretLineEdit &box) {
             Type(box, umlauts);
             Press(box, Qt::Key_Home);
             // Selects "Schlü"; Ö replaces all five characters and leaves the caret after itself,
             // at 1.
             Press(box, Qt::Key_Right, Qt::ShiftModifier, 5);
             Type(box, QString::fromUtf8("Ö"));
         },
         QString::fromUtf8("Össel"), 1},
        {"Backspace on a selection made backwards",
         [=](SecretLineEdit &box) {
             Type(box, umlauts);
             // The anchor stays at 9 while the caret goes back to 6, selecting "sel" from its end.
             Press(box, Qt::Key_Left, Qt::ShiftModifier, 3);
             Press(box, Qt::Key_Backspace);
         },
         QString::fromUtf8("Schlüs"), 6},
        {"Ctrl+A and Delete",
         [=](SecretLineEdit &box) {
             Type(box, umlauts);
             Press(box, Qt::Key_A, Qt::ControlModifier);
             Press(box, Qt::Key_Delete);
         },
         "", 0},
        {"Ctrl+Backspace takes what is before the caret",
         [=](SecretLineEdit &box) {
             Type(box, umlauts);
             Press(box, Qt::Key_Left, Qt::NoModifier, 3);
             // From caret 6 all six characters before it go, so "sel" remains with the caret at 0.
             Press(box, Qt::Key_Backspace, Qt::ControlModifier);
         },
         "sel", 0},
        {"Ctrl+V pastes the clipboard's first line",
         [=](SecretLineEdit &box) {
             Type(box, "ab");
             // The caret at 1 splits "ab"; the six characters of "Straße" go in between, leaving
             // the caret at 7.
             Press(box, Qt::Key_Left);
             Press(box, Qt::Key_V, Qt::ControlModifier);
         },
         QString::fromUtf8("aStraßeb"), 7},
        {"Shift+Insert pastes over a selection",
         [=](SecretLineEdit &box) {
             Type(box, "abcd");
             // Selects "cd", which the pasted "Straße" replaces.
             Press(box, Qt::Key_Left, Qt::ShiftModifier, 2);
             Press(box, Qt::Key_Insert, Qt::ShiftModifier);
         },
         QString::fromUtf8("abStraße"), 8},
        {"undo and redo change nothing",
         [=](SecretLineEdit &box) {
             Type(box, umlauts);
             Press(box, Qt::Key_Backspace);
             // Undo does not bring back the l that Backspace took, and redo changes nothing after
             // it.
             Press(box, Qt::Key_Z, Qt::ControlModifier);
             Press(box, Qt::Key_Y, Qt::ControlModifier);
         },
         QString::fromUtf8("Schlüsse"), 8},
        {"Ctrl shortcuts type nothing; AltGr does",
         [=](SecretLineEdit &box) {
             QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_Q, QStringLiteral("q"),
                                 Qt::ControlModifier);
             // Ctrl and Alt together stand here for AltGr, whose "@" must go in.
             QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_At, QStringLiteral("@"),
                                 Qt::ControlModifier | Qt::AltModifier);
         },
         "@", 1},
        {"a pair of surrogates is one character",
         [=](SecretLineEdit &box) {
             Type(box, QString::fromUtf8("a😀b"));
             // One Left steps over b only; Backspace then takes both units of 😀, and 𝄞 goes in its
             // place. The caret ends at 2 characters, though that is 3 UTF-16 units.
             Press(box, Qt::Key_Left);
             Press(box, Qt::Key_Backspace);
             Type(box, QString::fromUtf8("𝄞"));
         },
         QString::fromUtf8("a𝄞b"), 2},
        {"an input method's commit, also replacing before the caret",
         [=](SecretLineEdit &box) {
             Type(box, "ab");
             Commit(box, QString::fromUtf8("ß"));
             Commit(box, QString::fromUtf8("ü"), -2, 1);
         },
         QString::fromUtf8("aüß"), 2},
        {"the length limit holds for the buffer too",
         [=](SecretLineEdit &box) {
             box.setMaxLength(4);
             // Only "abcd" fits; the paste at Home then finds no room at all.
             Type(box, "abcdef");
             Press(box, Qt::Key_Home);
             Press(box, Qt::Key_V, Qt::ControlModifier);
         },
         "abcd", 0},
        {"text set from outside, as an assistive technology may, empties both",
         [=](SecretLineEdit &box) {
             Type(box, umlauts);
             // Text set this way is not taken as typed: the buffer and the stars both end empty.
             box.setText(QStringLiteral("fremd"));
         },
         "", 0},
    };
}

// Puts Clipboard on the system clipboard before each test and clears it after, so paste cases see
// known text and no test leaves its own behind.
class SecretLineEditTest : public testing::Test {
protected:
    void SetUp() override { QGuiApplication::clipboard()->setText(Clipboard); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

TEST_F(SecretLineEditTest, EditsReachTheBufferAndTheTextStaysStars) {
    for (const EditCase &row : EditCases()) {
        // A new box per case, so no buffer, selection or length limit carries over.
        SecretLineEdit box;
        box.show();
        row.steps(box);
        // Compared as std::string so GoogleTest prints both sides on failure.
        EXPECT_EQ(Secret(box).toStdString(), row.typed.toStdString()) << row.what;
        // Counted in code points, so a surrogate pair is one star: "a𝄞b" has four UTF-16 units but
        // three stars.
        const qsizetype characters = row.typed.toUcs4().size();
        EXPECT_EQ(box.text(), QString(characters, u'*')) << row.what;
        EXPECT_EQ(box.cursorPosition(), row.caret) << row.what;
    }
}

// A buffer that grows moves its units into a new one and wipes the old one.
TEST_F(SecretLineEditTest, LongPasswordsSurviveTheBufferGrowing) {
    SecretLineEdit box;
    QString typed;
    // 300 letters, a to z in turn, each followed by ä: 600 characters, 900 UTF-8 bytes.
    for (int index = 0; index < 300; ++index) {
        typed += QChar(u'a' + index % 26);
        typed += QString::fromUtf8("ä");
    }
    Type(box, typed);
    // Inserting at the front makes everything already in the buffer move.
    Press(box, Qt::Key_Home);
    Type(box, QString::fromUtf8("Ö"));
    EXPECT_EQ(Secret(box), QString::fromUtf8("Ö") + typed);
    // Every character here is one UTF-16 unit, so units count stars: 601.
    EXPECT_EQ(box.text().size(), typed.size() + 1);
}

TEST_F(SecretLineEditTest, WipeEmptiesBoth) {
    SecretLineEdit box;
    Type(box, QString::fromUtf8("Grüße"));
    box.wipe();
    EXPECT_EQ(Secret(box), QString());
    EXPECT_EQ(box.text(), QString());
    // After a wipe the box takes new input, and nothing of the old comes before it.
    Type(box, "neu");
    EXPECT_EQ(Secret(box), "neu");
}

// Whatever would bring text in around the keys is off.
TEST_F(SecretLineEditTest, NoDropsNoContextMenuNoDragging) {
    SecretLineEdit box;
    EXPECT_FALSE(box.acceptDrops());
    EXPECT_FALSE(box.dragEnabled());
    EXPECT_EQ(box.contextMenuPolicy(), Qt::PreventContextMenu);
    EXPECT_EQ(box.echoMode(), QLineEdit::Password);
}

// A box takes 64 KiB of UTF-8 and no more, however the text comes and whatever its
// characters' lengths: a character that would cross the limit stays out, a shorter one
// after it still fits.
TEST_F(SecretLineEditTest, TakesNoMoreThan64KiBOfUtf8) {
    // As qsizetype, to size QStrings against the byte limit.
    constexpr auto Most = static_cast<qsizetype>(SecretLineEdit::LongestSecretBytes);
    const QString emoji = QString::fromUtf8("😀");  // four bytes, two units
    struct Row {
        const char *what;
        std::function<void(SecretLineEdit &)> steps;
        qsizetype bytes;
    };
    const Row rows[] = {
        {"typed on at the limit",
         [](SecretLineEdit &box) {
             // One byte is left: b fits, c and d stay out.
             Commit(box, QString(Most - 1, u'a'));
             Type(box, "bcd");
         },
         Most},
        {"pasted beyond it",
         [](SecretLineEdit &box) {
             // Replaces the fixture's clipboard text for this row only; TearDown clears it.
             QGuiApplication::clipboard()->setText(QString(Most + 100, u'x'));
             Press(box, Qt::Key_V, Qt::ControlModifier);
         },
         Most},
        {"two-byte characters",
         [](SecretLineEdit &box) { Commit(box, QString(Most / 2 + 7, QChar(0xE4))); }, Most},
        {"a four-byte character with three bytes left stays out, a one-byte one fits",
         [&](SecretLineEdit &box) {
             Commit(box, QString(Most - 3, u'a'));
             // Three bytes are left: the emoji's four do not fit, z's one does, and two bytes stay
             // unused.
             Type(box, emoji);
             Type(box, "z");
         },
         Most - 2},
        {"room made by a selection is room",
         [&](SecretLineEdit &box) {
             Commit(box, QString(Most, u'a'));
             // Selects four one-byte characters, whose four bytes the emoji may take.
             box.setSelection(0, 4);
             Type(box, emoji);
         },
         Most},
    };
    for (const Row &row : rows) {
        SecretLineEdit box;
        box.show();
        row.steps(box);
        // Re-encoded as UTF-8, to count bytes rather than characters.
        const qsizetype bytes = Secret(box).toUtf8().size();
        EXPECT_EQ(bytes, row.bytes) << row.what;
        // Refused characters leave no star behind either.
        EXPECT_EQ(box.text(), QString(Secret(box).toUcs4().size(), u'*')) << row.what;
    }
}

// The box arrived at selects only once the focus change is out, for screen readers' sake
// (screen_reader_xvfb.sh hears it); the user still finds its whole text selected, and none
// left selected in the box left, as before.
TEST_F(SecretLineEditTest, TabSelectsTheBoxArrivedAtAndDeselectsTheOneLeft) {
    // first and second fill the two boxes, secondCaret places the second box's caret, and key
    // moves the focus forwards or backwards.
    struct Row {
        const char *what;
        QString first, second;
        int secondCaret;
        Qt::Key key;
    };
    const Row rows[] = {
        {"Tab into an empty box", "geheim", "", 0, Qt::Key_Tab},
        {"Tab into a filled box, its caret at the start", "geheim", "geheim", 0, Qt::Key_Tab},
        {"Tab into a filled box, its caret at the end", "geheim", "geheim", 6, Qt::Key_Tab},
        {"Shift+Tab back into a filled box", "geheim", "geh", 1, Qt::Key_Backtab},
    };
    for (const Row &row : rows) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new SecretLineEdit;
        auto *second = new SecretLineEdit;
        layout->addWidget(first);
        layout->addWidget(second);
        Commit(*first, row.first);
        Commit(*second, row.second);
        second->setCursorPosition(row.secondCaret);
        window.show();
        QApplication::setActiveWindow(&window);
        // Without an active window Tab cannot move the focus, so the row stops here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Tab goes from the first box to the second, Backtab from the second to the first.
        SecretLineEdit *from = row.key == Qt::Key_Tab ? first : second;
        SecretLineEdit *to = row.key == Qt::Key_Tab ? second : first;
        from->setFocus();
        from->setCursorPosition(2);
        // A partial selection in the box about to be left, to see it cleared on leaving.
        from->setSelection(1, 2);

        QTest::keyClick(from, row.key,
                        row.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // ASSERT, since the checks below mean nothing for a box that did not get the focus.
        ASSERT_TRUE(to->hasFocus()) << row.what;
        // While the focus change goes out to assistive technologies, nothing is selected.
        EXPECT_FALSE(to->hasSelectedText()) << row.what;
        EXPECT_FALSE(from->hasSelectedText()) << row.what;
        // Lets the deferred selection run; afterwards the box arrived at has all its text
        // selected, and for an empty box both sides are empty.
        QCoreApplication::processEvents();
        EXPECT_EQ(to->selectedText(), to->text()) << row.what;
    }
}

}  // namespace
}  // namespace nachtwache
