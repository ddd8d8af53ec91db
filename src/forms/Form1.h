#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QWidget>

#include "run/ExitStatus.h"
#include "run/ProgramState.h"
#include "ui/UserInterface.h"

class QGroupBox;
class QLabel;
class QRadioButton;

namespace nachtwache {

// The main window. It is created at every start: its load restores the algorithm choice
// and, when the program was started with a file, runs the whole file run before the
// window could ever be shown.
class Form1 : public QWidget {
    Q_OBJECT

public:
    Form1(ProgramState &state, UserInterface &ui);

    // The exit status when the program ends inside the load; empty when the window is
    // to be shown.
    std::optional<ExitStatus> load();

    QRadioButton *CryptAlgOPT(std::int16_t index) const;

private:
    void buildControls();
    void CryptAlgOPT_Click(std::int16_t index);

    ProgramState &state_;
    UserInterface &ui_;
    QGroupBox *Frame1 = nullptr;
    QLabel *Image2 = nullptr;
    std::array<QRadioButton *, 4> options_{};  // by algorithm id; 0 unused
};

// Hides the window's control named "Image2".
void HideImage2(QWidget &window);

}  // namespace nachtwache
