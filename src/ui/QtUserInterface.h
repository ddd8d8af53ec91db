#pragma once

#include <string>

#include <QUrl>

#include "ui/InstanceLock.h"
#include "ui/UserInterface.h"

namespace nachtwache {

class QtUserInterface : public UserInterface {
public:
    explicit QtUserInterface(std::string commandLine);

    std::string commandLine() const override;
    bool anotherInstanceRunning() override;
    void showPasswordDialog(ProgramState &state) override;
    MessageAnswer showMessage(const QString &text, MessageIcon icon,
                              MessageButtons buttons) override;
    void beep() override;
    void waitWithProgress(const QString &caption, TransferProgress &progress) override;
    void endProgram() override;
    void openWithShell(const QString &target, std::int16_t show) override;
    QString readSetting(const QString &valueName, const QVariant &fallback) override;
    bool saveSetting(const QString &valueName, const QVariant &value) override;

private:
    std::string commandLine_;
    InstanceLock instanceLock_;
};

// The progress bar's position, 0 to ProgressSteps, for any file size.
inline constexpr int ProgressSteps = 1000;
int ProgressPosition(std::uint64_t done, std::uint64_t total);

// The address the desktop opens for a shell target.
QUrl ShellUrl(const QString &target);

}  // namespace nachtwache
