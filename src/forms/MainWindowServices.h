#pragma once

// What the main window needs beyond its own widgets: message boxes and the shell, the
// settings store, the test for another instance, the beep and the end of the program.

#include "routines/AppSettings.h"
#include "routines/Desktop.h"

namespace nachtwache {

class MainWindowServices : public Desktop, public SettingsStore {
public:
    // True when an interactive instance of this user's is already running; the first
    // caller becomes that instance.
    [[nodiscard]] virtual bool anotherInstanceRunning() = 0;
    virtual void beep() = 0;
    // Ends the program at once: no further handler runs and every window goes.
    virtual void endProgram() = 0;
};

}  // namespace nachtwache
