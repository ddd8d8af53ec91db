#pragma once

// The three forms built and shown as the program shows them, for the tests that go over
// every control of every form.

#include <memory>
#include <vector>

#include <QApplication>
#include <QTest>

#include "forms/Form1.h"
#include "forms/InfoFormFreeware.h"
#include "forms/PassWortFRM.h"
#include "support/OpenWindows.h"
#include "support/ScriptedDesktop.h"

namespace nachtwache::test {

class ShownForms {
public:
    explicit ShownForms(PasswordPurpose purpose)
        : main_(std::make_unique<Form1>(state_, ui)),
          password_(std::make_unique<PassWortFRM>(purpose, ui)) {
        (void)main_->load();
        main_->show();
        password_->show();
        ShowInfo(ui);
        for (QWidget *form : all()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form)) << form->objectName().toStdString();
        }
    }
    ~ShownForms() {
        if (OpenInfoForm() != nullptr) {
            OpenInfoForm()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ShownForms(const ShownForms &) = delete;
    ShownForms &operator=(const ShownForms &) = delete;

    // By the form's object name: "Form1", "PassWortFRM" or "InfoFormFreeware".
    QWidget &form(const QString &name) {
        for (QWidget *form : all()) {
            if (form->objectName() == name) {
                return *form;
            }
        }
        ADD_FAILURE() << "no form " << name.toStdString();
        return *main_;
    }
    // The named control of the named form; null, and a failure, when there is none.
    template <typename Widget = QWidget>
    Widget *control(const QString &formName, const QString &name) {
        auto *control = form(formName).findChild<Widget *>(name);
        EXPECT_NE(control, nullptr) << formName.toStdString() << "." << name.toStdString();
        return control;
    }
    std::vector<QWidget *> all() const { return {main_.get(), password_.get(), OpenInfoForm()}; }
    // Gives the form the keyboard, as clicking into it would.
    void activate(QWidget &form) {
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    ScriptedDesktop ui;

private:
    ProgramState state_;
    std::unique_ptr<Form1> main_;
    std::unique_ptr<PassWortFRM> password_;
};

}  // namespace nachtwache::test
