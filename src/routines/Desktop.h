#pragma once

// What the routines ask of the desktop: a message box and the shell. The program answers
// with Qt, tests with a script.

#include <cstdint>

#include <QString>

namespace nachtwache {

enum class MessageIcon { Error, Warning, Information };
enum class MessageButtons { Ok, YesNoDefaultNo, YesNoDefaultYes };
enum class MessageAnswer { Ok, Yes, No };

enum class ShowWish : std::int16_t { Normal = 1, Maximized = 3 };

class Desktop {
public:
    virtual ~Desktop() = default;

    // Modal, titled "Nachtwache"; the text is shown literally, never as markup.
    virtual MessageAnswer showMessage(const QString &text, MessageIcon icon,
                                      MessageButtons buttons) = 0;

    // Hands a file path, a mail address ("mailto:") or a web address (a bare host name is
    // taken as "http://") to the desktop, which may ignore the show wish. Returns at once;
    // nothing is reported.
    virtual void openWithShell(const QString &target, ShowWish show) = 0;
};

}  // namespace nachtwache
