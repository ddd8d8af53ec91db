#pragma once

#include <QDialog>

#include "run/ProgramState.h"
#include "ui/UserInterface.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nachtwache {

// Asks for the password of the one file being processed: twice for a new password
// (state.PasswordMode == EncryptMode), once for an existing one. Leaves the password, or
// CancelMarker when the dialog is closed without OK, in state.CurrentPassword.
class PassWortFRM : public QDialog {
    Q_OBJECT

public:
    PassWortFRM(ProgramState &state, UserInterface &ui, QWidget *owner = nullptr);

private:
    void buildControls();
    void load();
    void cmdOK_Click();
    bool confirmedBeforeAccepting();
    void refocusPassword();

    ProgramState &state_;
    UserInterface &ui_;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblPassword = nullptr;  // lblLabels(1)
    QLabel *lblRepeat = nullptr;    // lblLabels(0)
    QLineEdit *txtPassword = nullptr;
    QLineEdit *txtPasswordWdh = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
};

}  // namespace nachtwache
