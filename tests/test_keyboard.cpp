#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "support/ShownForms.h"

namespace nachtwache {
namespace {

using test::OpenInfoForm;
using test::ShellRequest;
using test::ShownForms;

struct TabChain {
    const char *form;
    std::vector<const char *> stops;  // from the first focus on, once round
};

const TabChain TabChains[] = {
    {"Form1", {"CryptAlgOPT1", "Btn9", "Btn10", "Btn25", "Image1"}},
    {"PassWortFRM", {"txtPassword", "txtPasswordWdh", "cmdOK", "cmdCancel"}},
    {"InfoFormFreeware", {"Btn1", "Btn0", "Btn3", "Image1"}},
};

// The style draws a default button as it draws a focused one; it is told apart by the
// other buttons' looks.
bool LooksFocusedAnyway(const QWidget &control) {
    const auto *button = qobject_cast<const QPushButton *>(&control);
    return button != nullptr && button->isDefault();
}

// Tab goes round every control that acts; each shows when it has the focus, and the form
// looks different at every stop. Focus frames appear once the keyboard has moved the
// focus, so they are looked for on a second round.
TEST(FormKeyboard, TabReachesEveryActionAndShowsWhereItIs) {
    ShownForms forms(PasswordPurpose::NewContainer);
    for (const TabChain &chain : TabChains) {
        QWidget &form = forms.form(chain.form);
        forms.activate(form);
        std::vector<std::pair<const char *, QImage>> looks;
        for (int round = 0; round < 2; ++round) {
            for (const char *stop : chain.stops) {
                QWidget *focused = QApplication::focusWidget();
                ASSERT_NE(focused, nullptr) << chain.form;
                EXPECT_EQ(focused->objectName().toStdString(), stop) << chain.form;
                const QImage withFocus = focused->grab().toImage();
                if (round == 1) {
                    looks.emplace_back(stop, form.grab().toImage());
                }
                QTest::keyClick(focused, Qt::Key_Tab);
                if (round == 1 && !LooksFocusedAnyway(*focused)) {
                    EXPECT_NE(focused->grab().toImage(), withFocus)
                        << chain.form << "." << stop << " looks the same without the focus";
                }
            }
        }
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), chain.stops.front())
            << chain.form << ": round again";
        for (std::size_t first = 0; first < looks.size(); ++first) {
            for (std::size_t second = first + 1; second < looks.size(); ++second) {
                EXPECT_NE(looks[first].second, looks[second].second)
                    << chain.form << " looks the same with the focus on " << looks[first].first
                    << " and on " << looks[second].first;
            }
        }
    }
}

TEST(FormKeyboard, BannersOpenTheMakersSiteWithSpaceAndEnter) {
    ShownForms forms(PasswordPurpose::NewContainer);
    for (const char *form : {"Form1", "InfoFormFreeware"}) {
        forms.activate(forms.form(form));
        QWidget *banner = forms.control(form, "Image1");
        banner->setFocus(Qt::TabFocusReason);
        forms.ui.shellRequests.clear();
        for (const Qt::Key key : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Tab}) {
            QTest::keyClick(banner, key);
            banner->setFocus(Qt::BacktabFocusReason);
        }
        EXPECT_TRUE(forms.ui.shellRequests.empty()) << form << ": other keys do nothing";
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(banner, key);
        }
        EXPECT_EQ(forms.ui.shellRequests,
                  std::vector<ShellRequest>(3, {"www.feldhaus.example", ShowWish::Maximized}))
            << form;
    }
}

// The buttons of the main and the info window answer to Alt and their underlined letter.
TEST(FormKeyboard, AccessKeysPressTheButtons) {
    struct AccessKey {
        const char *form;
        Qt::Key key;
        std::function<bool(const test::ScriptedDesktop &)> happened;
    };
    const AccessKey rows[] = {
        {"InfoFormFreeware", Qt::Key_V,
         [](const auto &ui) {
             return ui.shellRequests.size() == 1 &&
                    ui.shellRequests[0].target.contains("find_update");
         }},
        {"InfoFormFreeware", Qt::Key_E,
         [](const auto &ui) {
             return ui.shellRequests.size() == 1 &&
                    ui.shellRequests[0].target.startsWith("mailto:");
         }},
        {"InfoFormFreeware", Qt::Key_F, [](const auto &) { return OpenInfoForm() == nullptr; }},
        {"Form1", Qt::Key_H,
         [](const auto &ui) { return ui.shellRequests.size() + ui.messages.size() == 1; }},
        {"Form1", Qt::Key_I, [](const auto &) { return OpenInfoForm()->isActiveWindow(); }},
        {"Form1", Qt::Key_O, [](const auto &ui) { return ui.endRequests == 1; }},
    };
    for (const AccessKey &row : rows) {
        ShownForms forms(PasswordPurpose::NewContainer);
        QWidget &form = forms.form(row.form);
        forms.activate(form);
        QTest::keyClick(QApplication::focusWidget(), row.key, Qt::AltModifier);
        // An access key presses its button as a click does, shown down for a moment.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return row.happened(forms.ui);
        })) << row.form
            << " " << QKeySequence(Qt::AltModifier | row.key).toString().toStdString();
    }
}

}  // namespace
}  // namespace nachtwache
