#pragma once

#include <cstdint>

#include <QString>

namespace nachtwache {

inline constexpr std::int32_t EncryptMode = 0;  // new password, typed twice
inline constexpr std::int32_t DecryptMode = 1;  // existing password, typed once

// A single NUL: typing cannot produce it, so it can never be taken for a password.
inline const QString CancelMarker = QString(QChar(u'\0'));

inline constexpr char QuoteChar = '"';

// The state that crosses the run, the main window and the password dialog.
struct ProgramState {
    std::int16_t CryptAlgId = 0;  // hash for future encryptions: 1 MD2, 2 MD5, 3 SHA-1
    std::int32_t PasswordMode = EncryptMode;
    QString CurrentPassword;    // the password, or CancelMarker
    bool LoadFinished = false;  // until then, selecting an algorithm stores nothing
};

}  // namespace nachtwache
