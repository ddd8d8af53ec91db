#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ui/QtUserInterface.h"

namespace nachtwache {
namespace {

// Plays the user on the message box once it is up, then lets it go on.
void WhenTheBoxIsUp(const std::function<void(QMessageBox &)> &user) {
    QTimer::singleShot(0, [user] {
        QMessageBox *box = nullptr;
        const bool up = QTest::qWaitFor([&box] {
            box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
        });
        ASSERT_TRUE(up);
        user(*box);
    });
}

QString ShownText(const QMessageBox &box) {
    return box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
}

void Click(QMessageBox &box, const QString &caption) {
    for (QAbstractButton *button : box.buttons()) {
        if (button->text() == caption) {
            button->click();
        }
    }
}

TEST(MessageBox, ShowsTextLiterallyUnderTheProductsTitle) {
    QtUserInterface ui;
    const QString text = QStringLiteral("Die Datei\r<b>FETT</b>.txt\rfehlt.");
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    QString title;
    WhenTheBoxIsUp([&](QMessageBox &box) {
        shown = ShownText(box);
        format = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->textFormat();
        title = box.windowTitle();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(ui.showMessage(text, MessageIcon::Error, MessageButtons::Ok), MessageAnswer::Ok);
    EXPECT_EQ(shown, QStringLiteral("Die Datei\n<b>FETT</b>.txt\nfehlt.")) << "the tags stay";
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(title, QStringLiteral("Nachtwache"));
}

TEST(MessageBox, NoIsTheDefaultAndTheEscapeAnswer) {
    QtUserInterface ui;
    const std::pair<Qt::Key, MessageAnswer> rows[] = {{Qt::Key_Return, MessageAnswer::No},
                                                      {Qt::Key_Escape, MessageAnswer::No}};
    for (const auto &[key, expected] : rows) {
        QString defaultCaption;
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

TEST(MessageBox, DoubtfulPasswordWarnsAndNoAsksAgain) {
    QtUserInterface ui;
    const QString expectedText = QString::fromUtf8(
        "Das Passwort ist vermutlich falsch: Der entschlüsselte Inhalt passt nicht zu einer "
        "Datei vom Typ PDF-Dokument.\n\nTrotzdem entschlüsseln?");
    const std::pair<Qt::Key, DoubtfulPasswordAnswer> rows[] = {
        {Qt::Key_Return, DoubtfulPasswordAnswer::AskAgain},
        {Qt::Key_Escape, DoubtfulPasswordAnswer::AskAgain}};
    for (const auto &[key, expected] : rows) {
        QString shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenTheBoxIsUp([&, key = key](QMessageBox &box) {
            shown = ShownText(box);
            icon = box.icon();
            QTest::keyClick(&box, key);
        });
        EXPECT_EQ(
            ui.passwordSeemsWrong(QStringLiteral("Vertrag.pdf"), QStringLiteral("PDF-Dokument")),
            expected);
        EXPECT_EQ(shown, expectedText);
        EXPECT_EQ(icon, QMessageBox::Warning);
    }
    WhenTheBoxIsUp([](QMessageBox &box) { Click(box, QStringLiteral("&Ja")); });
    EXPECT_EQ(ui.passwordSeemsWrong(QStringLiteral("Vertrag.pdf"), QStringLiteral("PDF-Dokument")),
              DoubtfulPasswordAnswer::GoOn);
}

}  // namespace
}  // namespace nachtwache
