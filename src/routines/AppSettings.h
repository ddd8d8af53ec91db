#pragma once

// The per-user settings store: "$XDG_CONFIG_HOME/Feldhaus Software.conf", section
// "Nachtwache".

#include <QString>
#include <QVariant>

namespace nachtwache {

inline constexpr char AlgorithmSettingName[] = "6242-7724";

// The stored text, or the fallback as text when nothing is stored.
QString GetAppSetting(const QString &valueName, const QVariant &fallback);

// False when the store could not be written.
[[nodiscard]] bool SaveAppSetting(const QString &valueName, const QVariant &value);

}  // namespace nachtwache
