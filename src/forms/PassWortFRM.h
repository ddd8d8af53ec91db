// PassWortFRM: the password dialog of a file run.
#pragma once

// A new password is typed twice, the password of an existing container once. The boxes hold
// what was typed in buffers of their own and show "*"s; it leaves the dialog only as UTF-8 in
// a buffer that wipes itself, and both boxes are wiped when it closes. A new password's
// strength is shown while it is typed, and a weak one for a container that could keep it
// secret is asked about before it is taken.

#include <optional>

#include <QDialog>

#include "crypt/Algorithm.h"
#include "crypt/SecretBytes.h"
#include "formats/ContainerFormat.h"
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
    // fileName: the file the password is for, named in the title and above the boxes;
    // made: the algorithm of the container to be made, named after the file.
    PassWortFRM(PasswordPurpose purpose, Desktop &desktop, QWidget *owner = nullptr,
                const QString &fileName = {}, std::optional<Algorithm> made = std::nullopt);

    // The accepted password; empty when the dialog was cancelled or closed without OK.
    [[nodiscard]] std::optional<SecretBytes> takePassword();

    void done(int result) override;

private:
    void buildControls();
    void makeRoomForStrength();
    void load();
    void showFileLine();
    void showStrength();
    void cmdOK_Click();
    [[nodiscard]] bool confirmedBeforeAccepting();
    [[nodiscard]] bool meantDespiteWeakness(const SecretBytes &password);
    void refocusPassword();
    bool encrypting() const { return IsNew(purpose_); }

    PasswordPurpose purpose_;
    QString fileName_;
    std::optional<Algorithm> made_;
    FormatTraits madeFormat_;
    Desktop &desktop_;
    std::optional<SecretBytes> password_;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblFileName = nullptr;
    QLabel *lblPassword = nullptr;  // lblLabels(1)
    QLabel *lblRepeat = nullptr;    // lblLabels(0)
    QLabel *lblStrength = nullptr;
    SecretLineEdit *txtPassword = nullptr;
    SecretLineEdit *txtPasswordWdh = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
};

}  // namespace nachtwache
