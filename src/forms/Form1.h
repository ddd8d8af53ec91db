// Form1: the main window, where the hash for future encryptions is chosen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QWidget>

#include "forms/MainWindowServices.h"
#include "run/ExitStatus.h"
#include "run/ProgramState.h"

class QRadioButton;

namespace nachtwache {

// Shown at a start without a file: the hash for future encryptions, the help, the info
// window and the maker's site.
class Form1 : public QWidget {
    Q_OBJECT

public:
    static constexpr std::int16_t OkButton = 9;
    static constexpr std::int16_t HelpButton = 10;
    static constexpr std::int16_t InfoButton = 25;

    Form1(ProgramState &state, MainWindowServices &ui);

    // Restores the stored choice. The exit status when the program ends inside the load
    // (a second instance); empty when the window is to be shown.
    std::optional<ExitStatus> load();

    QRadioButton *CryptAlgOPT(std::int16_t index) const;
    void Btn_Click(std::int16_t index);

private:
    void buildPictures();
    void buildAlgorithmChoice();
    void buildButtons();
    void CryptAlgOPT_Click(std::int16_t index);

    ProgramState &state_;
    MainWindowServices &ui_;
    std::array<QRadioButton *, 5> options_{};  // by algorithm id; 0 unused
};

// Hides the window's control named "Image2".
void HideImage2(QWidget &window);

}  // namespace nachtwache
