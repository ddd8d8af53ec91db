#pragma once

#include <cstdint>

#include <QWidget>

#include "ui/UserInterface.h"

namespace nachtwache {

// The product information window: name, version, copyright, and buttons that write to
// the maker, look for a newer version, or close it. Modeless and without an owner.
class InfoFormFreeware : public QWidget {
    Q_OBJECT

public:
    explicit InfoFormFreeware(UserInterface &ui);

    void Btn_Click(std::int16_t index);

private:
    void buildControls();
    void load();

    UserInterface &ui_;
};

// Shows the one info window, loading it first when it is not open.
void ShowInfo(UserInterface &ui);
// The info window while it is open, else null.
InfoFormFreeware *OpenInfoForm();

}  // namespace nachtwache
