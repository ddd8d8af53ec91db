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

// Where a program keeps its choices; the programs use the store above, tests one of their
// own.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    [[nodiscard]] virtual QString read(const QString &valueName, const QVariant &fallback) = 0;
    // False when the store could not be written.
    [[nodiscard]] virtual bool save(const QString &valueName, const QVariant &value) = 0;
};

// The per-user store above.
class AppSettingsStore : public SettingsStore {
public:
    QString read(const QString &valueName, const QVariant &fallback) override {
        return GetAppSetting(valueName, fallback);
    }
    bool save(const QString &valueName, const QVariant &value) override {
        return SaveAppSetting(valueName, value);
    }
};

}  // namespace nachtwache
