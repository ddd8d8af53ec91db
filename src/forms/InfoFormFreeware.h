// InfoFormFreeware: the info dialog with the maker's links.
#pragma once

#include <cstdint>

#include <QWidget>

#include "routines/Desktop.h"

namespace nachtwache {

// The product information window: name, version, copyright, and buttons that write to
// the maker, look for a newer version, or close it. Modeless and without an owner.
class InfoFormFreeware : public QWidget {
    Q_OBJECT

public:
    explicit InfoFormFreeware(Desktop &ui);

    void Btn_Click(std::int16_t index);

private:
    void buildControls();
    void buildButtons();
    void load();

    Desktop &ui_;
};

// Shows the one info window, loading it first when it is not open.
void ShowInfo(Desktop &ui);

}  // namespace nachtwache
