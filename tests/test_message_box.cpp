/*
 * Drives the real QtDesktop message boxes inside a running Qt event loop. Each test queues a
 * scripted user with WhenTheBoxIsUp and then makes one of the blocking calls: showMessage,
 * decryptDespiteDoubt or decryptInstead. The queued callback finds the modal box and copies its
 * text, format, title, icon, default button or visible buttons into locals captured by reference.
 * It then answers with a key, a click or close. The blocking call returns only after that answer,
 * so the recorded values are checked once it is back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "ui/QtDesktop.h"

namespace nachtwache {
namespace {

// Plays the user on the message box once it is up, then lets it go on.
void WhenTheBoxIsUp(const std::function<void(QMessageBox &)> &user) {
    // A zero-delay single shot runs only when the event loop turns, and the first loop to turn is
    // the one the box under test opens. The user must therefore be queued before the blocking
    // call, since that call returns only when someone answers.
    QTimer::singleShot(0, [user] {
        QMessageBox *box = nullptr;
        // qWaitFor keeps processing events until a QMessageBox is both the active modal widget and
        // visible, or until its default timeout ends; a failed ASSERT_TRUE returns from this
        // callback only, not from the test.
        const bool up = QTest::qWaitFor([&box] {
            box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
        });
        ASSERT_TRUE(up);
        user(*box);
    });
}

// Relies on the object name QMessageBox gives its text label, so it may only be called while a box
// is up; the text is whatever the label holds after the box has set it.
QString ShownText(const QMessageBox &box) {
    return box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
}

// Captions are compared with their mnemonic ampersand, so callers pass "&Ja", not "Ja"; every
// button with that caption is clicked, and none is clicked if nothing matches.
void Click(QMessageBox &box, const QString &caption) {
    for (QAbstractButton *button : box.buttons()) {
        if (button->text() == caption) {
            button->click();
        }
    }
}

// The input has carriage returns and tags: the label must hold each \r as \n and keep the tags as
// characters, in plain-text format. format starts as RichText, so a callback that never ran cannot
// pass this test.
TEST(MessageBox, ShowsTextLiterallyUnderTheProductsTitle) {
    QtDesktop ui;
    const QString text = QStringLiteral("Die Datei\r<b>FETT</b>.txt\rfehlt.");
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    QString title;
    WhenTheBoxIsUp([&](QMessageBox &box) {
        shown = ShownText(box);
        format = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->textFormat();
        title = box.windowTitle();
        // Return triggers the only button, which showMessage must report as Ok.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(ui.showMessage(text, MessageIcon::Error, MessageButtons::Ok), MessageAnswer::Ok);
    EXPECT_EQ(shown, QStringLiteral("Die Datei\n<b>FETT</b>.txt\nfehlt.")) << "the tags stay";
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(title, QStringLiteral("Nachtwache"));
}

// A run of 250 x characters has no word break, which would widen an ordinary word-wrapped label;
// the box must still fit the primary screen's available width and no laid-out line may exceed the
// label.
TEST(MessageBox, ALongNameWrapsAnywhereAndStaysWholeOnTheScreen) {
    QtDesktop ui;
    const QString name =
        QStringLiteral("<b>FETT</b>") + QString(250, u'x') + QStringLiteral("Ende.txt.nachtwache");
    QString shown;
    int boxWidth = 0;
    int labelWidth = 0;
    int widestLine = 0;
    WhenTheBoxIsUp([&](QMessageBox &box) {
        auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        shown = label->text();
        boxWidth = box.frameGeometry().width();
        labelWidth = label->width();
        // Repeats the label's line breaking with QTextLayout: each line gets the label's width,
        // and naturalTextWidth is the width its glyphs really take, so a line that could not break
        // in time reports more than labelWidth.
        QTextLayout layout(shown, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);  // as a word-wrapping QLabel does
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(labelWidth);
            widestLine = std::max(widestLine, static_cast<int>(line.naturalTextWidth()));
        }
        layout.endLayout();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    ui.showMessage(QStringLiteral("Die Datei\r") + name + QStringLiteral("\rfehlt."),
                   MessageIcon::Error, MessageButtons::Ok);
    // Zero-width spaces are removed before comparing, so the box may insert U+200B as break
    // points; apart from that, no character may be added, lost or changed.
    EXPECT_EQ(shown.remove(QChar(u'\u200B')),
              QStringLiteral("Die Datei\n") + name + QStringLiteral("\nfehlt."))
        << "every character, the tags as they are";
    EXPECT_LE(boxWidth, QGuiApplication::primaryScreen()->availableGeometry().width());
    EXPECT_LE(widestLine, labelWidth) << "no line runs out of the label";
}

// For YesNoDefaultNo, Return (the default button) and Escape must both answer No, and the
// default's caption is read while the box is up; Yes comes only from clicking &Ja.
TEST(MessageBox, NoIsTheDefaultAndTheEscapeAnswer) {
    QtDesktop ui;
    const std::pair<Qt::Key, MessageAnswer> rows[] = {{Qt::Key_Return, MessageAnswer::No},
                                                      {Qt::Key_Escape, MessageAnswer::No}};
    for (const auto &[key, expected] : rows) {
        QString defaultCaption;
        // The init-capture copies the key from the structured binding into the lambda by value.
        WhenTheBoxIsUp([&defaultCaption, key = key](QMessageBox &box) {
            defaultCaption = box.defaultButton()->text();
            QTest::keyClick(&box, key);
        });
        EXPECT_EQ(ui.showMessage(QStringLiteral("Sicher?"), MessageIcon::Information,
                                 MessageButtons::YesNoDefaultNo),
                  expected);
        EXPECT_EQ(defaultCaption, QStringLiteral("&Nein"));
    }
    WhenTheBoxIsUp([](QMessageBox &box) { Click(box, QStringLiteral("&Ja")); });
    EXPECT_EQ(ui.showMessage(QStringLiteral("Sicher?"), MessageIcon::Information,
                             MessageButtons::YesNoDefaultNo),
              MessageAnswer::Yes);
}

// decryptDespiteDoubt must show the given text unchanged with a warning icon and return true only
// for Ja.
TEST(MessageBox, DoubtfulPasswordWarnsAndNoAsksAgain) {
    QtDesktop ui;
    const QString doubt = QString::fromUtf8(
        "Das Passwort ist vermutlich falsch: Der entschlüsselte Inhalt passt nicht zu einer "
        "Datei vom Typ PDF-Dokument.\n\nTrotzdem entschlüsseln?");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QString shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenTheBoxIsUp([&, key = key](QMessageBox &box) {
            shown = ShownText(box);
            icon = box.icon();
            QTest::keyClick(&box, key);
        });
        EXPECT_FALSE(ui.decryptDespiteDoubt(doubt)) << "Nein is the default and the escape";
        EXPECT_EQ(shown, doubt);
        EXPECT_EQ(icon, QMessageBox::Warning);
    }
    WhenTheBoxIsUp([](QMessageBox &box) { Click(box, QStringLiteral("&Ja")); });
    EXPECT_TRUE(ui.decryptDespiteDoubt(doubt));
}

// "Ja" (the default) decrypts, "Nein" encrypts again; Escape and closing the question
// cancel the run, and no third button shows.
TEST(MessageBox, RenamedContainerQuestionHasThreeWaysOut) {
    QtDesktop ui;
    const QString question = QString::fromUtf8(
        "Brief.bin ist bereits mit Nachtwache verschlüsselt. Jetzt entschlüsseln?");
    // Each row pairs one way of answering with the choice decryptInstead must return; box.close()
    // closes the window without pressing a button.
    const std::pair<std::function<void(QMessageBox &)>, RenamedContainerChoice> rows[] = {
        {[](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); },
         RenamedContainerChoice::Decrypt},
        {[](QMessageBox &box) { Click(box, QStringLiteral("&Ja")); },
         RenamedContainerChoice::Decrypt},
        {[](QMessageBox &box) { Click(box, QStringLiteral("&Nein")); },
         RenamedContainerChoice::EncryptAgain},
        {[](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); },
         RenamedContainerChoice::Cancel},
        {[](QMessageBox &box) { box.close(); }, RenamedContainerChoice::Cancel},
    };
    for (const auto &[answer, expected] : rows) {
        QStringList shownButtons;
        QString shown;
        // Only visible buttons are collected, so a button the box holds but hides does not count;
        // the list must be exactly &Ja then &Nein.
        WhenTheBoxIsUp([&, answer = answer](QMessageBox &box) {
            shown = ShownText(box);
            for (QAbstractButton *button : box.buttons()) {
                if (button->isVisible()) {
                    shownButtons << button->text();
                }
            }
            answer(box);
        });
        EXPECT_EQ(ui.decryptInstead(question), expected);
        EXPECT_EQ(shown, question);
        EXPECT_EQ(shownButtons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    }
}

}  // namespace
}  // namespace nachtwache
