// PassWortFRM: the password dialog of a file run.
#pragma once

// A new password is typed twice, the password of an existing container once. The boxes hold
// what was typed in buffers of their own and show "*"s; it leaves the dialog only as UTF-8 in
// a buffer that wipes itself, and both boxes are wiped when it closes.

#include <optional>

#include <QDialog>

#include "crypt/SecretBytes.h"
#include "routines/Desktop.h"
#include "run/PasswordRule.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace nachtwache {

class SecretLineEdit;

class PassWortFRM : public QDialog {
    Q_OBJECT

public:
    // fileName: the file the password is for, named in the title and above the boxes.
    PassWortFRM(PasswordPurpose purpose, Desktop &desktop, QWidget *owner = nullptr,
                const QString &fileName = {});

    // The accepted password; empty when the dialog was cancelled or closed without OK.
    [[nodiscard]] std::optional<SecretBytes> takePassword();

    void done(int result) override;

private:
    void buildControls();
    void load();
    void cmdOK_Click();
    [[nodiscard]] bool confirmedBeforeAccepting();
    void refocusPassword();
    bool encrypting() const { return IsNew(purpose_); }

    PasswordPurpose purpose_;
    QString fileName_;
    Desktop &desktop_;
    std::optional<SecretBytes> password_;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblFileName = nullptr;
    QLabel *lblPassword = nullptr;  // lblLabels(1)
    QLabel *lblRepeat = nullptr;    // lblLabels(0)
    SecretLineEdit *txtPassword = nullptr;
    SecretLineEdit *txtPasswordWdh = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
};

}  // namespace nachtwache
