#pragma once

#include <QApplication>

#include "forms/InfoFormFreeware.h"

namespace nachtwache::test {

// The info window that ShowInfo made, shown or not; none once it is closed and deleted.
inline InfoFormFreeware *OpenInfoForm() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<InfoFormFreeware *>(window)) {
            return form;
        }
    }
    return nullptr;
}

}  // namespace nachtwache::test
