#pragma once

// What the run and the main window ask of the user and the desktop. The program answers
// with Qt, tests with a script.

#include <optional>

#include <QString>
#include <QVariant>

#include "crypt/SecretBytes.h"
#include "routines/Desktop.h"
#include "run/TransferProgress.h"

namespace nachtwache {

enum class PasswordPurpose {
    NewContainer,   // typed twice; characters without a Windows-1252 byte are refused
    OpenContainer,  // typed once; such characters become "?", as they always did
};

// What to do with a password whose decryption does not fit the file's type.
enum class DoubtfulPasswordAnswer {
    GoOn,      // decrypt with it all the same
    AskAgain,  // forget it and ask for the password once more
    Stop,      // write nothing; the run ends as failed, the interface having said why
};

class UserInterface : public Desktop {
public:
    // True when an interactive instance of this user's is already running; the first
    // caller becomes that instance.
    [[nodiscard]] virtual bool anotherInstanceRunning() = 0;

    // The password's Windows-1252 bytes, or nothing when the user cancelled.
    [[nodiscard]] virtual std::optional<SecretBytes> askPassword(PasswordPurpose purpose) = 0;
    // The start of the container decrypted with the password does not fit a file named
    // fileName, of the type described; nothing has been written yet.
    [[nodiscard]] virtual DoubtfulPasswordAnswer passwordSeemsWrong(
        const QString &fileName, const QString &typeDescription) = 0;
    virtual void beep() = 0;
    // Returns when progress.finished is set. Work that is still running after about half
    // a second gets a progress window whose "Abbrechen" sets progress.cancelRequested.
    virtual void waitWithProgress(const QString &caption, TransferProgress &progress) = 0;
    // Ends the program at once: no further handler runs and every window goes.
    virtual void endProgram() = 0;

    [[nodiscard]] virtual QString readSetting(const QString &valueName,
                                              const QVariant &fallback) = 0;
    // False when the store could not be written.
    [[nodiscard]] virtual bool saveSetting(const QString &valueName, const QVariant &value) = 0;
};

}  // namespace nachtwache
