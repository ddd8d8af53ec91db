#pragma once

// What the program asks of the window system and the desktop. The run and the forms
// reach them only through this interface: the program runs on a Qt implementation,
// tests on a scripted one.

#include <cstdint>
#include <string>

#include <QString>
#include <QVariant>

#include "run/ProgramState.h"
#include "run/TransferProgress.h"

namespace nachtwache {

enum class MessageIcon { Error, Information };
enum class MessageButtons { Ok, YesNoDefaultNo };
enum class MessageAnswer { Ok, Yes, No };

inline constexpr std::int16_t ShowNormal = 1;
inline constexpr std::int16_t ShowMaximized = 3;

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // The program's arguments joined by one blank.
    virtual std::string commandLine() const = 0;
    // True when an interactive instance of this user's is already running; the first
    // caller becomes that instance.
    virtual bool anotherInstanceRunning() = 0;

    // Shows the password dialog modally and returns when it is gone; the dialog reads
    // state.PasswordMode and leaves the password or CancelMarker in state.CurrentPassword.
    virtual void showPasswordDialog(ProgramState &state) = 0;
    // Modal, titled "Nachtwache".
    virtual MessageAnswer showMessage(const QString &text, MessageIcon icon,
                                      MessageButtons buttons) = 0;
    virtual void beep() = 0;
    // Returns when progress.finished is set. Work that is still running after about half
    // a second gets a progress window whose "Abbrechen" sets progress.cancelRequested.
    virtual void waitWithProgress(const QString &caption, TransferProgress &progress) = 0;
    // Ends the program at once: no further handler runs and every window goes.
    virtual void endProgram() = 0;

    // Hands a file path, a mail address ("mailto:") or a web address (a bare host name is
    // taken as "http://") to the desktop; show is ShowNormal or ShowMaximized, a wish the
    // desktop may ignore. Returns at once; nothing is reported.
    virtual void openWithShell(const QString &target, std::int16_t show) = 0;

    virtual QString readSetting(const QString &valueName, const QVariant &fallback) = 0;
    // False when the store could not be written.
    virtual bool saveSetting(const QString &valueName, const QVariant &value) = 0;
};

}  // namespace nachtwache
