#pragma once

#include <QUrl>

#include "run/UserInterface.h"
#include "ui/InstanceLock.h"

namespace nachtwache {

// The user interface of the desktop program: Qt's windows and the desktop's services.
class QtUserInterface : public UserInterface {
public:
    bool anotherInstanceRunning() override;
    std::optional<SecretBytes> askPassword(PasswordPurpose purpose) override;
    MessageAnswer showMessage(const QString &text, MessageIcon icon,
                              MessageButtons buttons) override;
    DoubtfulPasswordAnswer passwordSeemsWrong(const QString &fileName,
                                              const QString &typeDescription) override;
    void beep() override;
    void waitWithProgress(const QString &caption, TransferProgress &progress) override;
    void endProgram() override;
    void openWithShell(const QString &target, ShowWish show) override;
    QString readSetting(const QString &valueName, const QVariant &fallback) override;
    bool saveSetting(const QString &valueName, const QVariant &value) override;

private:
    InstanceLock instanceLock_;
};

// The progress bar's position, 0 to ProgressSteps, for any file size.
inline constexpr int ProgressSteps = 1000;
int ProgressPosition(std::uint64_t done, std::uint64_t total);

// The address the desktop opens for a shell target.
QUrl ShellUrl(const QString &target);

}  // namespace nachtwache
