/*
 * Tests the info window and the helpers that feed it. The window is shown through ShowInfo against
 * a ScriptedDesktop, which records shell requests instead of opening them. The window tests check
 * its title, text, size and icon, which requests its buttons and banner make, that only one window
 * exists, that closing destroys it, and the focus order. The plain TEST cases check centering, the
 * small-screen rule and the texts and targets built from the version. The fixture's destructor
 * closes any open form and flushes deferred deletions, so each test starts with no info window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "forms/InfoFormFreeware.h"
#include "forms/InfoTexts.h"
#include "forms/Placement.h"
#include "routines/TextRoutines.h"
#include "routines/VersionRoutines.h"
#include "support/OpenWindows.h"
#include "support/ScriptedDesktop.h"
#include "support/SharedCases.h"

namespace nachtwache {
namespace {

using test::OpenInfoForm;
using test::ScriptedDesktop;
using test::ShellRequest;

// Widgets queued for deletion are destroyed only when their DeferredDelete events are processed;
// processing them here makes a closed form really gone before the next check.
void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Only visible top-level widgets with this object name count, so a duplicate window shows as 2 and
// a closed one as 0.
int OpenInfoWindows() {
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        count += window->objectName() == "InfoFormFreeware" && window->isVisible() ? 1 : 0;
    }
    return count;
}

class InfoFormTest : public testing::Test {
protected:
    // Without this, a form left open by one test would be reused by the next, because ShowInfo
    // returns the open window.
    ~InfoFormTest() override {
        if (OpenInfoForm() != nullptr) {
            OpenInfoForm()->close();
        }
        DeleteClosedWindows();
    }
    // Calls ShowInfo on every use, so calling it twice checks that an already open window is
    // reused.
    InfoFormFreeware &shown() {
        ShowInfo(ui);
        EXPECT_NE(OpenInfoForm(), nullptr);
        return *OpenInfoForm();
    }
    // Looks up by object name, for example button(3) finds "Btn3". In these tests Btn0 asks for
    // mail, Btn1 for the update page and Btn3 closes the window.
    QPushButton *button(int index) {
        return OpenInfoForm()->findChild<QPushButton *>(QStringLiteral("Btn%1").arg(index));
    }

    ScriptedDesktop ui;
};

TEST_F(InfoFormTest, ShowsTitleAndTextBlockOfThisYear) {
    InfoFormFreeware &form = shown();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Info über Nachtwache"));
    EXPECT_EQ(form.findChild<QLabel *>("Label0")->text(),
              WithLineFeeds(InfoText(QDate::currentDate().year())));
    EXPECT_EQ(form.size(), QSize(626, 424));
    EXPECT_FALSE(form.windowIcon().isNull());
}

TEST_F(InfoFormTest, ButtonsOpenMailAndUpdateAndStayOpen) {
    shown();
    QTest::mouseClick(button(0), Qt::LeftButton);
    QTest::mouseClick(button(1), Qt::LeftButton);
    QTest::mouseClick(OpenInfoForm()->findChild<QLabel *>("Image1"), Qt::LeftButton);
    // Requests are recorded in click order. The banner alone asks for a maximized window.
    EXPECT_EQ(ui.shellRequests,
              (std::vector<ShellRequest>{{SupportMailTarget(), ShowWish::Normal},
                                         {UpdateTarget(), ShowWish::Normal},
                                         {"www.feldhaus.example", ShowWish::Maximized}}));
    EXPECT_EQ(OpenInfoWindows(), 1);
}

TEST_F(InfoFormTest, OneWindowHoweverOftenItIsAskedFor) {
    InfoFormFreeware *first = &shown();
    InfoFormFreeware *second = &shown();
    EXPECT_EQ(first, second);
    EXPECT_EQ(OpenInfoWindows(), 1);
}

// After Btn3 and the flushed deletion no form is left, and the next ShowInfo builds a new one with
// its text filled in again.
TEST_F(InfoFormTest, ClosingUnloadsAndTheNextShowRebuilds) {
    shown();
    QTest::mouseClick(button(3), Qt::LeftButton);
    DeleteClosedWindows();
    EXPECT_EQ(OpenInfoForm(), nullptr);
    EXPECT_EQ(OpenInfoWindows(), 0);
    shown();
    EXPECT_EQ(OpenInfoWindows(), 1);
    EXPECT_FALSE(OpenInfoForm()->findChild<QLabel *>("Label0")->text().isEmpty());
}

TEST_F(InfoFormTest, UpdateButtonHasTheFocusAndNoButtonIsDefault) {
    InfoFormFreeware &form = shown();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), button(1));
    QTest::keyClick(&form, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(0));
    QTest::keyClick(&form, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(3));
    // Return and Escape on the focused Btn3 are both expected to leave the window open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(OpenInfoWindows(), 1);
}

// The result is half the difference, truncated: (1025-1000)/2 = 12.5 gives 12, and (1000-1025)/2 =
// -12.5 gives -12, not -13. (800-626)/2 = 87.
TEST(Placement, CenteringHalvesTowardZero) {
    EXPECT_EQ(CenteredOffset(1025, 1000), 12);
    EXPECT_EQ(CenteredOffset(1000, 1025), -12);
    EXPECT_EQ(CenteredOffset(800, 626), 87);
    EXPECT_EQ(CenteredOffset(600, 600), 0);
}

// The rows fit a screen that is at most 640 wide or at most 480 high: 1024x480 and 640x1024 are
// small, 641x481 is not.
TEST(Placement, SmallScreensGetTheTopLeftCorner) {
    const std::pair<QSize, bool> rows[] = {{{640, 480}, true},  {{800, 600}, false},
                                           {{1024, 480}, true}, {{640, 1024}, true},
                                           {{641, 481}, false}, {{1920, 1080}, false}};
    for (const auto &[screen, small] : rows) {
        EXPECT_EQ(IsSmallScreen(screen), small) << screen.width() << "x" << screen.height();
    }
}

TEST(InfoTexts, NameProductVersionAndMaker) {
    EXPECT_EQ(InfoTitle(), QString::fromUtf8("Info über Nachtwache"));
    EXPECT_EQ(InfoText(2031),
              QString::fromUtf8("Nachtwache (V%1) – Per Mausklick chiffrieren und dechiffrieren\r\r"
                                "© 2003-2031 Feldhaus Software, kontakt@feldhaus.example\r\r"
                                "Verbesserungsvorschläge sind mir immer gern willkommen. Weitere "
                                "interessante Tools und Infos finden Sie auf meiner Web-Site unter "
                                "WWW.FELDHAUS.EXAMPLE")
                  .arg(test::ShortVersion()));
}

// The subject is left unencoded, with its spaces and capitals, and ends with WindowsVersionText.
TEST(InfoTexts, MailSubjectKeepsItsSpacesAndCase) {
    EXPECT_EQ(SupportMailTarget(),
              "mailto:support@feldhaus.example?subject=Ihre Software Nachtwache (V" +
                  test::ShortVersion() + ") unter Linux " + WindowsVersionText());
}

// Unlike the mail subject, this target carries the full version in its ver parameter.
TEST(InfoTexts, UpdateAddressIsLowerCase) {
    EXPECT_EQ(UpdateTarget(), "www.feldhaus.example/?find_update&app=nachtwache&ver=" +
                                  test::FullVersion() + "&win=" + WindowsVersionText());
}

}  // namespace
}  // namespace nachtwache
